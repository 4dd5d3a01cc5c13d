// The main window while a reading waits on the line: the station file stays (opening another,
// a recent file or closing the window is refused with the busy message, and the answer lands in
// the page it was asked for), and the wait box's indicator follows the line during every
// reading it is shown for.

#include "apoio.h"
#include "janelafalsa.h"
#include "fakeline.h"
#include "verifica.h"
#include "virtualclock.h"

#include "app/activityindicator.h"
#include "app/form2.h"
#include "app/mdiform1.h"
#include "page/ui/frmpersonalizada.h"
#include "store/errors.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {
// Station D, identifier 0042, custom page view, one display item and two parameter titles.
QByteArray estacaoD()
{
    return crlf({"\x04#1#", "00010000", R"( 2,"0042","5551234", 1,"ATDT")", "\x05", "\x04#2#",
                 R"("Temperatura", 1, 2, 0,"")", "\x05", "\x04#3#", "Press\xe3o", "Vaz\xe3o", "\x05"});
}

// Another station with three parameter titles.
QByteArray estacaoB()
{
    return crlf({"\x04#1#", "10010000", R"( 5,"0077","", 1,"ATDT")", "\x05", "\x04#2#", R"("Chuva",0,4,"")", "\x05",
                 "\x04#3#", "Alfa", "Beta", "Gama", "\x05"});
}
} // namespace

class TstLinhaOcupada : public QObject, private JanelaFalsa
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void estacaoFicaDuranteALeitura_data();
    void estacaoFicaDuranteALeitura();
    void indicadorDaCaixaDeEspera_data();
    void indicadorDaCaixaDeEspera();

private:
    void partida();
};

void TstLinhaOcupada::init()
{
    criaJanela();
}

void TstLinhaOcupada::cleanup()
{
    desfazJanela();
}

void TstLinhaOcupada::partida()
{
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("A.dat"), estacaoD()));
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("B.dat"), estacaoB()));
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "A.dat", "\x05"})));
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);
    m_w->carrega();
    QVERIFY(m_w->paginaPersonalizada());
}

void TstLinhaOcupada::estacaoFicaDuranteALeitura_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("Abrir") << "Abrir";
    QTest::newRow("a recent file") << "recente";
    QTest::newRow("closing the window") << "fechar";
}

void TstLinhaOcupada::estacaoFicaDuranteALeitura()
{
    QFETCH(QString, como);
    QLM_VERIFICA(partida());
    FrmPersonalizada *p = m_w->paginaPersonalizada();
    const QByteArray antes = m_pasta->le(QStringLiteral("A.dat"));
    m_line->responder = [this](const QByteArray &bytes) {
        if (bytes == "7,7,7,7\r")
            m_relogio->at(100, [this] { m_line->deliver("P/11/22/\r\n"); });
    };
    bool dialogo = false;
    bool fechou = true;
    // While the parameter reading waits for its answer.
    m_relogio->at(1200, [&] {
        if (como == QLatin1String("Abrir")) {
            noProximoModal([&](QWidget *m) {
                dialogo = true;
                static_cast<QDialog *>(m)->reject();
            });
            m_w->Abrir();
        } else if (como == QLatin1String("recente")) {
            m_w->abreArquivo(m_pasta->caminho(QStringLiteral("B.dat")));
        } else {
            fechou = m_w->close();
        }
    });
    p->botao(QStringLiteral("Parâmetros"))->trigger();

    QVERIFY(!dialogo);
    QVERIFY(!fechou || como != QLatin1String("fechar"));
    QCOMPARE(m_w->painel(QStringLiteral("Info"))->text(), kAvisoLinhaOcupada);
    QVERIFY(m_w->sessao().arquivoAtual().endsWith(QStringLiteral("A.dat")));
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("0042"));
    QCOMPARE(m_w->paginaPersonalizada(), p);
    QCOMPARE(p->windowTitle(), QStringLiteral("A"));
    // The answer went to the station that asked: its own titles, and nothing written to disk.
    QStringList entradas;
    for (int i = 0; i < p->combo2()->count(); ++i)
        entradas << p->combo2()->itemText(i);
    QCOMPARE(entradas, (QStringList{QStringLiteral("Pressão = 11"), QStringLiteral("Vazão = 22")}));
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), antes);

    // Once the line is free, the other station opens.
    m_w->abreArquivo(m_pasta->caminho(QStringLiteral("B.dat")));
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("0077"));
    QCOMPARE(p->windowTitle(), QStringLiteral("B"));
}

void TstLinhaOcupada::indicadorDaCaixaDeEspera_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("info");
    QTest::newRow("Leitura") << "Leitura"
                             << "Lendo Variáveis.";
    QTest::newRow("Parâmetros") << "Parâmetros"
                                << "Lendo Parâmetros.";
    QTest::newRow("Geral") << "Geral"
                           << "Lendo Variáveis.";
    QTest::newRow("Relatório") << "Relatório"
                               << "Lendo Relatório";
}

void TstLinhaOcupada::indicadorDaCaixaDeEspera()
{
    QFETCH(QString, comando);
    QFETCH(QString, info);
    QLM_VERIFICA(partida());
    QString visto;
    bool moveu = false;
    m_relogio->at(1200, [&] {
        Form2 *caixa = m_w->findChild<Form2 *>();
        if (!caixa)
            return;
        visto = caixa->info();
        QVERIFY(!caixa->indicador()->animando());
        m_line->deliver("V/1/");
        moveu = caixa->indicador()->animando();
    });
    if (comando == QStringLiteral("Relatório"))
        m_w->Relatorio();
    else
        m_w->paginaPersonalizada()->botao(comando)->trigger();
    QCOMPARE(visto, info);
    QVERIFY(moveu);
}

QTEST_MAIN(TstLinhaOcupada)
#include "tst_linhaocupada.moc"
