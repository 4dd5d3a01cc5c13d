// The terminal view, the console and the report through the main window, end to end: the
// program's own serial line on a pseudo-terminal whose far end is the simulated station or
// modem (in this process, so the test sees every byte on the wire, or as the qlm-estacao tool).

#include "verifica.h"
#include "ptypair.h"
#include "toolprocess.h"

#include "app/form2.h"
#include "app/frmrelatorio.h"
#include "app/mdiform1.h"
#include "estacaosimulada.h"
#include "modemsimulado.h"
#include "protocol/terminaltext.h"
#include "protocol/ui/consolebar.h"
#include "protocol/ui/frmterminal.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"
#include "store/cp1252.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// Appends CR LF after every line, the last one included, so crlf({"a", "b"}) gives "a\r\nb\r\n"
// and an empty list gives an empty array.
QByteArray crlf(std::initializer_list<QByteArray> linhas)
{
    QByteArray b;
    for (const QByteArray &l : linhas)
        b += l + "\r\n";
    return b;
}

// Station E (list index 3), identifier 0042, phone 5551234 dialled with ATDT.
QByteArray estacao(const QByteArray &cfg, int tela)
{
    // The station file's single block: `cfg` as the second line, then the station record with the
    // view number `tela` spliced in. With tela 1 the record reads ` 3,"0042","5551234", 1,"ATDT"`.
    // inicia checks that tela 0, and only 0, leaves the terminal open.
    return crlf({"\x04#1#", cfg, R"( 3,"0042","5551234", )" + QByteArray::number(tela) + R"(,"ATDT")", "\x05"});
}

QByteArray enq(const QByteArray &comando)
{
    // The exact wire bytes of a console command to station E 0042. For example, enq("1,3,5,1") is
    // "\x05E0042\r1,3,5,1\r". Report requests use a different prefix, "&E0042\r", which later
    // tests compare literally.
    return "\x05"
           "E0042\r" +
           comando + "\r";
}

QString mostrado(const QByteArray &bytes)
{
    // What the terminal should display for `bytes`. A fresh converter is made on each call, so
    // nothing carries over from earlier text. Tests therefore compare with endsWith and clear
    // m_respostas before each exchange they check.
    TextoTerminal conversor;
    return conversor.converte(bytes, 0);
}

// Chooses a list entry as a user does: Home, then Down, each a Click.
bool esperaVisivel()
{
    // True while any visible top-level Form2 exists. The report tests treat that window as the
    // wait box.
    const QWidgetList janelas = QApplication::topLevelWidgets();
    return std::any_of(janelas.begin(), janelas.end(),
                       [](QWidget *w) { return qobject_cast<Form2 *>(w) && w->isVisible(); });
}

// Uses keys rather than setCurrentIndex, so the combo reacts as it does to a user. Home lands on
// entry 0 and each Down moves one entry, so escolhe(cmbT, 99) selects "100" in a list that starts
// at "1".
void escolhe(QComboBox *combo, int indice)
{
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < indice; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

} // namespace

class TstTerminalE2e : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void transmiteComandoComposto();
    void grupoReiniciaPosicao();
    void relatorioLongoAbreJanela();
    void relatorioCurto_data();
    void relatorioCurto();
    void relatorioNoTerminal();
    void relatorioPeloModem_data();
    void relatorioPeloModem();
    void relatorioRecusadoDuranteTroca();

