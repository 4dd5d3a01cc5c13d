// The terminal window driven offscreen: received text, typed keys, caption, close, limit.
#include "protocol/terminaltext.h"
#include "protocol/ui/barraterminal.h"
#include "protocol/ui/frmterminal.h"
#include "virtualclock.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts the paint events of a widget and gathers what they painted.
struct Pinturas : QObject
{
    // Paint events seen since the test last set this to zero; the scroll-bar test resets it before
    // each phase and then counts what that phase caused.
    int vezes = 0;
    // Union of every region painted since the last reset; its bounding rectangle shows how tall a
    // strip one display repainted.
    QRegion pintado;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++vezes;
            pintado += static_cast<QPaintEvent *>(e)->region();
        }
        // Returning false lets the paint event still reach the widget, so the filter only watches
        // and the widget really paints.
        return false;
    }
};

// More lines than a box of 400 pixels shows.
QByteArray cemLinhas()
{
    QByteArray tela;
    // One hundred CR LF lines are more than the 400-pixel-high views below show, so the text has
    // to scroll and the bar gets a range.
    for (int i = 0; i < 100; ++i)
        tela += "linha " + QByteArray::number(i) + "\r\n";
    return tela;
}

} // namespace

// Each slot builds its own FrmTerminal on its own VirtualClock, so the display timer moves only
// when the test advances that clock.
class TstTerminalWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textBoxLooksLikeTheTerminal();
    void receivedInsertedBehindSelection_data();
    void receivedInsertedBehindSelection();
    void typedKeysGoOutAtOnce_data();
    void typedKeysGoOutAtOnce();
    void arrivalsKeepTheirPlaceAroundKeysAndClicks();
    void streamShownWithItsReads();
    void streamRepaintsOnlyTheNewLines();
    void scrollBarRepaintsAtMostOnceASecondWhileStreaming();
    void backlogAsksTheLineToWait();
    void captionFollowsStationFileAtResize();
    void closeSaysItClosed();
    void limpaTextoEmptiesAndFocuses();
    void oldestLinesDropBeyondLimit();
};

