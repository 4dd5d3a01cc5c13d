// The main window driven as a user drives it, offscreen, on a scripted serial line: start-up
// (normal and first run), shut-down, open/save/save as through the real file dialog, the modes
// and views, the serial settings dialog, the hover help, the error boxes, the date panel, and the
// alarms' windows and panel.

#include "verifica.h"
#include "apoio.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/activityindicator.h"
#include "app/caixamensagem.h"
#include "app/form2.h"
#include "app/mdiform1.h"
#include "alarmes/configalarmes.h"
#include "alarmes/modelosalarmes.h"
#include "alarmes/ui/frmalarmes.h"
#include "alarmes/ui/frmestacoes.h"
#include "app/paineldata.h"
#include "app/preferencias.h"
#include "programa/programa.h"
#include "page/leituraautomatica.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/ui/consolebar.h"
#include "protocol/ui/frmterminal.h"
#include "protocol/ui/vistaterminal.h"
#include "serial/ui/frmconfig.h"
#include "store/datas.h"
#include "store/errors.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

namespace {
// QLM.INI as a first start leaves it: section #1# naming only QL_STD.DAT.
const QByteArray kQlmStd = crlf({"\x04#1#", "QL_STD.DAT", "\x05"});

// Station D, identifier 0042, terminal view, local mode, with display items and titles.
QByteArray estacaoD(const char *cfg = "00010000", const char *tela = " 0")
{
    // Section #1# holds the serial string cfg, then the record: station index 2 ("Estação D"),
    // identifier 0042, phone, the view tela and the dial prefix. Section #2# holds one display
    // item and #3# two parameter titles. tela " 0" opens the terminal and " 1" the custom page.
    return crlf({"\x04#1#", cfg}) + QByteArray(R"( 2,"0042","5551234",)") + tela + "," + R"("ATDT")" + "\r\n" +
           crlf({"\x05", "\x04#2#", R"("Temperatura", 1, 2, 0,"")", "\x05", "\x04#3#", "Press\xe3o", "Vaz\xe3o",
                 "\x05"});
}

QByteArray qlmIniPara(const QString &arquivo)
{
    // A QLM.INI that names one station file, with the name in the local 8-bit encoding.
    return crlf({"\x04#1#"}) + arquivo.toLocal8Bit() + "\r\n" + crlf({"\x05"});
}
} // namespace

// init and cleanup give each test a fresh folder, clock, line and window, so no state passes from
// one test to the next.
class TstMdiForm1 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void primeiraPartida_data();
    void primeiraPartida();
    void partidaNormal();
    void idaEVoltaSemMudanca_data();
    void idaEVoltaSemMudanca();
    void fechamentoGuardaOsCampos();
    void arquivosRuins_data();
    void arquivosRuins();
    void abrirPeloDialogo();
    void abrirOMesmoArquivoNaoRecarrega();
    void abrirRecarregaAPagina_data();
    void abrirRecarregaAPagina();
    void salvarESalvarComo();
    void modo_data();
    void modo();
    void trocaDeVista();
    void vistaVemParaAFrente();
    void automaticaPeloLeitorDeTela();
    void gravacaoQueFalhaEDita_data();
    void gravacaoQueFalhaEDita();
    void ctrlCNoTerminal();
    void visualizaBloco();
    void configuracaoPeloMenu();
    void configuracaoComPortaQueFalha();
    void ajudaFlutuante_data();
    void ajudaFlutuante();
    void ajudaEscreveUmaVez();
    void caixasDeErro_data();
    void caixasDeErro();
    void painelDataViraMeiaNoite();
    void saidaDaCmbEstacao_data();
    void saidaDaCmbEstacao();
    void menusEBotoes();
    void toolbar1SemComando();
    void atividadeNoIndicador();
    void alarmesNaJanela();

private:
    // Writes the station file and a QLM.INI naming it, then builds and loads the window.
    MDIForm1 *partida(const QByteArray &estacao = estacaoD());
    void comTela(); // shown and active, for keys, focus and pointer moves

    // Owned per test. cleanup destroys them in the order window, line, clock, folder, because the
    // window is built on references to the line and the clock.
    std::unique_ptr<PastaPrograma> m_pasta;
    std::unique_ptr<VirtualClock> m_relogio;
    std::unique_ptr<FakeLine> m_line;
    std::unique_ptr<MDIForm1> m_w;
};

void TstMdiForm1::init()
{
    m_pasta = std::make_unique<PastaPrograma>();
    // copiaPadrao fills the folder before any window exists; the first-run rows compare QL_STD.DAT
    // against its QL_DAT.INI.
    m_pasta->copiaPadrao();
    m_relogio = std::make_unique<VirtualClock>();
    m_line = std::make_unique<FakeLine>();
}

void TstMdiForm1::cleanup()
{
    // Handlers queued for modal windows that never appeared are cancelled first, so one left by a
    // failing test cannot answer a dialog of the next.
    cancelaModaisPendentes();
    // The window goes first, before the line and clock it holds references to.
    m_w.reset();
    m_line.reset();
    m_relogio.reset();
    m_pasta.reset();
}

MDIForm1 *TstMdiForm1::partida(const QByteArray &estacao)
{
    m_pasta->escreve(QStringLiteral("A.dat"), estacao);
    m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIniPara(QStringLiteral("A.dat")));
    // A window even when a file could not be written, loaded only when they were: the callers
    // stop on the failure (QLM_VERIFICA).
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);
    if (!QTest::currentTestFailed())
        m_w->carrega();
    return m_w.get();
}

void TstMdiForm1::comTela()
{
    m_w->show();
    QApplication::setActiveWindow(m_w.get());
    // A failure here returns from comTela only; callers wrap it in QLM_VERIFICA to stop the test.
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
}

// ---------------------------------------------------------------------------------------------

void TstMdiForm1::primeiraPartida_data()
{
    QTest::addColumn<QByteArray>("qlmIni"); // empty: no file
    QTest::addColumn<QString>("botao");
    QTest::addColumn<QByteArray>("qlmDepois");
    // Without QLM.INI, or with a station file that is missing or blank, the first-run dialog
    // appears. Both buttons leave QLM.INI naming QL_STD.DAT.
    QTest::newRow("no QLM.INI, OK") << QByteArray() << QStringLiteral("CmdOK") << kQlmStd;
    QTest::newRow("no QLM.INI, Cancelar") << QByteArray() << QStringLiteral("Command1") << kQlmStd;
    QTest::newRow("named station file deleted")
        << qlmIniPara(QStringLiteral("sumiu.dat")) << QStringLiteral("CmdOK") << kQlmStd;
    QTest::newRow("empty station line") << crlf({"\x04#1#", "", "\x05"}) << QStringLiteral("CmdOK") << kQlmStd;
    // Section #9# of an existing QLM.INI survives and is written after the new section #1#.
    const QByteArray mapa = crlf({"\x04#9#", "COM1=/dev/null", "\x05"});
    QTest::newRow("other sections stay") << mapa << QStringLiteral("CmdOK") << kQlmStd + mapa;
}

void TstMdiForm1::primeiraPartida()
{
    QFETCH(QByteArray, qlmIni);
    QFETCH(QString, botao);
    // An empty column means no QLM.INI at all, so nothing is written.
    if (!qlmIni.isEmpty())
        QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIni));
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);

    QString dialogo;
    bool dialogoSobreJanela = false;
    // Records the dialog's name and whether its parent is the main window, then presses the row's
    // button: "CmdOK" for OK, "Command1" for Cancelar.
    noProximoModal([&](QWidget *m) {
        dialogo = m->objectName();
        dialogoSobreJanela = m->parentWidget() == m_w.get();
        if (auto *b = m->findChild<QPushButton *>(botao))
            b->click();
    });
    m_w->carrega();

    QCOMPARE(dialogo, QStringLiteral("FrmConfig"));
    QVERIFY(dialogoSobreJanela);
    QTEST(m_pasta->le(QStringLiteral("QLM.INI")), "qlmDepois");
    QCOMPARE(m_w->sessao().arquivoAtual(), QStringLiteral("QL_STD.DAT"));
    // The defaults of QL_DAT.INI in the boxes, the terminal view open.
    QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->currentText(), QStringLiteral("Estação B"));
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("0001"));
    QVERIFY(m_w->terminal());
    // Only OK writes QL_STD.DAT as a copy of QL_DAT.INI and opens the line; Cancelar leaves both
    // undone.
    const bool ok = botao == QLatin1String("CmdOK");
    QCOMPARE(m_pasta->existe(QStringLiteral("QL_STD.DAT")), ok);
    QCOMPARE(m_line->isOpen(), ok);
    if (ok)
        QCOMPARE(m_pasta->le(QStringLiteral("QL_STD.DAT")), m_pasta->le(QStringLiteral("QL_DAT.INI")));

    // Closing writes the station file at the latest.
    m_w->close();
    // After either button, the shut-down leaves QL_STD.DAT equal to the defaults.
    QCOMPARE(m_pasta->le(QStringLiteral("QL_STD.DAT")), m_pasta->le(QStringLiteral("QL_DAT.INI")));
}