private:
    // The program started on `porta` with a station file in the given mode and view.
    void inicia(const QString &porta, const QByteArray &cfg, int tela);
    // The simulated station (or modem) in this process, at the far end of a pty.
    void estacaoLocal();
    void modemLocal();
    QToolButton *botaoConsole(int posicao) const;
    QString textoTerminal() const;
    QList<FrmRelatorio *> relatorios() const;

    // A fresh folder per test, holding A.dat and QLM.INI; the window reads them while loading.
    std::unique_ptr<QTemporaryDir> m_pasta;
    // The program's line opens the slave end; the test sits on the master end and records every
    // byte the program writes.
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<EstacaoSimulada> m_estacao;
    std::unique_ptr<ModemSimulado> m_modem;
    QByteArray m_respostas; // everything the far end sent
    // The real clock, so the station's delays and the QTRY waits run in real time.
    SystemClock m_relogio;
    // Owned here and passed by reference to the window, so it must outlive m_w.
    std::unique_ptr<QSerialLine> m_linha;
    std::unique_ptr<MDIForm1> m_w;
};

// Runs after every test function, so each one gets a new window, line, pty and folder.
void TstTerminalE2e::cleanup()
{
    // The window goes first because it refers to m_linha. The pty goes before the simulators
    // because its responder calls into them. The folder goes last because the window's files live
    // in it.
    m_w.reset();
    m_linha.reset();
    m_pty.reset();
    m_estacao.reset();
    m_modem.reset();
    m_pasta.reset();
    m_respostas.clear();
}

void TstTerminalE2e::inicia(const QString &porta, const QByteArray &cfg, int tela)
{
    m_pasta = std::make_unique<QTemporaryDir>();
    // Counts a file as written only when it opened and every byte went out; a short write fails
    // the QVERIFY.
    auto escreve = [&](const QString &nome, const QByteArray &bytes) {
        QFile f(m_pasta->filePath(nome));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QVERIFY(escreve(QStringLiteral("A.dat"), estacao(cfg, tela)));
    // Lists A.dat as the station file and maps COM1 to the pty or tool path, so the program opens
    // `porta` as its line.
    QVERIFY(escreve(QStringLiteral("QLM.INI"),
                    crlf({"\x04#1#", "A.dat", "\x05", "\x04#9#", "COM1=" + porta.toLocal8Bit(), "\x05"})));
    m_linha = std::make_unique<QSerialLine>();
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_linha, m_relogio);
    // Connected before carrega, so the port map from the loaded store reaches the line before the
    // line opens COM1.
    connect(m_w.get(), &MDIForm1::configuracaoCarregada, m_w.get(),
            [this] { m_linha->setMapaPortas(mapaPortas(m_w->store())); });
    // A fixed size, so the later layout checks (page width against the MDI viewport) rest on known
    // numbers.
    m_w->resize(1100, 700);
    m_w->show();
    m_w->carrega();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QVERIFY2(m_linha->isOpen(), qPrintable(porta));
    QCOMPARE(m_w->sessao().estacao().letra, QStringLiteral("E"));
    QCOMPARE(m_w->sessao().estacao().ident, QStringLiteral("0042"));
    QCOMPARE(m_w->terminalAberto(), tela == 0);
}

void TstTerminalE2e::estacaoLocal()
{
    // Bytes the program writes reach the responder, which hands them to the simulated station. The
    // station's replies are both recorded in m_respostas and written back to the program.
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    m_estacao = std::make_unique<EstacaoSimulada>();
    m_estacao->setLetra(QLatin1Char('E'));
    m_estacao->setIdent(QStringLiteral("0042"));
    m_estacao->setAtraso(50);
    m_pty->setResponder([this](const QByteArray &bytes) { m_estacao->recebe(bytes); });
    connect(m_estacao.get(), &EstacaoSimulada::responde, m_pty.get(), [this](const QByteArray &bytes) {
        m_respostas += bytes;
        m_pty->write(bytes);
    });
}

// Same wiring as estacaoLocal, but the modem sits in front of the station. m_respostas then also
// holds the modem's echo and result codes.
void TstTerminalE2e::modemLocal()
{
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    m_modem = std::make_unique<ModemSimulado>();
    m_modem->estacao().setLetra(QLatin1Char('E'));
    m_modem->estacao().setIdent(QStringLiteral("0042"));
    m_modem->estacao().setAtraso(50);
    m_modem->setAtrasoDiscagem(300);
    m_pty->setResponder([this](const QByteArray &bytes) { m_modem->recebe(bytes); });
    connect(m_modem.get(), &ModemSimulado::envia, m_pty.get(), [this](const QByteArray &bytes) {
        m_respostas += bytes;
        m_pty->write(bytes);
    });
}

