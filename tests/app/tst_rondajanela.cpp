// The collection round in the main window: while its exchange waits on the line, every command of
// the window that uses the line is refused with the busy message and puts nothing on the wire; the
// status bar tells the round's progress; "Ronda de Coleta" opens in the MDI area.

#include "apoio.h"
#include "janelafalsa.h"
#include "fakeline.h"
#include "verifica.h"
#include "virtualclock.h"

#include "app/mdiform1.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/ui/consolebar.h"
#include "protocol/ui/frmterminal.h"
#include "ronda/ronda.h"
#include "leituras/modelotrocas.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/frmregistrotrocas.h"
#include "ronda/ui/frmronda.h"
#include "store/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

namespace {
// Station D, identifier 0042, local mode, custom page view, one display item.
QByteArray estacaoD()
{
    return crlf({"\x04#1#", "00010000", R"( 2,"0042","5551234", 1,"ATDT")", "\x05", "\x04#2#",
                 R"("Temperatura", 1, 2, 0,"")", "\x05", "\x04#3#", "Press\xe3o", "\x05"});
}
} // namespace

// Private inheritance from JanelaFalsa supplies the folder, line, clock and window members, and
// the modal helpers the slots use.
class TstRondaJanela : public QObject, private JanelaFalsa
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void comandoRecusadoDuranteARonda_data();
    void comandoRecusadoDuranteARonda();
    void janelaNaAreaMdi();
    void linhaDoRelatorioAbreAsLeituras();

private:
    void partida();
};

// A fresh window fixture is built before every slot and every data row.
void TstRondaJanela::init()
{
    criaJanela();
}

// Each fixture is torn down so the next row starts from an empty line and clock.
void TstRondaJanela::cleanup()
{
    desfazJanela();
}

// Writes station D and an INI that points at it, then builds and loads the main window; loading
// must leave the custom page open.
void TstRondaJanela::partida()
{
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("A.dat"), estacaoD()));
    // The INI names A.dat, so carrega opens station D without any dialog.
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "A.dat", "\x05"})));
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);
    m_w->carrega();
    QVERIFY(m_w->paginaPersonalizada());
}

// Each row names one command that uses the line; the responder's chain below dispatches on this
// text.
void TstRondaJanela::comandoRecusadoDuranteARonda_data()
{
    QTest::addColumn<QString>("comando");
    QTest::newRow("Abrir") << "Abrir";
    QTest::newRow("the console's Transmite") << "Transmite";
    QTest::newRow("a key typed in the terminal") << "tecla";
    QTest::newRow("Disca") << "Disca";
    QTest::newRow("Desliga Fone") << "Desliga";
    QTest::newRow("the page's Leitura") << "Leitura";
    QTest::newRow("Configura Serial") << "Serial";
    QTest::newRow("Relatório") << "Relatorio";
}

void TstRondaJanela::comandoRecusadoDuranteARonda()
{
    QFETCH(QString, comando);
    QLM_VERIFICA(partida());
    // The terminal's key and the console's Transmite need the terminal view open first.
    if (comando == QLatin1String("tecla") || comando == QLatin1String("Transmite"))
        m_w->AbreTerminal();
    // Writes from loading are dropped so that only the round's traffic is compared later.
    m_line->writes.clear();

    bool dialogo = false;
    QString progresso;
    // The responder sees every write, but only the round's variable request starts the scenario:
    // at 100 ms of virtual time the command is issued mid-exchange, and at 1000 ms the station's
    // answer arrives so the round can finish.
    m_line->responder = [&](const QByteArray &bytes) {
        if (bytes != "3,3,3,3\r")
            return;
        // While the round's exchange waits for its answer.
        m_relogio->at(100, [&] {
            // Any modal window the command opens is recorded and closed; the test expects none,
            // only the status message.
            noProximoModal([&](QWidget *m) {
                dialogo = true;
                m->close();
            });
            if (comando == QLatin1String("Abrir"))
                m_w->Abrir();
            else if (comando == QLatin1String("Transmite"))
                Q_EMIT m_w->console()->transmite(QStringLiteral("1"));
            else if (comando == QLatin1String("tecla"))
                Q_EMIT m_w->terminal()->teclaDigitada("x");
            else if (comando == QLatin1String("Disca"))
                m_w->Discar();
            else if (comando == QLatin1String("Desliga"))
                m_w->DesligarModem();
            else if (comando == QLatin1String("Leitura"))
                m_w->paginaPersonalizada()->botao(QStringLiteral("Leitura"))->trigger();
            else if (comando == QLatin1String("Serial"))
                m_w->ConfiguraSerial();
            else
                m_w->Relatorio();
            // The progress label is read while the exchange is still waiting, so it shows the
            // station and the current step.
            progresso = m_w->findChild<QLabel *>(QStringLiteral("Ronda"))->text();
            // Drops the modal watcher if no dialog appeared, so it cannot catch a later window.
            cancelaModaisPendentes();
        });
        // The answer comes 900 ms after the command, so the command runs while the exchange is
        // still pending.
        m_relogio->at(1000, [this] { m_line->deliver("V/12/\r\n"); });
    };

    ConfigRonda config;
    config.arquivos = {m_pasta->caminho(QStringLiteral("A.dat"))};
    // With one attempt, the round makes a single try at the station and does not repeat it.
    config.tentativas = 1;
    QVERIFY(m_w->programa().ronda().inicia(config));
    // At most 200 steps of 50 ms, a 10 s virtual cap; processEvents lets queued signals run
    // between clock advances.
    for (int i = 0; i < 200 && m_w->programa().ronda().emAndamento(); ++i) {
        QCoreApplication::processEvents();
        m_relogio->advance(50);
    }
    QVERIFY(!m_w->programa().ronda().emAndamento());

    QVERIFY(!dialogo);
    // The refusal shows up only in the "Info" panel, as kAvisoLinhaOcupada.
    QCOMPARE(m_w->painel(QStringLiteral("Info"))->text(), kAvisoLinhaOcupada);
    QCOMPARE(progresso, QStringLiteral("Ronda: 1 de 1 — Estação D 0042 — lendo variáveis"));
    // Only the round's request went out, and the station was read.
    QCOMPARE(m_line->writes, (QList<QByteArray>{"\x05", "D", "0042\r", "3,3,3,3\r"}));
    // value(0) yields a default entry if the report is empty, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(m_w->programa().ronda().relatorio().estacoes.value(0).desfecho, DesfechoRonda::Lida);
    QCOMPARE(m_w->findChild<QLabel *>(QStringLiteral("Ronda"))->text(), QStringLiteral("Ronda: 1 de 1 estações lidas"));
    // The round gave the session back: the user's commands go out again.
    QVERIFY(!m_w->sessao().emRodada());
    QVERIFY(m_w->sessao().arquivoAtual().endsWith(QStringLiteral("A.dat")));
}