void TstMdiForm1::partidaNormal()
{
    // cfg "00010010" gives modem mode and the port settings 1200,N,8,1, and view " 1" opens the
    // custom page.
    QLM_VERIFICA(partida(estacaoD("00010010", " 1")));
    QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->currentText(), QStringLiteral("Estação D"));
    QCOMPARE(m_w->sessao().estacao().letra, QStringLiteral("D"));
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("0042"));
    QCOMPARE(m_w->sessao().estacao().fone, QStringLiteral("5551234"));
    QCOMPARE(m_w->sessao().estacao().prefixo, QStringLiteral("ATDT"));
    QCOMPARE(m_w->sessao().cfgSerial(), QStringLiteral("00010010"));
    QVERIFY(m_w->sessao().modoModem());
    // The custom page, named after the file; the port opened with the file's settings.
    QVERIFY(m_w->paginaPersonalizada());
    QVERIFY(!m_w->terminal());
    QCOMPARE(m_w->janelaPagina()->windowTitle(), QStringLiteral("A"));
    QVERIFY(m_w->janelaPagina()->isMaximized());
    QVERIFY(m_line->calls.contains(QStringLiteral("setSettings 1200,N,8,1")));
    QVERIFY(m_line->isOpen());
    QVERIFY(m_line->writes.contains("ate1\r")); // modem mode: echo on
    // The maximised child adds its name, as MDI frames do.
    QVERIFY(m_w->windowTitle().startsWith(QStringLiteral("Quelmar Controles Eletrônicos Ltda")));
}

// A file loaded and closed without changes is written back byte for byte, whether the window is
// closed or left through the "Saída" menu.
void TstMdiForm1::idaEVoltaSemMudanca_data()
{
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<bool>("pelaSaida");
    QTest::newRow("terminal view, closed") << estacaoD() << false;
    QTest::newRow("custom page, modem, by Saída") << estacaoD("21101011", " 1") << true;
    // Index -1 selects no station, and section #3# placed before #1# must keep its place.
    QTest::newRow("no station selected, sections in another order")
        << crlf({"\x04#3#", "T\xedtulo", "\x05", "\x04#1#", "00010000", R"(-1,"","", 0,"ATDP")", "Nome", "\x05"})
        << false;
    // A view of 2 opens neither view and is stored back as 2.
    QTest::newRow("record with a view of 2 opens no view")
        << crlf({"\x04#1#", "00010000", R"( 24,"9","", 2,"ATDT")", "\x05"}) << false;
}

void TstMdiForm1::idaEVoltaSemMudanca()
{
    QFETCH(QByteArray, arquivo);
    QFETCH(bool, pelaSaida);
    QLM_VERIFICA(partida(arquivo));
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), arquivo);
    if (pelaSaida)
        m_w->menu(QStringLiteral("MnuSaída"))->trigger();
    else
        m_w->close();
    QVERIFY(!m_w->isVisible());
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), arquivo);
}

void TstMdiForm1::fechamentoGuardaOsCampos()
{
    QLM_VERIFICA(partida());
    // Index 0 and identifier 7777 reach the file only through the close, which rewrites the
    // record: ` 2,"0042",…, 0,` becomes ` 0,"7777",…, 1,`.
    m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->setCurrentIndex(0);
    m_w->findChild<QLineEdit *>(QStringLiteral("TxtIdent"))->setText(QStringLiteral("7777"));
    m_w->AbreTelaPersonalizada(); // the view is stored at the next store
    m_w->close();
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")),
             estacaoD().replace(R"( 2,"0042","5551234", 0,)", R"( 0,"7777","5551234", 1,)"));

    // Started again, the file opens in the view it was closed in.
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);
    // The second load reads the record written at close, so the page opens and the identifier is
    // 7777.
    m_w->carrega();
    QVERIFY(m_w->paginaPersonalizada());
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("7777"));
}

void TstMdiForm1::arquivosRuins_data()
{
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<QString>("estacao");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("cfg");
    // 600 bytes from a fixed arithmetic series, with every byte of value 4 turned into 0. The file
    // therefore holds no byte that starts a section line.
    QByteArray binario;
    for (int i = 0; i < 600; ++i)
        binario += char((i * 37 + 11) % 256 == 4 ? 0 : (i * 37 + 11) % 256);
    // The serial string a new station gets when the file has no usable section #1#.
    const QString padrao = QStringLiteral("02010100");
    QTest::newRow("empty file: defaults of a new station") << QByteArray() << "Estação B"
                                                           << "0001" << padrao;
    QTest::newRow("binary file") << binario << "Estação B"
                                 << "0001" << padrao;
    QTest::newRow("no section 1") << crlf({"\x04#2#", "x", "\x05"}) << "Estação B"
                                  << "0001" << padrao;
    QTest::newRow("settings without record") << crlf({"\x04#1#", "00010000", "\x05"}) << "Estação B"
                                             << "0001"
                                             << "00010000";
    // A record without fields leaves the identifier empty, while the serial string above it is
    // still read.
    QTest::newRow("damaged record") << crlf({"\x04#1#", "00010000", "lixo sem campos", "\x05"}) << "Estação B"
                                    << ""
                                    << "00010000";
    // Index 40 lies past the 25 entries of CmbEstacao, so the box shows no text; the identifier is
    // still read.
    QTest::newRow("index past the list shows no station")
        << crlf({"\x04#1#", "00010000", R"( 40,"0042","", 0,"ATDT")", "\x05"}) << ""
        << "0042"
        << "00010000";
    // Index 1 shows "Estação C", since entries start at "Estação B" for index 0. The odd string
    // "9x" is kept as read.
    QTest::newRow("odd serial string is kept")
        << crlf({"\x04#1#", "9x", R"( 1,"0042","", 0,"ATDT")", "\x05"}) << "Estação C"
        << "0042"
        << "9x";
}

void TstMdiForm1::arquivosRuins()
{
    QFETCH(QByteArray, arquivo);
    QFETCH(QString, estacao);
    QFETCH(QString, ident);
    QFETCH(QString, cfg);
    // The port refuses odd settings as a real one does; its box is answered.
    QString caixa;
    // "9x" makes the port refuse its settings and raise a box. The handler records its title and
    // accepts it, so loading goes on.
    noProximoModal([&](QWidget *m) {
        caixa = m->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(m))
            box->accept();
    });
    QLM_VERIFICA(partida(arquivo));
    QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->currentText(), estacao);
    QCOMPARE(m_w->sessao().estacao().ident, ident);
    QCOMPARE(m_w->sessao().cfgSerial(), cfg);
    // Nothing on disk changes until a command writes.
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), arquivo);
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")), qlmIniPara(QStringLiteral("A.dat")));
    // A save then keeps the serial settings at offset 1 and the record at offset 2.
    m_w->Salvar();
    QCOMPARE(m_w->store().LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 1), cfg);
    QVERIFY(m_w->store().LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 2).contains(u'"'));
}

