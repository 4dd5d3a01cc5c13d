// The terminal's text box driven offscreen: wrapping of long lines, selection and copy by mouse
// and keys, the caret at the line bound, and the text a screen reader gets.
#include "protocol/terminaltext.h"
#include "protocol/ui/vistaterminal.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

class TstTerminalView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longLineWrapsWithTheCaretInView();
    void selectionAndCopy_data();
    void selectionAndCopy();
    void boundKeepsCaretAtTheEndInView();
    void accessibleText();
};

namespace {
bool naTela(const VistaTerminal &vista, PosTerminal pos)
{
    const QRect r = vista.retanguloCursor(pos);
    return vista.viewport()->rect().contains(r.topLeft()) && vista.viewport()->rect().contains(r.bottomLeft());
}
} // namespace

void TstTerminalView::longLineWrapsWithTheCaretInView()
{
    VistaTerminal vista;
    vista.resize(300, 200);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    const int cols = vista.colunas();
    QVERIFY(cols > 10);
    // A line of 20 screens' worth of rows, received in pieces, then a short one.
    QByteArray longa;
    for (int i = 0; longa.size() < 20 * vista.linhasNaTela() * cols; ++i)
        longa += QByteArray::number(i % 10);
    for (qsizetype i = 0; i < longa.size(); i += 77)
        vista.insereRecebido(QByteArrayView(longa).sliced(i, std::min<qsizetype>(77, longa.size() - i)));
    QVERIFY(naTela(vista, vista.linhas().cursor()));
    QCOMPARE(vista.toPlainText(), QString::fromLatin1(longa));
    // Rows break every `cols` characters: a cell's position maps back to its character.
    const qint64 linha = vista.linhas().ultima();
    const int ultimaColuna = int(longa.size());
    for (const int coluna : {ultimaColuna - 1, ultimaColuna - cols, ultimaColuna - cols - 1, ultimaColuna - 2 * cols}) {
        const PosTerminal pos{linha, coluna};
        QVERIFY(naTela(vista, pos));
        QCOMPARE(vista.posicaoEm(vista.retanguloCursor(pos).topLeft() + QPoint(1, 1)), pos);
    }
    // The start of the line is far above the view, the end of the text at its bottom.
    QVERIFY(!naTela(vista, {linha, 0}));
    vista.insereRecebido("\nfim");
    QVERIFY(naTela(vista, vista.linhas().fim()));
    QCOMPARE(vista.verticalScrollBar()->value(), vista.verticalScrollBar()->maximum());
    // Back to the start with Ctrl+Home: the first row shows the line's first characters.
    vista.setFocus();
    QTest::keyClick(&vista, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(vista.posicaoCursor(), qint64(0));
    QVERIFY(naTela(vista, {linha, 0}));
    QCOMPARE(vista.posicaoEm(QPoint(vista.retanguloCursor({linha, 0}).x() + 1, 5)), (PosTerminal{linha, 0}));
    // A narrower box wraps the same text into more rows, the text unchanged.
    vista.resize(200, 200);
    QTRY_VERIFY(vista.colunas() < cols);
    QCOMPARE(vista.toPlainText(), QString::fromLatin1(longa) + QStringLiteral("\nfim"));
}

void TstTerminalView::selectionAndCopy_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<QString>("copiado");
    // Text: "alfa beta\ngama\ndelta épsilon"
    QTest::newRow("mouse drag over lines") << QStringLiteral("arrasto") << QStringLiteral("fa beta\ngama\ndel");
    QTest::newRow("shift and arrows, backwards over a line end")
        << QStringLiteral("teclas") << QStringLiteral("gama\ndelta");
    QTest::newRow("double click takes a word") << QStringLiteral("duplo") << QStringLiteral("épsilon");
    QTest::newRow("select all") << QStringLiteral("tudo") << QStringLiteral("alfa beta\ngama\ndelta épsilon");
    QTest::newRow("shift click extends from the caret") << QStringLiteral("shift") << QStringLiteral("beta\nga");
}

void TstTerminalView::selectionAndCopy()
{
    QFETCH(QString, como);
    QFETCH(QString, copiado);
    VistaTerminal vista;
    vista.resize(400, 200);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    vista.setFocus();
    vista.insereRecebido("alfa beta\ngama\ndelta \xE9psilon");
    QApplication::clipboard()->clear();
    const auto ponto = [&](qint64 linha, int coluna) {
        return vista.retanguloCursor({vista.linhas().primeira() + linha, coluna}).center();
    };
    if (como == QLatin1String("arrasto")) {
        QTest::mousePress(vista.viewport(), Qt::LeftButton, {}, ponto(0, 2));
        QTest::mouseMove(vista.viewport(), ponto(1, 2));
        QTest::mouseMove(vista.viewport(), ponto(2, 3));
        QTest::mouseRelease(vista.viewport(), Qt::LeftButton, {}, ponto(2, 3));
    } else if (como == QLatin1String("teclas")) {
        QTest::mouseClick(vista.viewport(), Qt::LeftButton, {}, ponto(2, 5));
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(&vista, Qt::Key_Left, Qt::ShiftModifier);
    } else if (como == QLatin1String("duplo")) {
        QTest::mouseDClick(vista.viewport(), Qt::LeftButton, {}, ponto(2, 9));
    } else if (como == QLatin1String("tudo")) {
        QTest::keyClick(&vista, Qt::Key_A, Qt::ControlModifier);
    } else {
        QTest::mouseClick(vista.viewport(), Qt::LeftButton, {}, ponto(0, 5));
        QTest::mouseClick(vista.viewport(), Qt::LeftButton, Qt::ShiftModifier, ponto(1, 2));
    }
    QCOMPARE(vista.textoSelecionado(), copiado);
    QTest::keyClick(&vista, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copiado);
    // Received text goes behind the selection and ends it; the text selected stays.
    vista.insereRecebido("+");
    QVERIFY(!vista.linhas().temSelecao());
    QVERIFY(vista.toPlainText().contains(copiado + QLatin1Char('+')));
}

