// The station record line: built from the boxes, read back into them.

#include "store/registroestacao.h"
#include "store/linestore.h"

#include <QTest>

class TstRegistroEstacao : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void monta_data();
    void monta();
    void le_data();
    void le();
    void sentinela();
    void letra_data();
    void letra();
};

// The line holds, in this order and separated by commas: the index, the quoted ident, the quoted
// phone, the view number and the quoted AT command. Numbers are written in the Str form, so 3 is
// written " 3" and -1 (nothing selected) is written "-1".
void TstRegistroEstacao::monta_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<int>("tela");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("station D in the terminal view") << 3 << 0 << QStringLiteral(R"( 3,"0042","5551234", 0,"ATDT")");
    QTest::newRow("station B is 0 with its sign place") << 0 << 1 << QStringLiteral(R"( 0,"0042","5551234", 1,"ATDT")");
    QTest::newRow("no selection is -1") << -1 << 2 << QStringLiteral(R"(-1,"0042","5551234", 2,"ATDT")");
}

// Builds the line and reads it back, then builds it again from the result, so building and reading
// must agree field by field.
void TstRegistroEstacao::monta()
{
    QFETCH(int, indice);
    QFETCH(int, tela);
    QFETCH(QString, esperado);
    RegistroEstacao r;
    r.indice = indice;
    r.ident = QStringLiteral("0042");
    r.fone = QStringLiteral("5551234");
    r.tela = tela;
    r.cmdAT = QStringLiteral("ATDT");
    QCOMPARE(montaRegistro(r), esperado);
    const RegistroEstacao volta = leRegistro(esperado);
    QCOMPARE(volta.indice, indice);
    QCOMPARE(volta.tela, tela);
    QCOMPARE(montaRegistro(volta), esperado);
}

// Reading accepts lines that montaRegistro does not write. Numbers may lack the leading blank and
// are rounded, so 2.6 gives 3 and 0.4 gives 0. A field with no number reads 0. A text ends at its
// second quote, and anything after that up to the next comma is dropped, so "ab"c" reads as ab.
// Fields past the end of the line come back empty or 0.
void TstRegistroEstacao::le_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("fone");
    QTest::addColumn<int>("tela");
    QTest::addColumn<QString>("cmdAT");
    auto s = [](const char *t) { return QString::fromUtf8(t); };
    QTest::newRow("written without blanks") << s(R"(5,"1","2",1,"ATDP")") << 5 << s("1") << s("2") << 1 << s("ATDP");
    QTest::newRow("numbers rounded to the nearest")
        << s(R"( 2.6,"1","2", 0.4,"ATDT")") << 3 << s("1") << s("2") << 0 << s("ATDT");
    QTest::newRow("a field with no number reads 0")
        << s(R"(abc,"1","2",x,"ATDT")") << 0 << s("1") << s("2") << 0 << s("ATDT");
    QTest::newRow("a quote inside a text ends it")
        << s(R"( 1,"ab"c","9", 0,"ATDT")") << 1 << s("ab") << s("9") << 0 << s("ATDT");
    QTest::newRow("missing fields are empty") << s(" 4") << 4 << QString() << QString() << 0 << QString();
}

void TstRegistroEstacao::le()
{
    QFETCH(QString, linha);
    const RegistroEstacao r = leRegistro(linha);
    QTEST(r.indice, "indice");
    QTEST(r.ident, "ident");
    QTEST(r.fone, "fone");
    QTEST(r.tela, "tela");
    QTEST(r.cmdAT, "cmdAT");
}

// Both kNeRef by itself and kNePos followed by more text count as sentinels; an ordinary record
// and an empty line do not.
void TstRegistroEstacao::sentinela()
{
    QVERIFY(ehSentinela(kNeRef));
    QVERIFY(ehSentinela(kNePos + QStringLiteral(" 2")));
    QVERIFY(!ehSentinela(QStringLiteral(R"( 0,"0001","", 0,"ATDT")")));
    QVERIFY(!ehSentinela(QString()));
}

// Index 0 maps to B and index 24 maps to Z, one letter per index. Any index outside 0..24,
// including -1 for no selection, gives an empty string.
void TstRegistroEstacao::letra_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("letra");
    QTest::newRow("first entry") << 0 << QStringLiteral("B");
    QTest::newRow("last entry") << 24 << QStringLiteral("Z");
    QTest::newRow("no entry selected") << -1 << QString();
    QTest::newRow("past the list") << 25 << QString();
}

void TstRegistroEstacao::letra()
{
    QFETCH(int, indice);
    QTEST(letraIndice(indice), "letra");
}

QTEST_GUILESS_MAIN(TstRegistroEstacao)
#include "tst_registroestacao.moc"