void TstMdiForm1::abrirPeloDialogo()
{
    QLM_VERIFICA(partida());
    // B.dat is station D's file with index 5 ("Estação G"), serial string 10010000 and the custom
    // page.
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("B.dat"), estacaoD("10010000", " 1").replace(" 2,", " 5,")));
    // Counts the openings so far, so only the one caused by opening B.dat is checked.
    const int aberturas = int(m_line->calls.count(QStringLiteral("open")));
    QString nome, filtro, sufixo;
    bool escolhido = false;
    // Records the file dialog's name, filters and default suffix, then picks B.dat. If the pick
    // fails, the dialog is rejected and QVERIFY(escolhido) reports it.
    noProximoModal([&](QWidget *m) {
        nome = m->objectName();
        if (auto *d = qobject_cast<QFileDialog *>(m)) {
            filtro = d->nameFilters().join(u';');
            sufixo = d->defaultSuffix();
        }
        escolhido = escolheArquivo(m, m_pasta->caminho(QStringLiteral("B.dat")));
        escolhido ? static_cast<QDialog *>(m)->accept() : static_cast<QDialog *>(m)->reject();
    });
    m_w->menu(QStringLiteral("MnuCarregar"))->trigger();
    QVERIFY(escolhido);
    QCOMPARE(nome, QStringLiteral("CommonDialog1"));
    QCOMPARE(filtro, QStringLiteral("*.dat"));
    QCOMPARE(sufixo, QStringLiteral("dat"));
    const QString b = m_pasta->caminho(QStringLiteral("B.dat"));
    QCOMPARE(m_w->sessao().arquivoAtual(), b);
    QCOMPARE(m_w->sessao().estacao().letra, QStringLiteral("G"));
    QCOMPARE(m_w->sessao().cfgSerial(), QStringLiteral("10010000"));
    QVERIFY(m_w->paginaPersonalizada());
    QCOMPARE(m_w->janelaPagina()->windowTitle(), QStringLiteral("B"));
    // QLM.INI now names B.dat by its full path, so the next start opens it.
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")), qlmIniPara(b));
    QCOMPARE(m_line->calls.count(QStringLiteral("open")), aberturas + 1);
    QVERIFY(m_line->calls.contains(QStringLiteral("setPortNumber 2")));

    // Cancelled: nothing changes.
    noProximoModal([](QWidget *m) { qobject_cast<QDialog *>(m)->reject(); });
    // Toolbar1 button 2 opens the same dialog as "Abrir"; rejecting it changes neither the file
    // nor the port.
    m_w->botaoToolbar1(2)->trigger();
    QCOMPARE(m_w->sessao().arquivoAtual(), b);
    QCOMPARE(m_line->calls.count(QStringLiteral("open")), aberturas + 1);
}

void TstMdiForm1::abrirOMesmoArquivoNaoRecarrega()
{
    QLM_VERIFICA(partida());
    // The typed identifier is not in A.dat, so it survives only if the file is not read again.
    m_w->findChild<QLineEdit *>(QStringLiteral("TxtIdent"))->setText(QStringLiteral("1234"));
    const int chamadas = int(m_line->calls.size());
    bool escolhido = false;
    noProximoModal([&](QWidget *m) {
        escolhido = escolheArquivo(m, m_pasta->caminho(QStringLiteral("A.dat")));
        escolhido ? static_cast<QDialog *>(m)->accept() : static_cast<QDialog *>(m)->reject();
    });
    m_w->Abrir();
    QVERIFY(escolhido);
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("1234")); // not read again
    // No line call at all follows, so the port is not reopened either.
    QCOMPARE(m_line->calls.size(), chamadas);
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")), qlmIniPara(QStringLiteral("A.dat")));
}

void TstMdiForm1::abrirRecarregaAPagina_data()
{
    QTest::addColumn<QByteArray>("tela");
    QTest::newRow("station B in the custom page") << QByteArray(" 1");
    QTest::newRow("station B with no view of its own") << QByteArray(" 2");
}

// A page shown while another station file is opened shows the new station's items and titles,
// and its title commands write the new file's section #3# from the new titles only.
void TstMdiForm1::abrirRecarregaAPagina()
{
    QFETCH(QByteArray, tela);
    QLM_VERIFICA(partida(estacaoD("00010000", " 1")));
    // A QPointer becomes null if the page is destroyed, so the later checks prove the same page
    // was refilled rather than rebuilt.
    QPointer<FrmPersonalizada> p = m_w->paginaPersonalizada();
    QVERIFY(p);
    QCOMPARE(p->itens().titulos(), QStringList{QStringLiteral("Temperatura")});
    QCOMPARE(p->combo2()->count(), 2);

    // Station B has index 5, identifier 0077 and the row's view. Its items are "Nível" at position
    // 3 and "Chuva" at 4, and its titles Alfa, Beta and Gama.
    const QByteArray b = crlf({"\x04#1#", "00010000"}) + R"( 5,"0077","",)" + tela + R"(,"ATDT")" + "\r\n" +
                         crlf({"\x05", "\x04#2#", "\"N\xedvel\",1,3,0,\"m\"", R"("Chuva",0,4,"")", "\x05", "\x04#3#",
                               "Alfa", "Beta", "Gama", "\x05"});
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("B.dat"), b));
    bool escolhido = false;
    noProximoModal([&](QWidget *m) {
        escolhido = escolheArquivo(m, m_pasta->caminho(QStringLiteral("B.dat")));
        escolhido ? static_cast<QDialog *>(m)->accept() : static_cast<QDialog *>(m)->reject();
    });
    m_w->botaoToolbar1(2)->trigger(); // "Abrir"
    QVERIFY(escolhido);
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("0077"));

    QVERIFY(p);
    QCOMPARE(m_w->paginaPersonalizada(), p.data());
    QCOMPARE(p->windowTitle(), QStringLiteral("B"));
    QCOMPARE(p->itens().titulos(), (QStringList{QStringLiteral("N\u00edvel"), QStringLiteral("Chuva")}));
    QCOMPARE(p->itens().valores(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(p->rotuloTitulo(0)->text(), QStringLiteral("N\u00edvel"));
    QCOMPARE(p->rotuloTitulo(1)->text(), QStringLiteral("Chuva"));
    // Only two items, so the third title label stays empty.
    QCOMPARE(p->rotuloTitulo(2)->text(), QString());
    QStringList entradas;
    for (int i = 0; i < p->combo2()->count(); ++i)
        entradas << p->combo2()->itemText(i);
    QCOMPARE(entradas, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")}));
    // No title is selected after the reload.
    QCOMPARE(p->combo2()->currentIndex(), -1);

    // Ctrl+Y on "Beta", then a new title with nothing selected, which goes after the last one.
    p->combo2()->setCurrentIndex(1);
    // Ctrl+Y on the selected "Beta" removes it, as the expected file shows.
    QTest::keyClick(p->combo2(), Qt::Key_Y, Qt::ControlModifier);
    bool digitado = false;
    // The new title is asked for in an input dialog. Any other modal window is rejected and leaves
    // digitado false.
    noProximoModal([&](QWidget *m) {
        auto *d = qobject_cast<QInputDialog *>(m);
        digitado = d != nullptr;
        if (!d) {
            static_cast<QDialog *>(m)->reject();
            return;
        }
        d->setTextValue(QStringLiteral("Delta"));
        d->accept();
    });
    p->botao(QStringLiteral("Edita"))->trigger();
    QVERIFY(digitado);
    m_w->botaoToolbar1(4)->trigger(); // "Gravar"
    // The expected file is B.dat with its title list replaced by "Alfa", "Gama", "Delta" and
    // everything else as written.
    QByteArray esperado = b;
    esperado.replace("Alfa\r\nBeta\r\nGama\r\n", "Alfa\r\nGama\r\nDelta\r\n");
    QCOMPARE(m_pasta->le(QStringLiteral("B.dat")), esperado);
    // A.dat, the file first loaded, is left as it was.
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacaoD("00010000", " 1"));
}

void TstMdiForm1::salvarESalvarComo()
{
    QLM_VERIFICA(partida());
    auto *ident = m_w->findChild<QLineEdit *>(QStringLiteral("TxtIdent"));
    ident->setText(QStringLiteral("1111"));
    m_w->botaoToolbar1(4)->trigger(); // "Gravar"
    // "Gravar" writes the typed identifier into A.dat; everything else stays as estacaoD() wrote
    // it.
    const QByteArray gravado = estacaoD().replace(R"("0042")", R"("1111")");
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), gravado);

    // Save as under the current name does nothing, not even a save.
    ident->setText(QStringLiteral("2222"));
    bool salvar = false;
    bool escolhido = false;
    bool perguntou = false;
    noProximoModal([&](QWidget *m) {
        auto *d = qobject_cast<QFileDialog *>(m);
        // Checks the dialog saves rather than opens, then picks A.dat, the current file.
        salvar = d && d->acceptMode() == QFileDialog::AcceptSave;
        escolhido = escolheArquivo(m, m_pasta->caminho(QStringLiteral("A.dat")));
        // Replacing an existing file asks first.
        noProximoModal(
            [&perguntou](QWidget *pergunta) {
                // The question is parented on the file dialog. A message box gets "Yes", and
                // anything else is closed.
                if (auto *box = qobject_cast<QMessageBox *>(pergunta)) {
                    perguntou = true;
                    box->button(QMessageBox::Yes)->click();
                } else {
                    pergunta->close();
                }
            },
            m);
        escolhido ? static_cast<QDialog *>(m)->accept() : static_cast<QDialog *>(m)->reject();
    });
    m_w->menu(QStringLiteral("MnuSalvarComo"))->trigger();
    QVERIFY(salvar);
    QVERIFY(escolhido);
    QVERIFY(perguntou);
    // Even after the overwrite was confirmed, A.dat still holds 1111, not the 2222 typed
    // afterwards.
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), gravado);

    // A new name without extension gets ".dat"; the old file stays as it was.
    escolhido = false;
    noProximoModal([&](QWidget *m) {
        // "C" carries no extension, so the dialog's default suffix makes it "C.dat".
        escolhido = escolheArquivo(m, m_pasta->caminho(QStringLiteral("C")));
        escolhido ? static_cast<QDialog *>(m)->accept() : static_cast<QDialog *>(m)->reject();
    });
    m_w->SalvarComo();
    QVERIFY(escolhido);
    const QString c = m_pasta->caminho(QStringLiteral("C.dat"));
    QCOMPARE(m_w->sessao().arquivoAtual(), c);
    // The new file carries the identifier typed last, 2222, and QLM.INI then names it.
    QCOMPARE(m_pasta->le(QStringLiteral("C.dat")), estacaoD().replace(R"("0042")", R"("2222")"));
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), gravado);
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")), qlmIniPara(c));
}

