// The terminal's lines without any widget: insertion rules, editing, the two bounds, offsets,
// and line ends that arrive split across reads.
#include "protocol/terminaltext.h"

#include <QTest>

// Exercises LinhasTerminal and TextoTerminal directly, as plain objects, without an application
// object.
class TstTerminalLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receivedGoesBehindSelection_data();
    void receivedGoesBehindSelection();
    void typingReplacesSelection_data();
    void typingReplacesSelection();
    void boundsDropOldestLines_data();
    void boundsDropOldestLines();
    void offsetsAndPositionsAgree();
    void everySplitOfAStreamGivesTheSameText();
};

namespace {
// A text with the caret (and anchor) given as offsets.
LinhasTerminal com(const QByteArray &texto, qint64 ancora, qint64 posicao)
{
    LinhasTerminal linhas;
    linhas.defineTexto(texto);
    // A plain move sets both anchor and caret. The extending move then makes `posicao` the caret,
    // so an `ancora` past `posicao` gives a backwards selection.
    linhas.move(linhas.posicao(ancora));
    linhas.move(linhas.posicao(posicao), true);
    return linhas;
}
} // namespace

void TstTerminalLines::receivedGoesBehindSelection_data()
{
    QTest::addColumn<QByteArray>("inicial");
    QTest::addColumn<int>("ancora");
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QByteArray>("recebido");
    QTest::addColumn<QString>("final");
    QTest::addColumn<int>("caret");
    // `caret` is the expected character offset after the insert. For example, in "abcdef\nz" with
    // the caret at 3, "1\n2\n3" adds 5 characters, so the caret ends at 8, before "def".
    QTest::newRow("empty text") << QByteArray() << 0 << 0 << QByteArray("ab\ncd") << QStringLiteral("ab\ncd") << 5;
    QTest::newRow("lines into the middle of a line: its tail follows the last")
        << QByteArray("abcdef\nz") << 3 << 3 << QByteArray("1\n2\n3") << QStringLiteral("abc1\n2\n3def\nz") << 8;
    QTest::newRow("selection over two lines stays, input behind its end")
        << QByteArray("ab\ncd\nef") << 1 << 4 << QByteArray("X\nY") << QStringLiteral("ab\ncX\nYd\nef") << 7;
    // Anchor 4 and caret 1: the insert still goes at 4, the end of the selection, not at the
    // caret.
    QTest::newRow("backwards selection") << QByteArray("ab\ncd") << 4 << 1 << QByteArray("!")
                                         << QStringLiteral("ab\nc!d") << 5;
    QTest::newRow("lone line end at the caret")
        << QByteArray("abc") << 1 << 1 << QByteArray("\n") << QStringLiteral("a\nbc") << 2;
    // Each of the four bytes becomes one character, so the caret ends at 4.
    QTest::newRow("code page 1252") << QByteArray() << 0 << 0 << QByteArray("\x80 \xE7\x81")
                                    << QStringLiteral("€ ç\u0081") << 4;
}

void TstTerminalLines::receivedGoesBehindSelection()
{
    QFETCH(QByteArray, inicial);
    QFETCH(int, ancora);
    QFETCH(int, posicao);
    QFETCH(QByteArray, recebido);
    QFETCH(QString, final);
    QFETCH(int, caret);
    LinhasTerminal linhas = com(inicial, ancora, posicao);
    linhas.insereRecebido(recebido);
    QCOMPARE(linhas.texto(), final);
    QCOMPARE(linhas.deslocamento(linhas.cursor()), qint64(caret));
    QVERIFY(!linhas.temSelecao());
    QCOMPARE(linhas.caracteres(), qint64(final.size()));
    // `bytes()` leaves out line ends. For example, "ab\ncd" has 5 characters and 4 bytes.
    QCOMPARE(qint64(linhas.bytes()), qint64(final.size() - final.count(QLatin1Char('\n'))));
}