void TstTerminalView::boundKeepsCaretAtTheEndInView()
{
    VistaTerminal vista;
    vista.resize(400, 300);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QByteArray bloco;
    for (int n = 0; n < TextoTerminal::kLinhasMaximas; ++n)
        bloco += "linha " + QByteArray::number(n) + '\n';
    vista.insereRecebido(bloco);
    const int topo = vista.verticalScrollBar()->value();
    // Every line from here on drops the oldest: the caret and the view stay at the end.
    for (int n = 0; n < 50; ++n)
        vista.insereRecebido("nova " + QByteArray::number(n) + '\n');
    QCOMPARE(vista.linhas().quantas(), TextoTerminal::kLinhasMaximas);
    QCOMPARE(vista.linhas().texto(vista.linhas().primeira()), QStringLiteral("linha 51"));
    QCOMPARE(vista.linhas().cursor(), vista.linhas().fim());
    QVERIFY(naTela(vista, vista.linhas().fim()));
    QCOMPARE(vista.verticalScrollBar()->value(), topo);
    QCOMPARE(vista.verticalScrollBar()->value(), vista.verticalScrollBar()->maximum());
    // A line received at a caret in the middle: the oldest line goes, the caret stays with the
    // text it was in and in view.
    const qint64 linha = vista.linhas().primeira() + 40000;
    const QString antes = vista.linhas().texto(linha);
    vista.selecionaDeslocamentos(vista.linhas().deslocamento({linha, 0}), vista.linhas().deslocamento({linha, 0}));
    vista.insereRecebido("> \n");
    QCOMPARE(vista.linhas().quantas(), TextoTerminal::kLinhasMaximas);
    QCOMPARE(vista.linhas().texto(vista.linhas().primeira()), QStringLiteral("linha 52"));
    QCOMPARE(vista.linhas().texto(linha), QStringLiteral("> "));
    QCOMPARE(vista.linhas().cursor(), (PosTerminal{linha + 1, 0}));
    QCOMPARE(vista.linhas().texto(linha + 1), antes);
    QVERIFY(naTela(vista, vista.linhas().cursor()));
}

void TstTerminalView::accessibleText()
{
    VistaTerminal vista;
    vista.resize(400, 200);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    vista.insereRecebido("primeira linha\nsegunda\n\ntr\xEAs");
    QAccessibleInterface *acesso = QAccessible::queryAccessibleInterface(&vista);
    QVERIFY(acesso);
    QCOMPARE(acesso->role(), QAccessible::EditableText);
    QVERIFY(acesso->state().multiLine);
    QAccessibleTextInterface *texto = acesso->textInterface();
    QVERIFY(texto);
    const QString todo = vista.toPlainText();
    QCOMPARE(todo, QStringLiteral("primeira linha\nsegunda\n\ntrês"));
    QCOMPARE(texto->characterCount(), int(todo.size()));
    QCOMPARE(texto->text(0, texto->characterCount()), todo);
    QCOMPARE(texto->text(9, 18), todo.mid(9, 9));
    QCOMPARE(texto->cursorPosition(), int(todo.size()));

    int inicio = 0;
    int fim = 0;
    QCOMPARE(texto->textAtOffset(17, QAccessible::LineBoundary, &inicio, &fim), QStringLiteral("segunda"));
    QCOMPARE(inicio, 15);
    QCOMPARE(fim, 22);
    QCOMPARE(texto->textAtOffset(3, QAccessible::WordBoundary, &inicio, &fim), QStringLiteral("primeira"));
    QCOMPARE(texto->textAfterOffset(3, QAccessible::LineBoundary, &inicio, &fim), QStringLiteral("segunda"));
    QCOMPARE(texto->textBeforeOffset(25, QAccessible::LineBoundary, &inicio, &fim), QString());
    QCOMPARE(inicio, 23); // the empty line before "três"
    QCOMPARE(texto->textAtOffset(26, QAccessible::CharBoundary, &inicio, &fim), QStringLiteral("ê"));

    // A reader's selection is the box's, and the other way round.
    texto->setSelection(0, 9, 14);
    QCOMPARE(vista.textoSelecionado(), QStringLiteral("linha"));
    vista.selecionaDeslocamentos(15, 22);
    QCOMPARE(texto->selectionCount(), 1);
    texto->selection(0, &inicio, &fim);
    QCOMPARE(inicio, 15);
    QCOMPARE(fim, 22);
    // Each character has its place on screen, and that place gives the character back.
    const QRect caixa = texto->characterRect(16);
    QVERIFY(caixa.isValid());
    QCOMPARE(texto->offsetAtPoint(caixa.topLeft() + QPoint(1, caixa.height() / 2)), 16);
}

QTEST_MAIN(TstTerminalView)
#include "tst_terminalview.moc"