void TstMdiForm1::modo_data()
{
    // The seventh character of the serial string picks the mode: 0 local, 1 modem, 2 modem
    // controls with the panels kept as they were.
    QTest::addColumn<QString>("cfg");
    QTest::addColumn<bool>("modem");
    QTest::addColumn<bool>("painelLocal");
    QTest::addColumn<bool>("painelModem");
    QTest::newRow("0: local") << QStringLiteral("00010000") << false << true << false;
    QTest::newRow("1: modem") << QStringLiteral("00010010") << true << false << true;
    // The window starts in local mode, so for this row the Local panel stays shown and the Modem
    // panel hidden.
    QTest::newRow("2: modem controls, panels as they were") << QStringLiteral("00010020") << true << true << false;
}

void TstMdiForm1::modo()
{
    QFETCH(QString, cfg);
    QFETCH(bool, modem);
    QLM_VERIFICA(partida());
    // Visibility checks need the window shown, hence comTela.
    QLM_VERIFICA(comTela());
    m_w->sessao().setCfgSerial(cfg);
    // Applies the string just stored in the session to the panels, buttons and menus checked
    // below.
    m_w->AplicaModo();
    QCOMPARE(m_w->sessao().modoModem(), modem);
    QTEST(m_w->painel(QStringLiteral("Local"))->isVisible(), "painelLocal");
    QTEST(m_w->painel(QStringLiteral("Modem"))->isVisible(), "painelModem");
    QCOMPARE(m_w->findChild<QFrame *>(QStringLiteral("PanelDisca"))->isVisible(), modem);
    // The dial and hang-up buttons and menus follow the mode exactly, unlike the panels.
    QCOMPARE(m_w->botaoToolbar2(QStringLiteral("Disca"))->isEnabled(), modem);
    QCOMPARE(m_w->botaoToolbar2(QStringLiteral("Desliga Fone"))->isEnabled(), modem);
    QCOMPARE(m_w->menu(QStringLiteral("MnuDiscar"))->isEnabled(), modem);
    QCOMPARE(m_w->menu(QStringLiteral("MnuDesligaModem"))->isEnabled(), modem);
}

void TstMdiForm1::trocaDeVista()
{
    QLM_VERIFICA(partida());
    QLM_VERIFICA(comTela());
    auto *terminal = m_w->botaoToolbar2(QStringLiteral("Terminal"));
    auto *tela = m_w->botaoToolbar2(QStringLiteral("Tela Personalizada"));
    QPointer<FrmTerminal> t = m_w->terminal();
    QVERIFY(t);
    QCOMPARE(t->windowTitle(), QStringLiteral("A"));
    QVERIFY(m_w->terminalAberto());
    // Each view's toolbar2 button is shown only while the other view is open.
    QVERIFY(!terminal->isVisible() && tela->isVisible());
    QVERIFY(m_w->indicadorAtividade()->isVisible());
    QVERIFY(m_w->console()->isVisible());

    // F4 swaps the terminal for the custom page. The activity indicator and the console hide with
    // the terminal, and the start view is recorded.
    QTest::keyClick(m_w.get(), Qt::Key_F4);
    QVERIFY(m_w->paginaPersonalizada());
    QCOMPARE(m_w->telaInicial(), Vista::TelaPersonalizada);
    QVERIFY(!m_w->terminalAberto());
    QVERIFY(terminal->isVisible() && !tela->isVisible());
    QVERIFY(!m_w->indicadorAtividade()->isVisible());
    QVERIFY(!m_w->console()->isVisible());
    QTRY_VERIFY(!t); // the terminal window is unloaded
    // One subwindow is left: the page.
    QTRY_COMPARE(m_w->areaMdi()->subWindowList().size(), 1);

    // The view already shown: same window, mode applied again.
    QPointer<FrmPersonalizada> p = m_w->paginaPersonalizada();
    // The serial string changes without AplicaModo. F4 on the page already shown then applies the
    // mode and keeps the same window.
    m_w->sessao().setCfgSerial(QStringLiteral("00010010"));
    QTest::keyClick(m_w.get(), Qt::Key_F4);
    QCOMPARE(m_w->paginaPersonalizada(), p.data());
    QVERIFY(m_w->sessao().modoModem());

    m_w->botaoToolbar2(QStringLiteral("Terminal"))->trigger();
    QVERIFY(m_w->terminal());
    QCOMPARE(m_w->telaInicial(), Vista::Terminal);
    // Going back to the terminal removes the page; F3 on the terminal then keeps that window too.
    QTRY_VERIFY(!p);
    QPointer<FrmTerminal> t2 = m_w->terminal();
    QTest::keyClick(m_w.get(), Qt::Key_F3);
    QCOMPARE(m_w->terminal(), t2.data());

    // The terminal keeps filling the client area when the window is resized.
    m_w->showNormal();
    m_w->resize(700, 500);
    // Waited for with QTRY, since the area lays out its subwindows after the resize.
    QTRY_COMPARE(m_w->terminal()->parentWidget()->geometry(), m_w->areaMdi()->viewport()->rect());

    // Closing the terminal window by itself clears TerminalAberto.
    m_w->terminal()->parentWidget()->close();
    QVERIFY(!m_w->terminalAberto());
    QVERIFY(!m_w->terminal());
}