void TstTerminalLines::typingReplacesSelection_data()
{
    QTest::addColumn<QByteArray>("inicial");
    QTest::addColumn<int>("ancora");
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QString>("acao"); // text to type, or "<bs>" / "<del>"
    QTest::addColumn<QString>("final");
    QTest::addColumn<int>("caret");
    // The selection 2..9 covers "c\ndef\ng". Typing X replaces it, giving "abXhi" with the caret
    // at 3.
    QTest::newRow("typed over a selection across lines")
        << QByteArray("abc\ndef\nghi") << 2 << 9 << QStringLiteral("X") << QStringLiteral("abXhi") << 3;
    QTest::newRow("Enter splits the line")
        << QByteArray("abcd") << 2 << 2 << QStringLiteral("\n") << QStringLiteral("ab\ncd") << 3;
    QTest::newRow("backspace at a line start joins lines")
        << QByteArray("ab\ncd") << 3 << 3 << QStringLiteral("<bs>") << QStringLiteral("abcd") << 2;
    QTest::newRow("backspace at the start does nothing")
        << QByteArray("ab") << 0 << 0 << QStringLiteral("<bs>") << QStringLiteral("ab") << 0;
    QTest::newRow("delete at a line end joins lines")
        << QByteArray("ab\ncd") << 2 << 2 << QStringLiteral("<del>") << QStringLiteral("abcd") << 2;
    QTest::newRow("delete at the end does nothing")
        << QByteArray("ab\n") << 3 << 3 << QStringLiteral("<del>") << QStringLiteral("ab\n") << 3;
    // A backwards selection from 7 to 1 covers "b\ncd\ne". Delete removes it, leaving "af" with
    // the caret at 1.
    QTest::newRow("delete takes a selection over lines")
        << QByteArray("ab\ncd\nef") << 7 << 1 << QStringLiteral("<del>") << QStringLiteral("af") << 1;
}

void TstTerminalLines::typingReplacesSelection()
{
    QFETCH(QByteArray, inicial);
    QFETCH(int, ancora);
    QFETCH(int, posicao);
    QFETCH(QString, acao);
    QFETCH(QString, final);
    QFETCH(int, caret);
    LinhasTerminal linhas = com(inicial, ancora, posicao);
    // `apaga(true)` is backspace and `apaga(false)` is delete. Anything else is typed as Latin-1
    // bytes.
    if (acao == QLatin1String("<bs>") || acao == QLatin1String("<del>"))
        linhas.apaga(acao == QLatin1String("<bs>"));
    else
        linhas.digita(acao.toLatin1());
    QCOMPARE(linhas.texto(), final);
    QCOMPARE(linhas.deslocamento(linhas.cursor()), qint64(caret));
    QVERIFY(!linhas.temSelecao());
    QCOMPARE(qint64(linhas.bytes()), qint64(final.size() - final.count(QLatin1Char('\n'))));
}

void TstTerminalLines::boundsDropOldestLines_data()
{
    QTest::addColumn<int>("maxLinhas");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("final");
    // Ten lines "0" .. "9" of 8 characters each, received behind a caret on line 7.
    QTest::newRow("line bound") << 4 << 1000 << QStringLiteral("linha--6\nlinha--7\nlinha--8\nlinha--9");
    QTest::newRow("byte bound") << 1000 << 20 << QStringLiteral("linha--8\nlinha--9");
    // A bound smaller than one line still leaves the newest line.
    QTest::newRow("byte bound never drops the last line") << 1000 << 3 << QStringLiteral("linha--9");
}

