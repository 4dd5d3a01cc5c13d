// The console's rules and the terminal's line handling, without any widget.
#include "protocol/console.h"
#include "protocol/terminaltext.h"

#include <QTest>

// Each data slot fills a table whose rows its same-named slot fetches and checks one at a time, by
// column name; nothing here needs a widget or an application object.
class TstConsole : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void grupos_data();
    void grupos();
    void camposPorOperacao_data();
    void camposPorOperacao();
    void comandoSemTeste_data();
    void comandoSemTeste();
    void letraEstacao_data();
    void letraEstacao();
    void fimDeLinha_data();
    void fimDeLinha();
    void linhaLongaQuebrada();
};

void TstConsole::grupos_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("tamanho");
    QTest::newRow("analog inputs") << 0 << QStringLiteral("Entr. Analógicas") << 8;
    QTest::newRow("digital inputs") << 1 << QStringLiteral("Entr. Digitais") << 75;
    QTest::newRow("settings") << 2 << QStringLiteral("Variáveis de Ajuste") << 128;
    QTest::newRow("relays") << 3 << QStringLiteral("Relés de Saída") << 24;
    QTest::newRow("analog outputs") << 4 << QStringLiteral("Saídas Analógicas") << 6;
    // Rows 5 and -1 fall outside the five groups, so the name must come back empty and the size
    // zero.
    QTest::newRow("outside the list") << 5 << QString() << 0;
    QTest::newRow("no choice") << -1 << QString() << 0;
}

void TstConsole::grupos()
{
    QFETCH(int, indice);
    QFETCH(QString, nome);
    QFETCH(int, tamanho);
    // value() returns an empty string for an index outside the list, which is what the two
    // out-of-range rows compare against.
    QCOMPARE(Console::grupos().value(indice), nome);
    QCOMPARE(Console::tamanhoGrupo(indice), tamanho);
    const QStringList lista = Console::posicoes(indice);
    QCOMPARE(lista.size(), tamanho);
    // The guard keeps first() and last() off an empty list and the modulo below off a zero size.
    if (tamanho > 0) {
        QCOMPARE(lista.first(), QStringLiteral("1"));
        QCOMPARE(lista.last(), QString::number(tamanho));
        // Checks one middle entry in every group, one-based: size 8 gives 9 % 8 = 1 and expects
        // "2", size 75 gives index 9 and "10", size 6 gives index 3 and "4".
        QCOMPARE(lista.value(9 % tamanho), QString::number(9 % tamanho + 1));
    }
}

void TstConsole::camposPorOperacao_data()
{
    QTest::addColumn<int>("operacao");
    QTest::addColumn<QString>("nome");
    // The three flags are in the same order as the members of Console::Campos built from them
    // below.
    QTest::addColumn<bool>("z");
    QTest::addColumn<bool>("t");
    QTest::addColumn<bool>("w");
    QTest::newRow("read hides W") << 0 << QStringLiteral("Leitura") << true << true << false;
    QTest::newRow("write shows all") << 1 << QStringLiteral("Escrita") << true << true << true;
    QTest::newRow("help: operation alone") << 2 << QStringLiteral("Ajuda") << false << false << false;
    QTest::newRow("block transfer: operation alone")
        << 3 << QStringLiteral("Transf. de bloco") << false << false << false;
}

void TstConsole::camposPorOperacao()
{
    QFETCH(int, operacao);
    QFETCH(QString, nome);
    QFETCH(bool, z);
    QFETCH(bool, t);
    QFETCH(bool, w);
    QCOMPARE(Console::operacoes().value(operacao), nome);
    // The extra parentheses keep the braced initializer's commas from being read as extra QCOMPARE
    // arguments.
    QCOMPARE(Console::camposVisiveis(operacao), (Console::Campos{z, t, w}));
}

void TstConsole::comandoSemTeste_data()
{
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QString>("comando");
    QTest::newRow("initial") << QStringList{"0", "2", "1", "0"} << QStringLiteral("0,2,1,0");
    // T is 200, beyond the largest group's 128 positions, and still passes through unchanged.
    QTest::newRow("T beyond the group") << QStringList{"0", "0", "200", "0"} << QStringLiteral("0,0,200,0");
    // Fields are joined with commas as given, so a field holding a comma adds its own commas to
    // the command.
    QTest::newRow("any text, commas included") << QStringList{"1", "2", "x y", "1,5"} << QStringLiteral("1,2,x y,1,5");
    QTest::newRow("empty fields") << QStringList{"2", "3", "", ""} << QStringLiteral("2,3,,");
}