// F3 and F4 bring their view to the front over any window, maximised or not; "Janela" lists the
// open windows with the active one checked, and choosing one activates it.
void TstMdiForm1::vistaVemParaAFrente()
{
    QLM_VERIFICA(partida());
    QLM_VERIFICA(comTela());
    QMdiArea *area = m_w->areaMdi();
    QTest::keyClick(m_w.get(), Qt::Key_F4);
    QVERIFY(m_w->paginaPersonalizada());
    QWidget *pagina = m_w->paginaPersonalizada();
    // "Gráficos" opens as another subwindow and becomes the active one; maximised, it covers the
    // page.
    m_w->menu(QStringLiteral("MnuGraficos"))->trigger();
    QVERIFY(area->activeSubWindow());
    QMdiSubWindow *graficos = area->activeSubWindow();
    QVERIFY(graficos->widget() != pagina);
    graficos->showMaximized();

    // F4 brings the page to the front even over the maximised chart window.
    QTest::keyClick(m_w.get(), Qt::Key_F4);
    QVERIFY(area->activeSubWindow());
    QCOMPARE(area->activeSubWindow()->widget(), pagina);

    auto *janela = m_w->findChild<QMenu *>(QStringLiteral("MnuJanela"));
    QVERIFY(janela);
    // Emits aboutToShow so the menu rebuilds its window entries. It then lists each checkable
    // "MnuJanela" entry as "* " when checked or two spaces otherwise, followed by its text without
    // the first word.
    const auto lista = [janela] {
        Q_EMIT janela->aboutToShow();
        QStringList r;
        for (QAction *a : janela->actions()) {
            if (a->objectName().startsWith(QLatin1String("MnuJanela")) && a->isCheckable())
                r << (a->isChecked() ? QStringLiteral("* ") : QStringLiteral("  ")) + a->text().section(u' ', 1, -1);
        }
        return r;
    };
    const QString tituloGraficos = graficos->windowTitle();
    QVERIFY(!tituloGraficos.isEmpty());
    // The page comes first, checked as the active window, then "Gráficos".
    QStringList esperada{QStringLiteral("* ") + pagina->windowTitle(), QStringLiteral("  ") + tituloGraficos};
    QCOMPARE(lista(), esperada);
    // Choosing an entry activates its window; the marks follow.
    for (QAction *a : janela->actions()) {
        // Triggers the entry whose text ends with the chart window's title.
        if (a->isCheckable() && a->text().endsWith(tituloGraficos))
            a->trigger();
    }
    QCOMPARE(area->activeSubWindow(), graficos);
    esperada = QStringList{QStringLiteral("  ") + pagina->windowTitle(), QStringLiteral("* ") + tituloGraficos};
    QCOMPARE(lista(), esperada);
    for (const char *nome : {"MnuCascata", "MnuLadoALado", "MnuOrganizarIcones"})
        QVERIFY2(m_w->menu(QString::fromLatin1(nome)), nome);
    // "Janela" sits before "Ajuda", the last menu.
    const QList<QAction *> menus = m_w->menuBar()->actions();
    // The menu sits second to last in the menu bar, the last being "Ajuda".
    QCOMPARE(menus.indexOf(janela->menuAction()), menus.size() - 2);

    // F3 with "Gráficos" maximised in front: the terminal comes to the front.
    graficos->showMaximized();
    QTest::keyClick(m_w.get(), Qt::Key_F3);
    QVERIFY(m_w->terminal());
    QTRY_COMPARE(area->activeSubWindow()->widget(), static_cast<QWidget *>(m_w->terminal()));
}

// A screen reader toggles the button, not its action: timed reading follows the checked state,
// and "Intervalo" refuses a number out of its limits where the user sees it.
void TstMdiForm1::automaticaPeloLeitorDeTela()
{
    QLM_VERIFICA(partida());
    QLM_VERIFICA(comTela());
    QTest::keyClick(m_w.get(), Qt::Key_F4);
    FrmPersonalizada *p = m_w->paginaPersonalizada();
    QVERIFY(p);
    // The button the toolbar made for the action, which is what a screen reader reaches.
    QWidget *botao =
        p->findChild<QToolBar *>(QStringLiteral("ToolbarAutomatica"))->widgetForAction(p->botaoAutomatica());
    QAccessibleInterface *acesso = QAccessible::queryAccessibleInterface(botao);
    QVERIFY(acesso && acesso->actionInterface());
    LeituraAutomatica &automatica = m_w->programa().automatica();
    // Each toggle through the accessible interface switches timed reading and the action's check
    // mark together.
    acesso->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(automatica.ligada());
    QVERIFY(p->botaoAutomatica()->isChecked());
    acesso->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!automatica.ligada());
    QVERIFY(!p->botaoAutomatica()->isChecked());

    // "2" typed in a box whose least is 5 s: kept at its value, and the tool tip says why.
    QSpinBox *intervalo = p->intervaloValor();
    const int antes = automatica.intervalo();
    intervalo->setFocus();
    intervalo->selectAll();
    // "2" replaces the selected text, and Return commits it.
    QTest::keyClicks(intervalo, QStringLiteral("2"));
    QTest::keyClick(intervalo, Qt::Key_Return);
    QCOMPARE(automatica.intervalo(), antes);
    QCOMPARE(intervalo->value(), antes); // 30 s, shown in seconds
    QVERIFY2(intervalo->toolTip().contains(QStringLiteral("fora dos limites")), qPrintable(intervalo->toolTip()));
}

// A file the user's command could not write is said in the file error box, never silently.
void TstMdiForm1::gravacaoQueFalhaEDita_data()
{
    QTest::addColumn<QString>("bloqueado"); // made a folder, so that nobody, root included, writes it
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("trecho");
    QTest::newRow("\"Salvar\" of a station file")
        << QStringLiteral("A.dat") << QStringLiteral("MnuGravar") << QString();
    QTest::newRow("\"Intervalo\" into the preferences")
        << kArquivoPreferencias << QStringLiteral("Intervalo") << kArquivoPreferencias;
    QTest::newRow("closing the window, which writes the station file")
        << QStringLiteral("A.dat") << QStringLiteral("fecha") << QString();
}

void TstMdiForm1::gravacaoQueFalhaEDita()
{
    QFETCH(QString, bloqueado);
    QFETCH(QString, comando);
    QFETCH(QString, trecho);
    // For the preferences file, the folder is made before start-up. For A.dat it replaces the file
    // after loading, so the load succeeds and only the later write fails.
    if (bloqueado == kArquivoPreferencias)
        QVERIFY(QDir(m_pasta->path()).mkdir(bloqueado));
    QLM_VERIFICA(partida());
    if (bloqueado != kArquivoPreferencias) {
        QVERIFY(QFile::remove(m_pasta->caminho(bloqueado)));
        QVERIFY(QDir(m_pasta->path()).mkdir(bloqueado));
    }
    QString visto;
    // Records the message box as "title|text" and closes whatever appeared.
    noProximoModal([&visto](QWidget *m) {
        if (auto *box = qobject_cast<QMessageBox *>(m))
            visto = box->windowTitle() + u'|' + box->text();
        m->close();
    });
    if (comando == QLatin1String("Intervalo"))
        m_w->programa().mudaIntervalo(60);
    else if (comando == QLatin1String("fecha"))
        m_w->close();
    else
        m_w->menu(comando)->trigger();
    // QTRY waits, since the box can come after the command returns.
    QTRY_VERIFY(!visto.isEmpty());
    QVERIFY2(visto.startsWith(QStringLiteral("Erro de Disco|")), qPrintable(visto));
    // An empty trecho is contained in any text, so this check bites only on the preferences row,
    // whose message must name the file.
    QVERIFY2(visto.contains(trecho), qPrintable(visto));
}