QToolButton *TstTerminalE2e::botaoConsole(int posicao) const
{
    // Position 0 is the transmit button and 1 is "Limpa Texto", going by how the tests use them.
    // actions().at needs a valid position.
    auto *toolbar = m_w->console()->findChild<QToolBar *>(QStringLiteral("Toolbar3"));
    return qobject_cast<QToolButton *>(toolbar->widgetForAction(toolbar->actions().at(posicao)));
}

QString TstTerminalE2e::textoTerminal() const
{
    // When no terminal is open, the placeholder makes comparisons fail with readable output
    // instead of dereferencing null.
    return m_w->terminal() ? m_w->terminal()->texto()->toPlainText() : QStringLiteral("<no terminal>");
}

QList<FrmRelatorio *> TstTerminalE2e::relatorios() const
{
    // Report windows in the MDI area's subwindow order; other subwindows, such as the page, are
    // skipped.
    QList<FrmRelatorio *> lista;
    for (QMdiSubWindow *sub : m_w->areaMdi()->subWindowList()) {
        if (auto *r = qobject_cast<FrmRelatorio *>(sub->widget()))
            lista << r;
    }
    return lista;
}

// ---------------------------------------------------------------------------------------------

void TstTerminalE2e::transmiteComandoComposto()
{
    QLM_VERIFICA(estacaoLocal());
    QLM_VERIFICA(inicia(m_pty->slavePath(), "00010000", 0));
    ConsoleBar *console = m_w->console();
    QVERIFY(console->isVisible());
    auto *cmbY = console->findChild<QComboBox *>(QStringLiteral("CmbY"));
    auto *cmbZ = console->findChild<QComboBox *>(QStringLiteral("CmbZ"));
    auto *cmbT = console->findChild<QComboBox *>(QStringLiteral("CmbT"));
    auto *txtW = console->findChild<QLineEdit *>(QStringLiteral("TxtW"));

    // "Escrita" on group 3, position 5, W 1.
    escolhe(cmbY, 1);
    escolhe(cmbZ, 3);
    escolhe(cmbT, 4);
    txtW->setFocus();
    txtW->selectAll();
    QTest::keyClicks(txtW, QStringLiteral("1"));
    // Cleared so the comparison sees only this command's bytes.
    m_pty->clearReceived();
    QTest::mouseClick(botaoConsole(0), Qt::LeftButton);
    // Checked right after the click with no wait. The reply is already in m_respostas at the next
    // line, so the click only returns once the exchange is over.
    QCOMPARE(m_pty->received(), enq("1,3,5,1"));
    QVERIFY(!m_respostas.isEmpty());
    // QTRY, because the terminal may show the reply a little after the exchange.
    QTRY_VERIFY2(textoTerminal().endsWith(mostrado(m_respostas)), qPrintable(textoTerminal()));

    // "Ajuda" hides Z, T and W but the command still carries them.
    escolhe(cmbY, 2);
    QVERIFY(cmbZ->isHidden() && cmbT->isHidden() && txtW->isHidden());
    m_pty->clearReceived();
    m_respostas.clear();
    QTest::mouseClick(botaoConsole(0), Qt::LeftButton);
    QCOMPARE(m_pty->received(), enq("2,3,5,1"));
    QVERIFY(m_respostas.count("\r\n") > 1); // a few lines of help
    QTRY_VERIFY2(textoTerminal().endsWith(mostrado(m_respostas)), qPrintable(textoTerminal()));

    // "Limpa Texto" empties the terminal and gives it the focus; later input starts a new text.
    QTest::mouseClick(botaoConsole(1), Qt::LeftButton);
    QCOMPARE(textoTerminal(), QString());
    QTRY_VERIFY(m_w->terminal()->texto()->hasFocus());
    // Written from the master side, bypassing the station. The test's CR LF shows as a single "\n"
    // in the emptied terminal.
    m_pty->write("fim\r\n");
    QTRY_COMPARE(textoTerminal(), QStringLiteral("fim\n"));
}

