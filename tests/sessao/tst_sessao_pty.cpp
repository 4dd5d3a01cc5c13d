// The station session alone, without a window, against the simulated station (directly, or
// behind the simulated modem) on a pseudo-terminal: a whole "Geral" as the custom page runs it
// (the dial when the rule asks for it, the block, the page's wait, the parameters) puts the same
// bytes on the wire, and the journal tells each exchange with its bytes and outcome.

#include "toolprocess.h"

#include "serial/clock.h"
#include "serial/qserialline.h"
#include "sessao/sessaoestacao.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// What the program wrote, as the simulator's wire log shows it.
QString escritos(const QByteArray &log)
{
    static const QRegularExpression linha(QStringLiteral(R"(^\S+ \+\d+\.\d{3}  <- (.*)$)"));
    QString s;
    for (const QByteArray &l : log.split('\n')) {
        const QRegularExpressionMatch m = linha.match(QString::fromLatin1(l));
        if (m.hasMatch())
            s += m.captured(1);
    }
    return s;
}
} // namespace

class TstSessaoPty : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void geral_data();
    void geral();
};

void TstSessaoPty::geral_data()
{
    QTest::addColumn<QString>("simulador");
    QTest::addColumn<QStringList>("extras");
    QTest::addColumn<QString>("cfg");
    QTest::newRow("local") << "qlm-estacao" << QStringList{} << "02010000";
    QTest::newRow("modem: dials first") << "qlm-modem" << QStringList{"--atraso-discagem", "200"} << "02010010";
}

void TstSessaoPty::geral()
{
    QFETCH(QString, simulador);
    QFETCH(QStringList, extras);
    QFETCH(QString, cfg);
    ToolProcess sim;
    QVERIFY2(sim.start(simulador, extras + QStringList{"--variaveis", "10,20,30", "--parametros", "1,2,3,4", "--atraso",
                                                       "50", "--verbose"}),
             qPrintable(sim.errorString()));
    QSerialLine linha;
    linha.setMapaPortas({{1, sim.path()}});
    SystemClock relogio;
    SessaoEstacao sessao(linha, relogio);
    sessao.setEstacao(Estacao{QStringLiteral("/estacoes/B.dat"), QStringLiteral("B"), QStringLiteral("0001"),
                              QStringLiteral("5551234"), QStringLiteral("ATDT"), cfg});
    QCOMPARE(sessao.configuraPorta().numErro, qint16(0));
    QList<Troca> trocas;
    connect(&sessao, &SessaoEstacao::trocaConcluida, this, [&](const Troca &t) { trocas << t; });
    const bool modem = sessao.modoModem();
    const qint64 inicio = QDateTime::currentMSecsSinceEpoch();

    // "Geral" as the page runs it.
    QVERIFY(sessao.discaSePreciso());
    const Troca variaveis = sessao.leVariaveis();
    sessao.link().Espera(500);
    const Troca parametros = sessao.leParametros();

    const QString wire = escritos(sim.log());
    QVERIFY2(wire.endsWith(QLatin1String("<ENQ>B0001<CR>3,3,3,3<CR><ENQ>B0001<CR>7,7,7,7<CR>0<CR>")), qPrintable(wire));
    QCOMPARE(trocas.size(), modem ? 3 : 2);
    if (modem) {
        const Troca &discagem = trocas.at(0);
        QCOMPARE(discagem.tipo, TipoTroca::Discagem);
        QCOMPARE(discagem.enviado, QByteArray("ATDT5551234\r"));
        QCOMPARE(discagem.desfecho, Desfecho::Respondida);
        QVERIFY2(discagem.codigoModem.startsWith(QLatin1String("CONNECT")), qPrintable(discagem.codigoModem));
        QVERIFY(sessao.conectado());
    }
    QCOMPARE(trocas.at(trocas.size() - 2).enviado, variaveis.enviado);
    QCOMPARE(trocas.last().enviado, parametros.enviado);

    QCOMPARE(variaveis.tipo, TipoTroca::Variaveis);
    QCOMPARE(variaveis.enviado, QByteArray("\x05"
                                           "B"
                                           "0001\r"
                                           "3,3,3,3\r"));
    QCOMPARE(variaveis.recebido, QByteArray("V/10/20/30/\r\n"));
    QCOMPARE(variaveis.desfecho, Desfecho::Respondida);
    QCOMPARE(parametros.tipo, TipoTroca::Parametros);
    QCOMPARE(parametros.enviado, QByteArray("\x05"
                                            "B"
                                            "0001\r"
                                            "7,7,7,7\r"
                                            "0\r"));
    QCOMPARE(parametros.recebido, QByteArray("P/1/2/3/4/\r\n"));
    QCOMPARE(parametros.resposta, QStringLiteral("P/1/2/3/4/\r\n"));
    QCOMPARE(parametros.desfecho, Desfecho::Respondida);
    for (const Troca &t : {variaveis, parametros}) {
        QCOMPARE(t.arquivo, QStringLiteral("/estacoes/B.dat"));
        QCOMPARE(t.letra, QStringLiteral("B"));
        QCOMPARE(t.ident, QStringLiteral("0001"));
        QVERIFY(t.inicioUtcMs >= inicio);
        QVERIFY(t.duracaoMs >= 2500);
    }
    // The page's wait lies between the two exchanges.
    QVERIFY(parametros.inicioUtcMs >= variaveis.inicioUtcMs + variaveis.duracaoMs + 500);
    QVERIFY(parametros.inicioUtcMs + parametros.duracaoMs <= QDateTime::currentMSecsSinceEpoch());
    QVERIFY(sessao.livre());
}

QTEST_GUILESS_MAIN(TstSessaoPty)
#include "tst_sessao_pty.moc"