void TstMdiForm1::ctrlCNoTerminal()
{
    // With text selected in the terminal, Ctrl+C copies it and nothing goes to the line; without
    // a selection it stays the key of "&Configura Serial".
    QLM_VERIFICA(partida());
    QLM_VERIFICA(comTela());
    auto *texto = m_w->terminal()->findChild<VistaTerminal *>(QStringLiteral("Text1"));
    QVERIFY(texto);
    texto->setPlainText(QStringLiteral("P/10/20/\nOK"));
    texto->setFocus();
    QTRY_VERIFY(texto->hasFocus());
    // Offsets 2 to 7 of "P/10/20/" select "10/20".
    texto->selecionaDeslocamentos(2, 7);
    // The clipboard holds other text first, so the comparison proves the copy happened.
    QApplication::clipboard()->setText(QStringLiteral("antes"));
    const qsizetype escritas = m_line->writes.size();
    QString dialogo;
    noProximoModal([&](QWidget *m) {
        dialogo = m->objectName();
        m->close();
    });
    QTest::keyClick(texto, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10/20"));
    QCOMPARE(m_line->writes.size(), escritas);
    QCOMPARE(texto->textoSelecionado(), QStringLiteral("10/20"));
    QTest::qWait(50); // a dialog would have been answered by now
    QCOMPARE(dialogo, QString());

    // An empty selection at offset 3 makes Ctrl+C open FrmConfig, and the clipboard keeps the
    // earlier copy.
    texto->selecionaDeslocamentos(3, 3);
    QTest::keyClick(texto, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(dialogo, QStringLiteral("FrmConfig"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10/20"));
}

void TstMdiForm1::visualizaBloco()
{
    QLM_VERIFICA(partida(estacaoD("00010000", " 1")));
    QLM_VERIFICA(comTela());
    FrmPersonalizada *p = m_w->paginaPersonalizada();
    auto *label4 = p->findChild<QLabel *>(QStringLiteral("Label4"));
    auto *combo1 = p->findChild<QComboBox *>(QStringLiteral("Combo1"));
    QCOMPARE(label4->text(), QStringLiteral("Posição no Bloco"));
    // Both stay hidden until F6 turns "MnuVisuBloco" on.
    QVERIFY(!label4->isVisible() && !combo1->isVisible());
    // The top strip keeps the selector's room while it is hidden: no bare frame under the bar.
    const int alturaTopo = p->panelTop()->height();
    QVERIFY2(alturaTopo >= combo1->sizeHint().height(), qPrintable(QString::number(alturaTopo)));
    QTest::keyClick(m_w.get(), Qt::Key_F6);
    QVERIFY(m_w->menu(QStringLiteral("MnuVisuBloco"))->isChecked());
    QVERIFY(label4->isVisible() && combo1->isVisible());
    QCOMPARE(p->panelTop()->height(), alturaTopo);
    // A page loaded afresh applies the check mark.
    m_w->AbreTerminal();
    m_w->AbreTelaPersonalizada();
    QVERIFY(m_w->paginaPersonalizada()->posicaoBlocoVisivel());
    // Turning the mark off reaches the page already shown.
    m_w->menu(QStringLiteral("MnuVisuBloco"))->trigger();
    QVERIFY(!m_w->paginaPersonalizada()->posicaoBlocoVisivel());
}

void TstMdiForm1::configuracaoPeloMenu()
{
    QLM_VERIFICA(partida());
    m_w->showMaximized();
    // Waits for the maximised size, so the dialog is centred over the final frame.
    QTRY_COMPARE(m_w->frameGeometry().size(), m_w->screen()->availableGeometry().size());
    const QByteArray antes = m_pasta->le(QStringLiteral("A.dat"));

    // Cancelar after choosing Modem: string and mode back, port untouched, nothing stored.
    const int chamadas = int(m_line->calls.size());
    QPoint centro, centroJanela;
    noProximoModal([&](QWidget *m) {
        auto *d = qobject_cast<FrmConfig *>(m);
        centro = d->frameGeometry().center();
        centroJanela = m_w->frameGeometry().center();
        // Group 7's second button is Modem, and Command1 is Cancelar.
        d->grupo(7)->button(1)->click();
        d->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    });
    m_w->botaoToolbar1(1)->trigger();
    // Allows 8 pixels of Manhattan distance between the two centres.
    QVERIFY2(
        (centro - centroJanela).manhattanLength() <= 8, // centred over the maximised window
        qPrintable(
            QStringLiteral("%1,%2 %3,%4").arg(centro.x()).arg(centro.y()).arg(centroJanela.x()).arg(centroJanela.y())));
    QCOMPARE(m_w->sessao().cfgSerial(), QStringLiteral("00010000"));
    QVERIFY(!m_w->sessao().modoModem());
    // The count of line calls is unchanged, so the port is not touched.
    QCOMPARE(m_line->calls.size(), chamadas);
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), antes);

    // OK with Modem and pulse: port reconfigured, string and prefix stored and saved, mode shown.
    noProximoModal([&](QWidget *m) {
        auto *d = qobject_cast<FrmConfig *>(m);
        // Setting groups 7 and 8 to their second buttons turns characters 7 and 8 of "00010000"
        // into 1, giving "00010011", and the prefix becomes "ATDP".
        d->grupo(7)->button(1)->click();
        d->grupo(8)->button(1)->click();
        d->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
    });
    m_w->menu(QStringLiteral("MnuCfgCOM"))->trigger();
    QCOMPARE(m_w->sessao().cfgSerial(), QStringLiteral("00010011"));
    QCOMPARE(m_w->sessao().estacao().prefixo, QStringLiteral("ATDP"));
    QVERIFY(m_w->painel(QStringLiteral("Modem"))->isVisible());
    QVERIFY(m_w->findChild<QFrame *>(QStringLiteral("PanelDisca"))->isVisible());
    // The change is saved at once: the file equals station D with the new string and prefix.
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacaoD("00010011").replace(R"(, 0,"ATDT")", R"(, 0,"ATDP")"));
    QVERIFY(m_line->writes.contains("ate1\r"));
}

void TstMdiForm1::configuracaoComPortaQueFalha()
{
    QLM_VERIFICA(partida());
    // From here on, opening the port fails with error 8005.
    m_line->failOn(QStringLiteral("open"), 8005);
    QStringList vistos;
    bool abertoAposErro = false, abertoAposCancelar = false;
    noProximoModal([&](QWidget *m) {
        auto *d = qobject_cast<FrmConfig *>(m);
        // The error box is parented on the dialog. Its title and text are recorded and it is
        // accepted.
        noProximoModal(
            [&](QWidget *box) {
                vistos << box->windowTitle() << qobject_cast<QMessageBox *>(box)->text();
                qobject_cast<QMessageBox *>(box)->accept();
            },
            d);
        d->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        // The dialog stays open after the failed OK and after Cancelar; only closing it ends the
        // handler.
        abertoAposErro = d->isVisible();
        d->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        abertoAposCancelar = d->isVisible();
        d->close(); // the title bar's close still lets the user out
    });
    m_w->ConfiguraSerial();
    QCOMPARE(vistos, (QStringList{QStringLiteral("ERRO de comunicação"), QStringLiteral("Porta já esta em uso")}));
    QVERIFY(abertoAposErro);
    QVERIFY(abertoAposCancelar);
    // The error number stays in the session, and A.dat is not rewritten.
    QCOMPARE(m_w->sessao().numErro(), qint16(8005));
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacaoD());
}

void TstMdiForm1::ajudaFlutuante_data()
{
    // Hovering the identifier or phone box shows its help in "Info", and the other targets clear
    // it. The station box leaves whatever text was there.
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<QString>("texto");
    const QString antes = QStringLiteral("antes");
    QTest::newRow("identifier box") << "TxtIdent"
                                    << "Digite o identificador da estação";
    QTest::newRow("phone box") << "TxtDisca"
                               << "Digite o número do telefone conectado ao MTQ";
    QTest::newRow("caption of the identifier panel") << "PanelIdent"
                                                     << "";
    QTest::newRow("caption of the phone panel") << "PanelDisca"
                                                << "";
    QTest::newRow("top bar") << "PanelGeral"
                             << "";
    QTest::newRow("toolbar button") << "Abrir"
                                    << "";
    QTest::newRow("toolbar 2 button") << "Desliga Fone"
                                      << "";
    QTest::newRow("console bar") << "PanelTerminal"
                                 << "";
    QTest::newRow("terminal text") << "Text1"
                                   << "";
    QTest::newRow("station box leaves the text") << "CmbEstacao" << antes;
}

void TstMdiForm1::ajudaFlutuante()
{
    QFETCH(QString, alvo);
    QFETCH(QString, texto);
    // Modem mode, so the phone panel is shown and can be hovered.
    QLM_VERIFICA(partida(estacaoD("00010010")));
    QLM_VERIFICA(comTela());
    m_w->MostraInfo(QStringLiteral("antes"));
    QWidget *w = m_w->findChild<QWidget *>(alvo);
    QVERIFY2(w && w->isVisible(), qPrintable(alvo));
    // A plain text edit takes pointer events in its viewport, so the pointer is moved there.
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        w = t->viewport();
    movePonteiro(w, QPoint(2, 2));
    QCOMPARE(m_w->painel(QStringLiteral("Info"))->text(), texto);
}

void TstMdiForm1::ajudaEscreveUmaVez()
{
    QLM_VERIFICA(partida(estacaoD("00010010")));
    QLM_VERIFICA(comTela());
    // Counts each write to the help panel.
    QSignalSpy escritas(m_w.get(), &MDIForm1::infoMostrada);
    auto *ident = m_w->findChild<QWidget *>(QStringLiteral("TxtIdent"));
    auto *disca = m_w->findChild<QWidget *>(QStringLiteral("TxtDisca"));
    // Six moves inside the identifier box, at x = 2, 5, 8, 11, 14 and 17, write the help only
    // once.
    for (int x = 2; x < 20; x += 3)
        movePonteiro(ident, QPoint(x, 4));
    QCOMPARE(escritas.size(), 1);
    movePonteiro(disca);
    QCOMPARE(escritas.size(), 2);
    QCOMPARE(escritas.last().at(0).toString(), QStringLiteral("Digite o número do telefone conectado ao MTQ"));
    // A point over the empty MDI area clears the panel.
    movePonteiro(m_w->areaMdi()->viewport(), QPoint(300, 300));
    QCOMPARE(m_w->painel(QStringLiteral("Info"))->text(), QString());
}