void TstTerminalE2e::grupoReiniciaPosicao()
{
    QLM_VERIFICA(estacaoLocal());
    QLM_VERIFICA(inicia(m_pty->slavePath(), "00010000", 0));
    ConsoleBar *console = m_w->console();
    auto *cmbZ = console->findChild<QComboBox *>(QStringLiteral("CmbZ"));
    auto *cmbT = console->findChild<QComboBox *>(QStringLiteral("CmbT"));
    // The 128 entries run "1" to "128"; index 99 is "100".
    QCOMPARE(cmbT->count(), 128); // filled at start-up, once
    escolhe(cmbT, 99);
    QCOMPARE(cmbT->currentText(), QStringLiteral("100"));
    // Picking Z index 4 cuts T to six entries and resets it to "1". T index 5 is then "6", and
    // with Y and W left at 0 the command is "0,4,6,0".
    escolhe(cmbZ, 4); // "Saídas Analógicas"
    QCOMPARE(cmbT->currentText(), QStringLiteral("1"));
    QCOMPARE(cmbT->count(), 6);
    QCOMPARE(cmbT->itemText(5), QStringLiteral("6"));
    escolhe(cmbT, 5);
    m_pty->clearReceived();
    QTest::mouseClick(botaoConsole(0), Qt::LeftButton);
    QCOMPARE(m_pty->received(), enq("0,4,6,0"));
}

void TstTerminalE2e::relatorioLongoAbreJanela()
{
    // The external station tool; its path serves as the port, so this test sees only the window,
    // not the wire.
    ToolProcess estacao;
    QVERIFY2(estacao.start(QStringLiteral("qlm-estacao"), {"--letra", "E", "--ident", "0042"}),
             qPrintable(estacao.errorString()));
    // View 1, so the page opens maximized instead of the terminal.
    QLM_VERIFICA(inicia(estacao.path(), "00010000", 1));
    QMdiSubWindow *pagina = m_w->janelaPagina();
    QVERIFY(pagina && pagina->isMaximized());

    // The wait box shows while the exchange runs.
    QString infoEspera;
    bool esperaFixa = false;
    // The timer can only fire inside the event loop that trigger runs while the exchange lasts. It
    // keeps the info text of the last visible Form2 it saw and whether that box had a fixed size
    // and the wait title.
    QTimer olha;
    olha.setInterval(100);
    connect(&olha, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *f = qobject_cast<Form2 *>(w); f && f->isVisible()) {
                infoEspera = f->info();
                esperaFixa = f->minimumSize() == f->maximumSize() && f->windowTitle() == QLatin1String("Aguarde!");
            }
        }
    });
    olha.start();
    // Toolbar button 6 requests the report in every test here.
    m_w->botaoToolbar1(6)->trigger();
    olha.stop();
    QCOMPARE(infoEspera, QStringLiteral("Lendo Relatório"));
    QVERIFY(esperaFixa);
    QVERIFY(!esperaVisivel()); // closed when the exchange ended

    QList<FrmRelatorio *> janelas = relatorios();
    QCOMPARE(janelas.size(), 1);
    const QString texto = janelas[0]->texto()->toPlainText();
    QVERIFY2(texto.startsWith(QStringLiteral("RELATÓRIO MTQ - ESTAÇÃO E 0042")), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("Fim do relatório")));
    QCOMPARE(janelas[0]->windowTitle(), QStringLiteral("Relatório"));
    auto *moldura = qobject_cast<QMdiSubWindow *>(janelas[0]->parentWidget());
    QVERIFY(moldura && moldura->isVisible() && !moldura->isMaximized());
    QVERIFY(!pagina->isMaximized());
    // Both stay usable: the page keeps a real size, the report lies inside the area.
    QVERIFY(pagina->width() >= m_w->areaMdi()->viewport()->width() / 2);
    QVERIFY(m_w->areaMdi()->viewport()->rect().contains(moldura->geometry()));

    // A second report replaces the text of the same window.
    janelas[0]->texto()->setPlainText(QStringLiteral("antigo"));
    m_w->botaoToolbar1(6)->trigger();
    QCOMPARE(relatorios().size(), 1);
    QCOMPARE(relatorios()[0], janelas[0]);
    QVERIFY(janelas[0]->texto()->toPlainText().startsWith(QStringLiteral("RELATÓRIO MTQ")));
    QCOMPARE(janelas[0]->texto()->toPlainText().count(QStringLiteral("RELATÓRIO")), 1);
}

