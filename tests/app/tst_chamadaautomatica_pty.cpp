// Timed reading through the simulated modem on a pseudo-terminal: the call a tick dialled is hung
// up when timed reading stops, and with an interval long enough for a call per reading every tick
// puts one dial and one hang-up on the wire.

#include "../ronda/arquivoestacao.h"
#include "toolprocess.h"

#include "page/leituraautomatica.h"
#include "programa/chamadaautomatica.h"
#include "programa/programa.h"
#include "serial/clock.h"
#include "serial/qserialline.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString kCfgModem = QStringLiteral("02010111");
const QStringList kItens = {QStringLiteral(R"("Corrente",0,2,"A")")};

struct Bancada
{
    ToolProcess modem;
    QTemporaryDir pasta;
    QSerialLine linha;
    SystemClock relogio;
    std::unique_ptr<Programa> programa;

    bool inicia()
    {
        if (!modem.start(QStringLiteral("qlm-modem"),
                         {QStringLiteral("--verbose"), QStringLiteral("--atraso-discagem"), QStringLiteral("200"),
                          QStringLiteral("--numero"), QStringLiteral("5550001=;letra=B;ident=0001;variaveis=7")}))
            return false;
        linha.setMapaPortas({{1, modem.path()}});
        const QString arquivo = escreveArquivo(pasta.path(), QStringLiteral("B.dat"),
                                               arquivoEstacao(kCfgModem, R"( 0,"0001","5550001", 1,"ATDT")", kItens));
        programa = std::make_unique<Programa>(pasta.path(), linha, relogio);
        programa->inicia();
        if (arquivo.isEmpty() || programa->carregaTabela(arquivo, Tabela::Estacao) != 0)
            return false;
        programa->sessao().setEstacao(Estacao{arquivo, QStringLiteral("B"), QStringLiteral("0001"),
                                              QStringLiteral("5550001"), QStringLiteral("ATDT"), kCfgModem});
        return programa->sessao().configuraPorta().numErro == 0;
    }
    // What the program wrote to the modem, one chunk a line.
    QString escritos()
    {
        QString r;
        for (const QByteArray &l : modem.log().split('\n')) {
            const qsizetype i = l.indexOf("  <- ");
            if (i >= 0)
                r += QString::fromLatin1(l.mid(i + 5)) + QLatin1Char('\n');
        }
        return r;
    }
};
} // namespace

class TstChamadaAutomaticaPty : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void desligaAoParar_data();
    void desligaAoParar();
    void umaChamadaPorLeitura();
};

void TstChamadaAutomaticaPty::desligaAoParar_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("botão") << QStringLiteral("botão");
    QTest::newRow("fim da execução") << QStringLiteral("fim");
}

void TstChamadaAutomaticaPty::desligaAoParar()
{
    QFETCH(QString, como);
    Bancada b;
    QVERIFY(b.inicia());
    LeituraAutomatica &automatica = b.programa->automatica();
    automatica.setIntervalo(LeituraAutomatica::kIntervaloMinimo);
    automatica.liga();
    QTRY_VERIFY_WITH_TIMEOUT(automatica.lidas() >= 2, 30000);
    QVERIFY(b.programa->sessao().conectado()); // held between ticks
    QCOMPARE(b.escritos().count(QStringLiteral("ATDT5550001")), 1);
    QVERIFY(!b.escritos().contains(QStringLiteral("ath")));
    if (como == QStringLiteral("botão"))
        automatica.desliga();
    else
        b.programa->encerra();
    QTRY_VERIFY_WITH_TIMEOUT(b.escritos().contains(QStringLiteral("ath<CR>")), 15000);
    QVERIFY(!b.programa->sessao().conectado());
}

void TstChamadaAutomaticaPty::umaChamadaPorLeitura()
{
    Bancada b;
    QVERIFY(b.inicia());
    // The threshold brought down to the shortest interval: each tick is a call of its own.
    b.programa->chamadaAutomatica().setIntervaloPorChamada(LeituraAutomatica::kIntervaloMinimo);
    LeituraAutomatica &automatica = b.programa->automatica();
    automatica.setIntervalo(LeituraAutomatica::kIntervaloMinimo);
    automatica.liga();
    QTRY_VERIFY_WITH_TIMEOUT(automatica.lidas() >= 3, 60000);
    automatica.desliga();
    QTRY_VERIFY(!b.programa->sessao().ocupada());
    const QString wire = b.escritos();
    const int lidas = automatica.lidas();
    QCOMPARE(wire.count(QStringLiteral("ATDT5550001")), lidas);
    QCOMPARE(wire.count(QStringLiteral("ath<CR>")), lidas);
    // Each dial is followed by its reading and its hang-up before the next dial.
    qsizetype desde = 0;
    for (int i = 0; i < lidas; ++i) {
        const qsizetype disca = wire.indexOf(QStringLiteral("ATDT5550001"), desde);
        const qsizetype le = wire.indexOf(QStringLiteral("<ENQ>"), disca);
        const qsizetype desliga = wire.indexOf(QStringLiteral("ath<CR>"), le);
        QVERIFY2(disca >= 0 && le > disca && desliga > le, qPrintable(wire));
        desde = desliga;
    }
    QVERIFY(!b.programa->sessao().conectado());
}

QTEST_GUILESS_MAIN(TstChamadaAutomaticaPty)
#include "tst_chamadaautomatica_pty.moc"