void TstMdiForm1::caixasDeErro_data()
{
    // 48 to 76 get "Erro de Disco", while 47 and 77 fall outside that range and get " ERRO". 8005,
    // 8006, 8010 and 8017 get "ERRO de comunicação", and 8021 lies past that range.
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("texto"); // empty: the standard description of the number
    QTest::newRow("53 file not found") << 53 << "Erro de Disco"
                                       << "Arquivo não encontrado";
    // The stored text has two lines, which the box shows joined by a single "\n".
    QTest::newRow("74 two lines, CR LF") << 74 << "Erro de Disco"
                                         << "O nome não pode ser renomeado\ncom drive diferente.";
    QTest::newRow("48 file error without its own text") << 48 << "Erro de Disco"
                                                        << "";
    QTest::newRow("47 below the file range") << 47 << " ERRO"
                                             << "";
    QTest::newRow("77 above the file range") << 77 << " ERRO"
                                             << "";
    QTest::newRow("8005 port in use") << 8005 << "ERRO de comunicação"
                                      << "Porta já esta em uso";
    QTest::newRow("8006 two lines, CR alone") << 8006 << "ERRO de comunicação"
                                              << "O dispositivo especificado não é válido\nou não está disponível.";
    QTest::newRow("8010 two lines, CR alone")
        << 8010 << "ERRO de comunicação"
        << "A porta especificada não esta disponível\n(bloqueada por outro programa).";
    QTest::newRow("8017 standard description") << 8017 << "ERRO de comunicação"
                                               << "";
    QTest::newRow("8021 past the serial range") << 8021 << " ERRO"
                                                << "";
}

void TstMdiForm1::caixasDeErro()
{
    QFETCH(int, numero);
    QFETCH(QString, titulo);
    QFETCH(QString, texto);
    if (texto.isEmpty())
        texto = descricaoPadrao(qint16(numero));
    // A parent for the boxes; it is never shown.
    QWidget pai;
    CaixaMensagem caixas(&pai);
    QString vistoTitulo, vistoTexto;
    int botoes = -1;
    QMessageBox::Icon icone = QMessageBox::Critical;
    noProximoModal([&](QWidget *m) {
        auto *box = qobject_cast<QMessageBox *>(m);
        vistoTitulo = box->windowTitle();
        vistoTexto = box->text();
        botoes = int(box->buttons().size());
        icone = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    MostraErro(qint16(numero), caixas);
    QCOMPARE(vistoTitulo, titulo);
    QCOMPARE(vistoTexto, texto);
    QCOMPARE(botoes, 1);
    // Every box has one OK button and no icon.
    QCOMPARE(icone, QMessageBox::NoIcon);
    // Guards the rows that rely on descricaoPadrao: the standard description must not be empty.
    QVERIFY(!texto.isEmpty());
}

void TstMdiForm1::painelDataViraMeiaNoite()
{
    // A process without a locale still shows the date in Portuguese.
    const auto volta = qScopeGuard([antes = QLocale()] { QLocale::setDefault(antes); });
    QLocale::setDefault(QLocale::c());
    const QDate dia(2026, 12, 31);
    // 100 ms before midnight on the last day of the year.
    VirtualClock relogio(QDateTime(dia, QTime(23, 59, 59, 900)));
    PainelData painel(relogio);
    QCOMPARE(painel.text(), QStringLiteral("31/12/2026"));
    QCOMPARE(painel.proximaLeitura(), 150); // 50 ms past midnight
    // 149 ms later the date has not turned; 1 ms more and it reads the new year.
    relogio.advance(149);
    QCOMPARE(painel.text(), QStringLiteral("31/12/2026"));
    relogio.advance(1);
    QCOMPARE(painel.text(), QStringLiteral("01/01/2027"));
    // In the middle of a day it still looks again within a minute.
    QCOMPARE(painel.proximaLeitura(), 60000);
    relogio.advance(60000);
    // A full minute later the next look is still a minute away.
    QCOMPARE(painel.proximaLeitura(), 60000);
}

void TstMdiForm1::saidaDaCmbEstacao_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("depois");
    // Leaving the box with text that names no station brings back "Estação D", while a text
    // starting with "Estação" is kept.
    QTest::newRow("unknown text: back to the stored station") << "xyz"
                                                              << "Estação D";
    QTest::newRow("a text that begins with Estação stays") << "Estação Q"
                                                           << "Estação Q";
}

void TstMdiForm1::saidaDaCmbEstacao()
{
    QFETCH(QString, digitado);
    QLM_VERIFICA(partida());
    QLM_VERIFICA(comTela());
    auto *cmb = m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"));
    cmb->setFocus();
    QTRY_VERIFY(cmb->hasFocus());
    cmb->lineEdit()->selectAll();
    cmb->lineEdit()->insert(digitado); // typed over the selection
    QCOMPARE(cmb->currentText(), digitado);
    m_w->findChild<QLineEdit *>(QStringLiteral("TxtIdent"))->setFocus();
    QTRY_VERIFY(!cmb->hasFocus());
    QTEST(cmb->currentText(), "depois");
    m_w->close();
    // The closed file stores index 2 for "xyz", the station restored, and 15 for "Estação Q",
    // counting from "Estação B" at 0.
    const QByteArray registro = digitado == QLatin1String("xyz") ? " 2," : " 15,";
    QVERIFY(m_pasta->le(QStringLiteral("A.dat")).contains("\r\n" + registro + R"("0042")"));
}

void TstMdiForm1::menusEBotoes()
{
    QLM_VERIFICA(partida());
    struct Entrada
    {
        const char *nome;
        const char *legenda;
        QKeySequence atalho;
        bool visivel;
    };
    // Each entry gives the name, caption, shortcut and visibility. An empty QKeySequence means no
    // shortcut, and hidden entries still exist.
    const Entrada entradas[] = {
        {"MnuCarregar", "&Abrir", QKeySequence(Qt::CTRL | Qt::Key_A), true},
        {"MnuGravar", "&Salvar", QKeySequence(Qt::CTRL | Qt::Key_S), true},
        {"MnuSalvarComo", "S&alvar Como", {}, true},
        {"MnuImprimir", "&Imprimir", QKeySequence(Qt::CTRL | Qt::Key_P), false},
        {"MnuSaída", "&Saída", {}, true},
        {"MnuCfgCOM", "&Configura Serial", QKeySequence(Qt::CTRL | Qt::Key_C), true},
        {"MnuVisuBloco", "Visualizar Posição no Bloco", QKeySequence(Qt::Key_F6), true},
        {"MnuTerminal", "&Terminal", QKeySequence(Qt::Key_F3), true},
        {"MnuTelaPers", "Tela &personalizada", QKeySequence(Qt::Key_F4), true},
        {"MnuExportarLeituras", "Exportar Leituras...", {}, true},
        {"MnuGraficos", "&Gráficos", QKeySequence(Qt::Key_F5), true},
        {"MnuRegistroTrocas", "&Registro de Trocas", QKeySequence(Qt::CTRL | Qt::Key_J), true},
        {"MnuAlarmes", "&Alarmes", QKeySequence(Qt::Key_F8), true},
        {"MnuEstacoes", "&Estações", QKeySequence(Qt::Key_F9), true},
        {"MnuDiscar", "&Discar", {}, true},
        {"MnuDesligaModem", "Desligar &Modem", {}, true},
        {"MnuEditar", "Editar", {}, false},
        {"MnuComunicação", "&Comunicação", {}, false},
        {"MnuArquivo", "&Arquivo", {}, true},
        {"MnuConfig", "&Configuração", {}, true},
        {"MnuVista", "&Vista", {}, true},
    };
    for (const Entrada &e : entradas) {
        const QString nome = QString::fromUtf8(e.nome);
        QAction *a = m_w->menu(nome);
        // Top-level menus are found as QMenu and checked through their menu action.
        if (!a)
            a = m_w->findChild<QMenu *>(nome)->menuAction();
        QCOMPARE(a->text(), QString::fromUtf8(e.legenda));
        QCOMPARE(a->shortcut(), e.atalho);
        QCOMPARE(a->isVisible(), e.visivel);
    }
    // Every icon-only button carries its key as tool tip and accessible name.
    for (const char *barra : {"Toolbar1", "Toolbar2", "Toolbar3"}) {
        auto *tb = m_w->findChild<QToolBar *>(QString::fromLatin1(barra));
        for (QAction *a : tb->actions()) {
            if (a->isSeparator())
                continue;
            QWidget *botao = tb->widgetForAction(a);
            QCOMPARE(botao->accessibleName(), a->text());
            QCOMPARE(a->toolTip(), a->text());
            QVERIFY(!a->icon().isNull());
        }
    }
    // Toolbar1 slot 6 is "Relatório", slot 3 is hidden and slot 5 is a separator.
    QCOMPARE(m_w->botaoToolbar1(6)->text(), QStringLiteral("Relatório"));
    QVERIFY(!m_w->botaoToolbar1(3)->isVisible());
    QVERIFY(m_w->botaoToolbar1(5)->isSeparator());
    // 25 stations, from "Estação B" at index 0 to "Estação Z" at 24.
    QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->count(), 25);
    QCOMPARE(m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->itemText(24), QStringLiteral("Estação Z"));
    QVERIFY(!m_w->findChild<QLineEdit *>(QStringLiteral("TxtCmdAT"))->isVisibleTo(m_w.get()));
    const QStringList chaves{QStringLiteral("Data"),           QStringLiteral("Modem"),     QStringLiteral("Local"),
                             QStringLiteral("Última Leitura"), QStringLiteral("InfoModem"), QStringLiteral("Info")};
    for (const QString &chave : chaves)
        QVERIFY2(m_w->painel(chave), qPrintable(chave));
    // The date panel shows the clock's date in the short format of localeDatas.
    QCOMPARE(m_w->painel(QStringLiteral("Data"))->text(),
             localeDatas().toString(m_relogio->currentDateTime().date(), QLocale::ShortFormat));
}