void TstTerminalE2e::relatorioCurto_data()
{
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<bool>("janela");
    // The threshold is 10 bytes with CR LF counted. "ERRO 12\r\n" has 9 bytes and gets no window,
    // "ERRO 123\r\n" has 10 and gets one, and no reply at all gets none.
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("9 characters") << QByteArray("ERRO 12\r\n") << false;
    QTest::newRow("10 characters") << QByteArray("ERRO 123\r\n") << true;
}

void TstTerminalE2e::relatorioCurto()
{
    QFETCH(QByteArray, resposta);
    QFETCH(bool, janela);
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    // A station that answers its report request with exactly `resposta`.
    QByteArray pedido;
    // Collects what the program writes. Once the request ends with "3,3,3,3\r", the reply goes out
    // 50 ms later; with an empty `resposta` nothing is sent.
    m_pty->setResponder([&](const QByteArray &bytes) {
        pedido += bytes;
        if (pedido.endsWith("3,3,3,3\r") && !resposta.isEmpty())
            QTimer::singleShot(50, m_pty.get(), [&] { m_pty->write(resposta); });
    });
    QLM_VERIFICA(inicia(m_pty->slavePath(), "00010000", 1));
    m_w->botaoToolbar1(6)->trigger();
    QCOMPARE(pedido, QByteArray("&E0042\r3,3,3,3\r"));
    QCOMPARE(relatorios().size(), janela ? 1 : 0);
    if (janela)
        QCOMPARE(relatorios()[0]->texto()->toPlainText(), QStringLiteral("ERRO 123\n"));
    // The page stays maximized only when no report window opened.
    QVERIFY(m_w->janelaPagina()->isMaximized() != janela);
}

void TstTerminalE2e::relatorioNoTerminal()
{
    QLM_VERIFICA(estacaoLocal());
    QLM_VERIFICA(inicia(m_pty->slavePath(), "00010000", 0));
    bool esperaVista = false;
    QTimer olha;
    olha.setInterval(50);
    // Accumulates with |=, so a wait box seen on any tick during the exchange counts.
    connect(&olha, &QTimer::timeout, this, [&] { esperaVista |= esperaVisivel(); });
    olha.start();
    m_pty->clearReceived();
    m_w->botaoToolbar1(6)->trigger();
    olha.stop();
    QCOMPARE(m_pty->received(), QByteArray("&E0042\r3,3,3,3\r"));
    QVERIFY(!esperaVista);
    QCOMPARE(relatorios().size(), 0);
    QVERIFY(m_respostas.startsWith("RELAT"));
    QTRY_VERIFY2(textoTerminal().endsWith(mostrado(m_respostas)), qPrintable(textoTerminal()));
}