void TstConsole::comandoSemTeste()
{
    QFETCH(QStringList, campos);
    QFETCH(QString, comando);
    QCOMPARE(Console::comando(campos[0], campos[1], campos[2], campos[3]), comando);
    // The panel caption is " T: " followed by the field's text unchanged.
    QCOMPARE(Console::legendaPainel(QLatin1Char('T'), campos[2]), QStringLiteral(" T: ") + campos[2]);
}

void TstConsole::letraEstacao_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("letra");
    QTest::newRow("first") << QStringLiteral("Estação B") << QStringLiteral("B");
    QTest::newRow("entry of the list") << QStringLiteral("Estação D") << QStringLiteral("D");
    QTest::newRow("typed entry") << QStringLiteral("Estação Q") << QStringLiteral("Q");
    QTest::newRow("last") << QStringLiteral("Estação Z") << QStringLiteral("Z");
    // Only the single character at index 8, just after the eight characters of "Estação ", is
    // taken, so "QX" gives "Q".
    QTest::newRow("typed, longer") << QStringLiteral("Estação QX") << QStringLiteral("Q");
    // "Estação" has seven characters, so there is no index 8 and the letter is empty.
    QTest::newRow("shorter than nine") << QStringLiteral("Estação") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TstConsole::letraEstacao()
{
    QFETCH(QString, texto);
    QFETCH(QString, letra);
    QCOMPARE(Console::letraEstacao(texto), letra);
}

void TstConsole::fimDeLinha_data()
{
    // Reads as they come off the port, and what the terminal shows after all of them.
    QTest::addColumn<QList<QByteArray>>("leituras");
    QTest::addColumn<QString>("texto");
    QTest::newRow("CR LF in one read") << QList<QByteArray>{"OK\r\nFIM\r\n"} << QStringLiteral("OK\nFIM\n");
    // The LF that opens the second read is taken as the end of the CR that closed the first, so
    // the converter keeps state between calls.
    QTest::newRow("CR LF split across reads") << QList<QByteArray>{"OK\r", "\nFIM"} << QStringLiteral("OK\nFIM");
    QTest::newRow("lone CR and lone LF") << QList<QByteArray>{"a\rb\nc"} << QStringLiteral("a\nb\nc");
    QTest::newRow("LF CR is two line ends") << QList<QByteArray>{"a\n\rb"} << QStringLiteral("a\n\nb");
    // The first CR ends a line by itself, and the second pairs with the LF in the next read: two
    // line ends in all.
    QTest::newRow("CR CR LF") << QList<QByteArray>{"a\r\r", "\nb"} << QStringLiteral("a\n\nb");
    // Bytes E7 and E3 decode as ç and ã in code page 1252, and the control byte 05 is kept rather
    // than dropped.
    QTest::newRow("code page 1252 and controls")
        << QList<QByteArray>{QByteArray("\xE7\xE3o\x05", 4)} << QStringLiteral("ção\x05");
    QTest::newRow("empty read") << QList<QByteArray>{"", "x"} << QStringLiteral("x");
}

void TstConsole::fimDeLinha()
{
    QFETCH(QList<QByteArray>, leituras);
    QFETCH(QString, texto);
    // One converter serves all reads in a row, because a CR at the end of one read must pair with
    // an LF at the start of the next.
    TextoTerminal conversor;
    QString saida;
    for (const QByteArray &leitura : leituras)
        saida += conversor.converte(leitura, 0);
    QCOMPARE(saida, texto);
}

void TstConsole::linhaLongaQuebrada()
{
    // A line that never ends is broken at the limit, counting what the caret's line holds.
    TextoTerminal conversor;
    const int n = TextoTerminal::kLinhaMaxima;
    // The first call starts on an empty line and gives n - 10 x's; the second is told the caret's
    // line already holds n - 10 characters, so ten y's reach the limit n, a break follows, and ten
    // y's start the next line.
    QString saida = conversor.converte(QByteArray(n - 10, 'x'), 0);
    saida += conversor.converte(QByteArray(20, 'y'), n - 10);
    const QStringList linhas = saida.split(QLatin1Char('\n'));
    QCOMPARE(linhas.size(), 2);
    QCOMPARE(linhas[0].size(), n);
    QCOMPARE(linhas[1], QString(10, QLatin1Char('y')));
    // A line that ends right at the limit gets no extra break.
    conversor.reinicia();
    QCOMPARE(conversor.converte(QByteArray(n, 'z') + "\r\n", 0).count(QLatin1Char('\n')), 1);
}

QTEST_APPLESS_MAIN(TstConsole)
#include "tst_console.moc"