void TstMdiForm1::toolbar1SemComando()
{
    QLM_VERIFICA(partida());
    // Line calls and file contents are taken before the two buttons and compared after them.
    const QStringList chamadas = m_line->calls;
    const QByteArray antes = m_pasta->le(QStringLiteral("A.dat"));
    // A typed identifier that any save would write into A.dat.
    m_w->findChild<QLineEdit *>(QStringLiteral("TxtIdent"))->setText(QStringLiteral("5"));
    // The hidden button 3 and the separator at 5 are triggered. Neither opens a window, calls the
    // line or writes the file.
    m_w->botaoToolbar1(3)->trigger();
    m_w->botaoToolbar1(5)->trigger();
    // Lets queued events run, so a dialog posted for later would show up here.
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_line->calls, chamadas);
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), antes);
}

void TstMdiForm1::atividadeNoIndicador()
{
    QLM_VERIFICA(partida());
    // Terminal view: the main window's indicator moves and the terminal shows the input.
    m_line->deliver("OK\r");
    QVERIFY(m_w->indicadorAtividade()->animando());
    QCOMPARE(m_w->terminal()->texto()->toPlainText().left(2), QStringLiteral("OK"));

    // Custom page: the wait box's indicator, not the hidden one of the main window.
    m_w->AbreTelaPersonalizada();
    // Waits for the main window's indicator to stop once the terminal is gone.
    QTRY_VERIFY(!m_w->indicadorAtividade()->animando());
    Form2 espera;
    // The wait box follows the session's link and is given whether the terminal is open. Input on
    // the line then moves its indicator, not the main window's.
    espera.acompanha(m_w->sessao().link(), [this] { return m_w->terminalAberto(); });
    m_line->deliver("x");
    QVERIFY(espera.indicador()->animando());
    QVERIFY(!m_w->indicadorAtividade()->animando());

    // The modem's progress goes to "InfoModem"; a vanished device is said in "Info".
    QLabel *infoModem = m_w->painel(QStringLiteral("InfoModem"));
    // A text with true shows "InfoModem"; an empty text with false hides it.
    Q_EMIT m_w->sessao().modem().infoModem(QStringLiteral("Discando "), true);
    QCOMPARE(infoModem->text(), QStringLiteral("Discando "));
    QVERIFY(infoModem->isVisibleTo(m_w.get()));
    Q_EMIT m_w->sessao().modem().infoModem(QString(), false);
    QVERIFY(!infoModem->isVisibleTo(m_w.get()));
    // A device lost with 8020 puts "Porta serial perdida: " into "Info".
    m_line->lose(8020);
    QVERIFY(m_w->painel(QStringLiteral("Info"))->text().startsWith(QStringLiteral("Porta serial perdida: ")));
}

void TstMdiForm1::alarmesNaJanela()
{
    QLM_VERIFICA(partida());
    Programa &programa = m_w->programa();
    QVERIFY(programa.banco().aberto());
    QLabel *painel = m_w->painel(QStringLiteral("Alarmes"));
    QVERIFY(painel);
    QVERIFY(painel->isVisibleTo(m_w.get()));
    QCOMPARE(painel->accessibleName(), QStringLiteral("Alarmes: nenhum"));

    // A reading of the station in use with its level "Baixo", one of the alarm texts.
    gravaTextosAlarme(programa.preferencias().settings(), {QStringLiteral("Baixo")});
    programa.aplicaConfigAlarmes();
    // A reading of the station in use with one kind-2 item whose shown text is "Baixo", the
    // configured alarm text. It is stored and passed to the alarms, giving one active alarm.
    LeituraVariaveis leitura;
    leitura.estacao = programa.chaveAtual();
    leitura.instante = m_relogio->currentDateTime().toMSecsSinceEpoch();
    ValorItem nivel;
    nivel.titulo = QStringLiteral("Nível");
    nivel.forma = 2;
    nivel.posicao = 1;
    nivel.linha = QStringLiteral(R"("Nível",2,1, 2,"1","Baixo")");
    nivel.bruto = QStringLiteral("0");
    nivel.texto = QStringLiteral("Baixo");
    leitura.valores = {nivel};
    programa.alarmes().leitura(leitura, programa.banco().gravaLeitura(leitura));
    QCOMPARE(painel->accessibleName(), QStringLiteral("⚠ Alarmes: 1 ativo"));

    // The panel's click opens "Alarmes" in the MDI area; F8 shows the same window again.
    Q_EMIT painel->linkActivated(QStringLiteral("alarmes"));
    auto *alarmes = m_w->findChild<FrmAlarmes *>();
    QVERIFY(alarmes);
    QCOMPARE(m_w->areaMdi()->activeSubWindow()->widget(), alarmes);
    QCOMPARE(alarmes->modelo().rowCount(), 1);
    m_w->menu(QStringLiteral("MnuAlarmes"))->trigger();
    // F8 reuses the open window, so there is still one FrmAlarmes.
    QCOMPARE(m_w->findChildren<FrmAlarmes *>().size(), 1);

    // Acknowledged: the panel counts none, the alarm stays listed while it is active.
    auto *tabela = alarmes->findChild<QTableView *>(QStringLiteral("TabAlarmes"));
    // Acknowledging the selected row clears the panel's count but keeps the alarm listed while it
    // is active.
    tabela->selectRow(0);
    alarmes->findChild<QPushButton *>(QStringLiteral("CmdReconhecer"))->click();
    QCOMPARE(painel->accessibleName(), QStringLiteral("Alarmes: nenhum"));
    QCOMPARE(alarmes->modelo().rowCount(), 1);

    // "Estações" (F9): the station in alarm; a double click opens its file as "Abrir" does.
    m_w->menu(QStringLiteral("MnuEstacoes"))->trigger();
    auto *estacoes = m_w->findChild<FrmEstacoes *>();
    QVERIFY(estacoes);
    QCOMPARE(m_w->areaMdi()->activeSubWindow()->widget(), estacoes);
    QCOMPARE(estacoes->modelo().rowCount(), 1);
    QCOMPARE(estacoes->modelo().situacao(0).estado, EstadoEstacao::EmAlarme);
    // With QLM_CAPTURAS set, a tiled 1024x768 picture of the window is saved in that folder;
    // otherwise nothing is written.
    if (const QString pasta = qEnvironmentVariable("QLM_CAPTURAS"); !pasta.isEmpty()) {
        m_w->resize(1024, 768);
        m_w->areaMdi()->tileSubWindows();
        m_w->grab().save(QDir(pasta).filePath(QStringLiteral("janela-alarmes.png")));
    }
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("B.dat"), estacaoD()));
    QSignalSpy aberto(m_w.get(), &MDIForm1::arquivoEscolhido);
    // A double click reaches the window as abreEstacao with the file's path. The file is opened as
    // "Abrir" does, emitting arquivoEscolhido once.
    Q_EMIT estacoes->abreEstacao(m_pasta->path() + QStringLiteral("/B.dat"));
    QCOMPARE(aberto.size(), 1);
    QCOMPARE(QFileInfo(programa.sessao().arquivoAtual()).fileName(), QStringLiteral("B.dat"));
}

QTEST_MAIN(TstMdiForm1)
#include "tst_mdiform1.moc"