// The menu entry opens the round window in the MDI area, and a second trigger must not add another
// one.
void TstRondaJanela::janelaNaAreaMdi()
{
    QLM_VERIFICA(partida());
    QAction *menu = m_w->menu(QStringLiteral("MnuRonda"));
    QVERIFY(menu);
    QCOMPARE(menu->text(), QStringLiteral("&Ronda de Coleta"));
    menu->trigger();
    QMdiSubWindow *sub = m_w->areaMdi()->activeSubWindow();
    QVERIFY(sub);
    QVERIFY(qobject_cast<FrmRonda *>(sub->widget()));
    // One window: the entry shows it again.
    menu->trigger();
    // Only one FrmRonda exists among the area's children after two triggers.
    QCOMPARE(m_w->areaMdi()->findChildren<FrmRonda *>().size(), 1);
}

// A report row leads to its station's readings: the trend and the journal, over the round's time.
// The list of station files shows their names, the whole path in the tool tip.
void TstRondaJanela::linhaDoRelatorioAbreAsLeituras()
{
    QLM_VERIFICA(partida());
    m_w->menu(QStringLiteral("MnuRonda"))->trigger();
    auto *ronda = m_w->areaMdi()->findChild<FrmRonda *>();
    QVERIFY(ronda);
    ConfigRonda config;
    config.arquivos = {m_pasta->caminho(QStringLiteral("A.dat"))};
    config.tentativas = 1;
    ronda->setConfig(config);
    // The list shows the bare file name, while its tool tip carries the full path with native
    // separators.
    auto *lista = ronda->findChild<QListWidget *>(QStringLiteral("LstArquivos"));
    QCOMPARE(lista->item(0)->text(), QStringLiteral("A.dat"));
    QCOMPARE(lista->item(0)->toolTip(), QDir::toNativeSeparators(config.arquivos.first()));

    // The station answers 100 ms after the variable request, so the round reads it on the first
    // try.
    m_line->responder = [this](const QByteArray &bytes) {
        if (bytes == "3,3,3,3\r")
            m_relogio->at(100, [this] { m_line->deliver("V/12/\r\n"); });
    };
    QVERIFY(m_w->programa().ronda().inicia(config));
    for (int i = 0; i < 200 && m_w->programa().ronda().emAndamento(); ++i) {
        QCoreApplication::processEvents();
        m_relogio->advance(50);
    }
    QVERIFY(!m_w->programa().ronda().emAndamento());
    // A copy of the report is kept so its start time can be compared with the trend's range.
    const RelatorioRonda relatorio = m_w->programa().ronda().relatorio();
    QCOMPARE(relatorio.estacoes.value(0).desfecho, DesfechoRonda::Lida);
    auto *tabela = ronda->findChild<QTableWidget *>(QStringLiteral("TabRelatorio"));
    // The table fills through events after the round ends, so its row count is polled.
    QTRY_COMPARE(tabela->rowCount(), 1);

    // A double-click on row 0, column 1 opens both the exchange journal and the trend for that
    // row's station.
    Q_EMIT tabela->cellDoubleClicked(0, 1);
    auto *registro = m_w->areaMdi()->findChild<FrmRegistroTrocas *>();
    auto *graficos = m_w->areaMdi()->findChild<FrmGraficos *>();
    QVERIFY(registro && graficos);
    // The journal's period filter is switched on and its station filter is moved off index 0.
    QVERIFY(registro->findChild<QCheckBox *>(QStringLiteral("ChkFiltroPeriodo"))->isChecked());
    QVERIFY(registro->findChild<QComboBox *>(QStringLiteral("CmbFiltroEstacao"))->currentIndex() > 0);
    // Polled because the journal's model loads the round's exchanges through events.
    QTRY_VERIFY(registro->modelo()->rowCount() >= 1); // the round's exchanges
    // Both times are compared in whole minutes: with 125 s and 170 s, integer division by 60 gives
    // 2 for each.
    QCOMPARE(graficos->findChild<QDateTimeEdit *>(QStringLiteral("TxtDe"))->dateTime().toSecsSinceEpoch() / 60,
             relatorio.inicio.toSecsSinceEpoch() / 60);
    // The trend window has a station chosen in its list.
    QCOMPARE(graficos->findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->currentText().isEmpty(), false);
}

QTEST_MAIN(TstRondaJanela)
#include "tst_rondajanela.moc"