void TstTerminalLines::boundsDropOldestLines()
{
    QFETCH(int, maxLinhas);
    QFETCH(int, maxBytes);
    QFETCH(QString, final);
    LinhasTerminal linhas(maxLinhas, maxBytes);
    // A selection on an old line, then a stream behind the caret at the end.
    linhas.insereRecebido("velha 1\nvelha 2\n");
    // Column 2 of the first line, kept to check a move onto a line the bounds will drop.
    const PosTerminal velha{linhas.primeira(), 2};
    for (int i = 0; i < 10; ++i)
        linhas.insereRecebido("linha--" + QByteArray::number(i) + (i < 9 ? "\n" : ""));
    QCOMPARE(linhas.texto(), final);
    QVERIFY(linhas.quantas() <= maxLinhas);
    QVERIFY(linhas.bytes() <= maxBytes || linhas.quantas() == 1);
    // The caret stays behind the newest text; line numbers go on from where they were.
    QCOMPARE(linhas.cursor(), linhas.fim());
    QCOMPARE(linhas.ultima(), qint64(11));
    // Numbers are not reused after drops. With four lines kept, the first is 12 - 4 = 8.
    QCOMPARE(linhas.primeira(), qint64(12 - linhas.quantas()));
    // A caret placed on a line that went is at the start of what is left.
    linhas.move(velha);
    QCOMPARE(linhas.cursor(), linhas.inicio());
    // An old line number reads as nothing, and more text keeps the bounds.
    QVERIFY(linhas.linha(velha.linha).isEmpty());
    linhas.move(linhas.fim());
    // Moving to the end first makes "\nfim" go after "linha--9" and become the new last line.
    linhas.insereRecebido("\nfim");
    QCOMPARE(linhas.texto(linhas.ultima()), QStringLiteral("fim"));
    QVERIFY(linhas.quantas() <= maxLinhas);
}

void TstTerminalLines::offsetsAndPositionsAgree()
{
    LinhasTerminal linhas;
    linhas.defineTexto("ab\n\ncde\n");
    const QString texto = linhas.texto();
    QCOMPARE(texto, QStringLiteral("ab\n\ncde\n"));
    // Offsets run from 0 to the size inclusive, so the end position is covered as well. The inner
    // loop checks the text between every pair of positions against the matching substring.
    for (qint64 i = 0; i <= texto.size(); ++i) {
        const PosTerminal pos = linhas.posicao(i);
        QCOMPARE(linhas.deslocamento(pos), i);
        for (qint64 j = i; j <= texto.size(); ++j)
            QCOMPARE(linhas.texto(pos, linhas.posicao(j)), texto.mid(i, j - i));
    }
    // Beyond the end and before the start are clamped.
    QCOMPARE(linhas.posicao(1000), linhas.fim());
    QCOMPARE(linhas.posicao(-5), linhas.inicio());
    linhas.selecionaTudo();
    QCOMPARE(linhas.textoSelecionado(), texto);
}

void TstTerminalLines::everySplitOfAStreamGivesTheSameText()
{
    // Line ends of every kind and a line longer than the break, cut at every point into two
    // reads and at every point into reads of three bytes, give the text of the whole stream.
    const int n = TextoTerminal::kLinhaMaxima;
    // The stream mixes CR LF, a lone CR, a lone LF, LF CR, a line of n + 3 characters, CR CR LF, a
    // non-ASCII byte and a final CR.
    const QByteArray fluxo = "a\r\nb\rc\nd\n\r" + QByteArray(n + 3, 'x') + "\r\r\ne\xE7\r";
    TextoTerminal inteiro;
    const QString esperado = inteiro.converte(fluxo, 0);
    // "d\n\r" gives two line ends, so "d" is followed by an empty line before the x's.
    QCOMPARE(esperado.left(10), QStringLiteral("a\nb\nc\nd\n\nx"));
    QCOMPARE(esperado.section(QLatin1Char('\n'), 5, 5).size(), n);
    const auto recebe = [](const QList<QByteArrayView> &leituras) {
        TextoTerminal conversor;
        LinhasTerminal linhas;
        for (const QByteArrayView leitura : leituras)
            linhas.insereRecebido(conversor.converteBytes(leitura, linhas.cursor().coluna));
        return linhas.texto();
    };
    // `corte` runs to the full size, so an empty first read and an empty last read are both tried.
    for (qsizetype corte = 0; corte <= fluxo.size(); ++corte) {
        const QByteArrayView v(fluxo);
        QCOMPARE(recebe({v.first(corte), v.sliced(corte)}), esperado);
    }
    QList<QByteArrayView> pedacos;
    for (qsizetype i = 0; i < fluxo.size(); i += 3)
        pedacos.append(QByteArrayView(fluxo).sliced(i, std::min<qsizetype>(3, fluxo.size() - i)));
    QCOMPARE(recebe(pedacos), esperado);
}

QTEST_APPLESS_MAIN(TstTerminalLines)
#include "tst_terminallines.moc"