void TstTerminalWindow::textBoxLooksLikeTheTerminal()
{
    // An empty station file path; only the caption test gives one with a name.
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    QCOMPARE(janela.objectName(), QStringLiteral("FrmTerminal"));
    QCOMPARE(janela.windowTitle(), QStringLiteral("Terminal"));
    auto *text1 = janela.findChild<VistaTerminal *>(QStringLiteral("Text1"));
    QVERIFY(text1);
    // The box must use an 8.25-point, fixed-pitch font with the vertical bar always shown.
    QCOMPARE(text1->font().pointSizeF(), 8.25);
    QVERIFY(QFontInfo(text1->font()).fixedPitch());
    QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Each row gives the box's starting text, the selection's anchor and position as offsets, the
// reads fed in order, and the expected text and caret.
void TstTerminalWindow::receivedInsertedBehindSelection_data()
{
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<int>("ancora");
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QList<QByteArray>>("chegadas");
    QTest::addColumn<QString>("final");
    QTest::addColumn<int>("caret");
    QTest::newRow("empty box: arrivals follow one another")
        << QString() << 0 << 0 << QList<QByteArray>{"AB", "C", "D\r\n"} << QStringLiteral("ABCD\n") << 5;
    QTest::newRow("empty lines and a CR LF split across reads")
        << QString() << 0 << 0 << QList<QByteArray>{"x", "\r\n\r\n", "\r", "\ny"} << QStringLiteral("x\n\n\ny") << 5;
    QByteArray cemLinhas; // more lines than go in one at a time
    QString cemLinhasTexto;
    for (int i = 0; i < 100; ++i) {
        cemLinhas += QByteArray::number(i) + "\r\n";
        cemLinhasTexto += QString::number(i) + QLatin1Char('\n');
    }
    // The caret lands after all the new text: the hundred lines' length plus 4 for "ok!\n".
    QTest::newRow("many lines in one read")
        << QStringLiteral("ok") << 2 << 2 << QList<QByteArray>{"!", "\r\n" + cemLinhas}
        << QStringLiteral("ok!\n") + cemLinhasTexto << int(cemLinhasTexto.size()) + 4;
    // With the caret at 2 in "1234", "x" goes in at 2 and "y" at 3, and the caret moves on to 4.
    QTest::newRow("caret in the middle") << QStringLiteral("1234") << 2 << 2 << QList<QByteArray>{"x", "y"}
                                         << QStringLiteral("12xy34") << 4;
    // Selection 1 to 3 covers "bc"; the input goes in at its end, 3, giving "abcXYdef", and the
    // caret ends at 3 + 2 = 5.
    QTest::newRow("selection stays, input behind it")
        << QStringLiteral("abcdef") << 1 << 3 << QList<QByteArray>{"XY"} << QStringLiteral("abcXYdef") << 5;
    // Anchor 4 and position 2 make a backwards selection; the input still goes in at its far end,
    // 4, giving "abcdZef" and caret 5.
    QTest::newRow("backwards selection, input behind its end")
        << QStringLiteral("abcdef") << 4 << 2 << QList<QByteArray>{"Z"} << QStringLiteral("abcdZef") << 5;
}

void TstTerminalWindow::receivedInsertedBehindSelection()
{
    QFETCH(QString, inicial);
    QFETCH(int, ancora);
    QFETCH(int, posicao);
    QFETCH(QList<QByteArray>, chegadas);
    QFETCH(QString, final);
    QFETCH(int, caret);
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    VistaTerminal *text1 = janela.texto();
    text1->setPlainText(inicial);
    // The selection is set after the text, because setting the text would reset the caret.
    text1->selecionaDeslocamentos(ancora, posicao);
    for (const QByteArray &bytes : chegadas)
        janela.insereRecebido(bytes);
    // The first arrival shows at once, those right behind it within the display interval.
    QCOMPARE(text1->toPlainText().left(inicial.size() + chegadas.first().size()).size(),
             inicial.size() + chegadas.first().size());
    // Interval plus slack makes the display timer due; QTRY then runs the event loop so the timer
    // can fire and show what was gathered.
    relogio.advance(FrmTerminal::kIntervaloTela + FrmTerminal::kFolgaTela);
    QTRY_COMPARE(text1->toPlainText(), final);
    QCOMPARE(text1->posicaoCursor(), caret);
    // After the input, the selection is gone, and only the caret is left.
    QVERIFY(!text1->linhas().temSelecao());
}

void TstTerminalWindow::typedKeysGoOutAtOnce_data()
{
    // Columns are the key code, the event's text, the bytes expected on teclaDigitada, and what
    // the box then holds.
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("porta");
    QTest::addColumn<QString>("caixa");
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << QByteArray("a") << QStringLiteral("a");
    // Enter sends a CR alone to the line, while the box shows it as a newline.
    QTest::newRow("Enter is CR alone") << int(Qt::Key_Return) << QStringLiteral("\r") << QByteArray("\r")
                                       << QStringLiteral("\n");
    QTest::newRow("keypad Enter is CR alone")
        << int(Qt::Key_Enter) << QStringLiteral("\r") << QByteArray("\r") << QStringLiteral("\n");
    QTest::newRow("accented letter in code page 1252")
        << int(Qt::Key_Ccedilla) << QStringLiteral("ç") << QByteArray("\xE7") << QStringLiteral("ç");
    // A key with no text sends nothing and leaves the box empty.
    QTest::newRow("key without a character") << int(Qt::Key_Left) << QString() << QByteArray() << QString();
}

void TstTerminalWindow::typedKeysGoOutAtOnce()
{
    QFETCH(int, tecla);
    QFETCH(QString, texto);
    QFETCH(QByteArray, porta);
    QFETCH(QString, caixa);
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    janela.show();
    // The window has to be shown and exposed before the box handles key events the way it does on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    QSignalSpy escrito(&janela, &FrmTerminal::teclaDigitada);
    QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(janela.texto(), &evento);
    // Written synchronously, before the box handled the next event.
    QCOMPARE(escrito.size(), porta.isEmpty() ? 0 : 1);
    if (!porta.isEmpty())
        QCOMPARE(escrito.first().first().toByteArray(), porta);
    QCOMPARE(janela.texto()->toPlainText(), caixa);
}

void TstTerminalWindow::arrivalsKeepTheirPlaceAroundKeysAndClicks()
{
    // Input gathered during a stream goes in before a key or a click moves the caret.
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    // A real size gives the caret rectangles and the click position below real coordinates.
    janela.resize(400, 300);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    VistaTerminal *text1 = janela.texto();
    text1->setFocus();
    QSignalSpy escrito(&janela, &FrmTerminal::teclaDigitada);
    janela.insereRecebido("ATZ\r\n");
    // This second read comes within the display interval, so it is gathered rather than shown; the
    // key press below has to put it in first, so "x" lands after "OK\n".
    janela.insereRecebido("OK\r\n");
    QTest::keyClick(text1, Qt::Key_X);
    QCOMPARE(text1->toPlainText(), QStringLiteral("ATZ\nOK\nx"));
    // Only the typed key is sent; received text never emits teclaDigitada.
    QCOMPARE(escrito.size(), 1);

    // "12" is gathered again; the click has to flush it at the old caret, after "x", before moving
    // the caret to the start.
    janela.insereRecebido("12");
    const QPoint inicio = text1->retanguloCursor(text1->linhas().inicio()).center();
    QTest::mouseClick(text1->viewport(), Qt::LeftButton, {}, inicio);
    QCOMPARE(text1->toPlainText(), QStringLiteral("ATZ\nOK\nx12"));
    // The click put the caret at offset 0, the start of the first line.
    QCOMPARE(text1->posicaoCursor(), 0);
    janela.insereRecebido(">");
    relogio.advance(FrmTerminal::kIntervaloTela + FrmTerminal::kFolgaTela);
    // ">" is gathered after the click, so once the timer fires it goes in at the new caret, in
    // front of everything.
    QTRY_COMPARE(text1->toPlainText(), QStringLiteral(">ATZ\nOK\nx12"));
}

void TstTerminalWindow::streamShownWithItsReads()
{
    // A quiet line's input shows at once; what follows within the display interval is gathered
    // and goes in with the first read after it, or by the timer when the line falls quiet.
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    VistaTerminal *text1 = janela.texto();
    janela.insereRecebido("a");
    QCOMPARE(text1->toPlainText(), QStringLiteral("a"));
    janela.insereRecebido("b");
    // "b" comes within the display interval of "a" and is held back.
    QCOMPARE(text1->toPlainText(), QStringLiteral("a"));
    relogio.advance(FrmTerminal::kIntervaloTela + FrmTerminal::kFolgaTela / 3);
    QCOMPARE(text1->toPlainText(), QStringLiteral("a")); // the timer is not due yet
    janela.insereRecebido("c");
    // "c" comes after the interval, so it goes in at once and takes the held "b" with it.
    QCOMPARE(text1->toPlainText(), QStringLiteral("abc"));

    // Marks when "d" arrives, right after a display, to time when the timer shows it.
    const qint64 desde = relogio.ms();
    janela.insereRecebido("d");
    QCOMPARE(text1->toPlainText(), QStringLiteral("abc"));
    relogio.advance(FrmTerminal::kIntervaloTela + FrmTerminal::kFolgaTela - 1);
    QCOMPARE(text1->toPlainText(), QStringLiteral("abc"));
    relogio.advance(1);
    QTRY_COMPARE(text1->toPlainText(), QStringLiteral("abcd"));
    QVERIFY(relogio.ms() - desde >= FrmTerminal::kIntervaloTela);
    // Here the timer shows "d" exactly interval plus slack after it came: one millisecond earlier,
    // at 219, the text was unchanged.
    QCOMPARE(relogio.ms() - desde, FrmTerminal::kIntervaloTela + FrmTerminal::kFolgaTela);
}

void TstTerminalWindow::streamRepaintsOnlyTheNewLines()
{
    // A steady stream at the end of a box that shows a screenful: each display scrolls what is
    // drawn and paints the new lines only, not the whole view.
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    janela.resize(600, 400);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    VistaTerminal *text1 = janela.texto();
    Pinturas pinturas;
    // The filter sits on the viewport, where the text is painted.
    text1->viewport()->installEventFilter(&pinturas);
    janela.insereRecebido(cemLinhas());
    // descarrega shows what was gathered without waiting for the display timer.
    janela.descarrega();
    // Waits for the first full paint, so the loop below measures only the paints of the new lines.
    QTRY_VERIFY(!pinturas.pintado.isEmpty());

    const QRect vista = text1->viewport()->rect();
    // Three lots: a line cut mid-word, the rest of that line, then an empty line and an unfinished
    // "fim"; each display must paint less than a third of the view's height.
    for (const QByteArray &lote : {QByteArray("linha 100\r\nlin"), QByteArray("ha 101\r\n"), QByteArray("\r\nfim")}) {
        // Cleared so that only this lot's paints are measured.
        pinturas.pintado = QRegion();
        janela.insereRecebido(lote);
        janela.descarrega();
        QTRY_VERIFY(!pinturas.pintado.isEmpty());
        const QRect pintado = pinturas.pintado.boundingRect();
        QVERIFY2(pintado.height() < vista.height() / 3,
                 qPrintable(QStringLiteral("%1 of %2 rows").arg(pintado.height()).arg(vista.height())));
    }
    QVERIFY(text1->toPlainText().endsWith(QStringLiteral("linha 99\nlinha 100\nlinha 101\n\nfim")));
    // The caret follows the stream to the very end of the text.
    QCOMPARE(text1->posicaoCursor(), text1->linhas().caracteres());
}

void TstTerminalWindow::scrollBarRepaintsAtMostOnceASecondWhileStreaming()
{
    // Each display of a stream moves the bar's numbers at once; the bar itself (and the widgets
    // below it) is repainted at most once a second. A move by the user repaints at once.
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    janela.resize(600, 400);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    VistaTerminal *text1 = janela.texto();
    QScrollBar *barra = text1->verticalScrollBar();
    Pinturas pinturas;
    // The filter sits on the bar itself, so only the bar's own paints are counted.
    barra->installEventFilter(&pinturas);
    janela.insereRecebido(cemLinhas());
    janela.descarrega();
    QTRY_VERIFY(pinturas.vezes > 0);

    pinturas.vezes = 0;
    // Real time, because the bar's once-a-second limit is checked here against QElapsedTimer, not
    // against the virtual clock.
    QElapsedTimer passado;
    passado.start();
    for (int i = 0; i < 5; ++i) {
        janela.insereRecebido("mais " + QByteArray::number(i) + "\r\n");
        janela.descarrega();
        // The bar's value already sits at its maximum right after descarrega, before any event is
        // processed.
        QCOMPARE(barra->value(), barra->maximum());
        QCoreApplication::processEvents();
        // Two passes let the posted updates and the paints they cause both run.
        QCoreApplication::processEvents();
    }
    // The no-paint check only holds if the loop finished well inside the interval; on a slow run a
    // due repaint may have happened.
    if (passado.elapsed() < BarraTerminal::kIntervaloStream - 100)
        QCOMPARE(pinturas.vezes, 0);
    // The held-back repaint does come, and it comes only once.
    QTRY_COMPARE_WITH_TIMEOUT(pinturas.vezes, 1, 3 * BarraTerminal::kIntervaloStream);

    pinturas.vezes = 0;
    // A move made through setValue counts as the user's and repaints at once, not held back.
    barra->setValue(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(pinturas.vezes, 1);
    QVERIFY(text1->toPlainText().endsWith(QStringLiteral("mais 4\n")));
}

void TstTerminalWindow::backlogAsksTheLineToWait()
{
    // More input waiting than kAtrasoMaximo: the window says it is behind, and says it caught
    // up once half of it is shown; every byte still goes in. Closing while behind lets go too.
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    QSignalSpy atraso(&janela, &FrmTerminal::atrasado);
    QByteArray muito;
    // Lines of 78 characters plus CR LF are added until the total first goes past kAtrasoMaximo.
    for (int i = 0; muito.size() <= FrmTerminal::kAtrasoMaximo; ++i)
        muito += ("linha " + QByteArray::number(i)).leftJustified(78, '.') + "\r\n"; // within both bounds
    janela.insereRecebido(muito);
    QCOMPARE(atraso.count(), 1);
    // atrasado(true) is emitted inside insereRecebido itself.
    QCOMPARE(atraso.at(0).at(0).toBool(), true);
    relogio.advance(0); // the lots follow one another once pending events had their turn
    QTRY_COMPARE(atraso.count(), 2);
    QCOMPARE(atraso.at(1).at(0).toBool(), false);
    // By the time it reports caught up, at most half the limit is still waiting.
    QVERIFY(janela.pendentes() <= FrmTerminal::kAtrasoMaximo / 2);
    QTRY_COMPARE(janela.pendentes(), 0);
    // Every byte arrives: each CR LF becomes one character, so the count is the bytes minus the
    // CRs.
    QCOMPARE(janela.texto()->linhas().caracteres(), qint64(muito.size() - muito.count('\r')));

    janela.insereRecebido(muito);
    QCOMPARE(atraso.count(), 3);
    QSignalSpy fechou(&janela, &FrmTerminal::fechado);
    janela.close();
    // Closing while behind emits atrasado(false) before fechado.
    QCOMPARE(atraso.count(), 4);
    QCOMPARE(atraso.at(3).at(0).toBool(), false);
    QCOMPARE(fechou.count(), 1);
}

void TstTerminalWindow::captionFollowsStationFileAtResize()
{
    // The caption is the file name without folder or extension; this path uses backslashes and
    // accented letters.
    QString arquivoAtual = QStringLiteral("C:\\Estações\\Usina Norte.dat");
    VirtualClock relogio;
    QMdiArea mdi;
    // addSubWindow makes the subwindow the window's parent, so it is deleted with the area.
    auto *janela = new FrmTerminal(arquivoAtual, relogio);
    QMdiSubWindow *moldura = mdi.addSubWindow(janela);
    mdi.resize(640, 480);
    janela->insereRecebido("linha 1\r\nlinha 2");
    mdi.show();
    moldura->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    QTRY_COMPARE(janela->windowTitle(), QStringLiteral("Usina Norte"));
    QCOMPARE(moldura->windowTitle(), QStringLiteral("Usina Norte"));

    // Resizing changes the caption because the window reads this variable again at each resize.
    arquivoAtual = QStringLiteral("/home/tec/outra.dat");
    moldura->showNormal();
    moldura->resize(300, 200);
    QTRY_COMPARE(janela->windowTitle(), QStringLiteral("outra"));
    // Resizing never changes the text, and the box fills the window.
    QCOMPARE(janela->texto()->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    // The text box has to cover the whole window.
    QCOMPARE(janela->texto()->geometry(), janela->rect());
}

void TstTerminalWindow::closeSaysItClosed()
{
    const QString arquivo;
    VirtualClock relogio;
    QMdiArea mdi;
    auto *janela = new FrmTerminal(arquivo, relogio);
    // QPointer goes null once the subwindow is deleted.
    QPointer<QMdiSubWindow> moldura = mdi.addSubWindow(janela);
    // Closing should then delete the frame and the window inside it, after fechado.
    moldura->setAttribute(Qt::WA_DeleteOnClose);
    mdi.show();
    moldura->show();
    QSignalSpy fechado(janela, &FrmTerminal::fechado);
    moldura->close();
    // fechado is emitted during close itself.
    QCOMPARE(fechado.size(), 1);
    // The deletion itself waits for the event loop, hence QTRY.
    QTRY_VERIFY(moldura.isNull());
}

void TstTerminalWindow::limpaTextoEmptiesAndFocuses()
{
    const QString arquivo;
    VirtualClock relogio;
    QWidget outro;
    auto *janela = new FrmTerminal(arquivo, relogio, &outro);
    // A second editor in the same window holds focus first, so the check below shows that clearing
    // moves the focus.
    auto *foco = new QPlainTextEdit(&outro);
    foco->move(0, 300);
    outro.resize(400, 400);
    outro.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outro));
    outro.activateWindow();
    foco->setFocus();
    janela->insereRecebido("resposta antiga\r");
    // The read ended in a lone CR; clearing has to drop it, or the "\n" that follows would join it
    // into one CR LF.
    janela->limpaTexto();
    QCOMPARE(janela->texto()->toPlainText(), QString());
    // Clearing also moves focus to the box.
    QTRY_VERIFY(janela->texto()->hasFocus());
    // What arrives afterwards starts a new text; the CR before the clear left nothing pending.
    janela->insereRecebido("\nnova");
    relogio.advance(FrmTerminal::kIntervaloTela + FrmTerminal::kFolgaTela);
    QTRY_COMPARE(janela->texto()->toPlainText(), QStringLiteral("\nnova"));
}

void TstTerminalWindow::oldestLinesDropBeyondLimit()
{
    const QString arquivo;
    VirtualClock relogio;
    FrmTerminal janela(arquivo, relogio);
    const int limite = TextoTerminal::kLinhasMaximas;
    const int extra = 25;
    QByteArray bloco;
    int n = 0;
    // limite + extra lines are sent in reads of at most 2000 lines each.
    while (n < limite + extra) {
        bloco.clear();
        for (int i = 0; i < 2000 && n < limite + extra; ++i, ++n)
            bloco += "linha " + QByteArray::number(n) + "\r\n";
        janela.insereRecebido(bloco);
    }
    janela.descarrega();
    const LinhasTerminal &linhas = janela.texto()->linhas();
    // The empty line opened by the last CR LF counts as one of the limite lines.
    QCOMPARE(linhas.quantas(), limite);
    // The newest lines stay: the last complete line is the last one sent, the first is `extra`
    // lines on plus the empty line the last CR LF opened.
    QCOMPARE(linhas.texto(linhas.ultima() - 1), QStringLiteral("linha %1").arg(limite + extra - 1));
    QCOMPARE(linhas.texto(linhas.primeira()), QStringLiteral("linha %1").arg(extra + 1));
}

QTEST_MAIN(TstTerminalWindow)
#include "tst_terminalwindow.moc"