void TstTerminalE2e::relatorioPeloModem_data()
{
    QTest::addColumn<QString>("resultado");
    QTest::newRow("connects") << QStringLiteral("CONNECT 9600");
    // A busy result still lets the request go out after the dial, but the session does not become
    // connected.
    QTest::newRow("busy: the request goes out all the same") << QStringLiteral("BUSY");
}

void TstTerminalE2e::relatorioPeloModem()
{
    QFETCH(QString, resultado);
    QLM_VERIFICA(modemLocal());
    m_modem->setResultadoPadrao(resultado);
    // This configuration puts the session in modem mode, which the next line asserts. It starts
    // out not connected, so the first report has to dial.
    QLM_VERIFICA(inicia(m_pty->slavePath(), "00010010", 0));
    QVERIFY(m_w->sessao().modoModem());
    QVERIFY(!m_w->sessao().conectado());
    m_pty->clearReceived();
    m_respostas.clear();
    m_w->botaoToolbar1(6)->trigger();
    const QByteArray fio = m_pty->received();
    // The dial must appear on the wire, and the report request must come after it.
    const qsizetype disca = fio.indexOf("ATDT5551234\r");
    QVERIFY2(disca >= 0, fio.constData());
    QVERIFY2(fio.indexOf("&E0042\r3,3,3,3\r") > disca, fio.constData());
    const bool conectou = resultado.startsWith(QLatin1String("CONNECT"));
    QCOMPARE(m_w->sessao().conectado(), conectou);
    // The terminal shows the modem's replies (its echo and result code), then what followed.
    QVERIFY(m_respostas.contains(resultado.toLatin1()));
    QTRY_VERIFY2(textoTerminal().contains(QStringLiteral("ATDT5551234")), qPrintable(textoTerminal()));
    QTRY_VERIFY2(textoTerminal().endsWith(mostrado(m_respostas)), qPrintable(textoTerminal()));
    if (!conectou)
        return;
    QVERIFY(m_respostas.contains("RELAT"));
    // The modem's result code is shown before the report text.
    QVERIFY(textoTerminal().indexOf(resultado) < textoTerminal().indexOf(QStringLiteral("RELATÓRIO")));

    // With the call up, the next report goes out without a dial.
    m_pty->clearReceived();
    // The call is still up, so the wire carries only the request, with no ATDT.
    m_w->botaoToolbar1(6)->trigger();
    QCOMPARE(m_pty->received(), QByteArray("&E0042\r3,3,3,3\r"));
}

void TstTerminalE2e::relatorioRecusadoDuranteTroca()
{
    QLM_VERIFICA(estacaoLocal());
    QLM_VERIFICA(inicia(m_pty->slavePath(), "00010000", 1));
    // Records every message the window shows in its info area; the refusal is looked for there.
    QSignalSpy info(m_w.get(), &MDIForm1::infoMostrada);
    bool recusouDuranteTroca = false;
    // While one report holds the line, a second one is refused with a short message and sends
    // nothing.
    QTimer::singleShot(700, m_w.get(), [&] {
        const QByteArray antes = m_pty->received();
        m_w->botaoToolbar1(6)->trigger();
        // Refused means no new bytes on the wire and no report window yet.
        recusouDuranteTroca = m_pty->received() == antes && relatorios().isEmpty();
    });
    m_pty->clearReceived();
    m_w->botaoToolbar1(6)->trigger();
    QVERIFY(recusouDuranteTroca);
    // Only the first request went out, which confirms the second sent nothing.
    QCOMPARE(m_pty->received(), QByteArray("&E0042\r3,3,3,3\r"));
    bool avisou = false;
    for (const QList<QVariant> &s : info)
        avisou |= s.first().toString() == QStringLiteral("Comunicação em andamento: comando recusado");
    QVERIFY(avisou);
    QCOMPARE(relatorios().size(), 1); // the first report went through
}

QTEST_MAIN(TstTerminalE2e)
#include "tst_terminal_e2e.moc"
