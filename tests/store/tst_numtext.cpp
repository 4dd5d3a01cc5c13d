// Reading the number a text starts with, rounding it, and the signed Str form.

#include "store/numtext.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <limits>

class TstNumText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numeroInicial_data();
    void numeroInicial();
    void pontoEmQualquerIdioma();
    void arredonda_data();
    void arredonda();
    void inteiroInicial_data();
    void inteiroInicial();
    void strNum_data();
    void strNum();
};

void TstNumText::numeroInicial_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("valor");

    QTest::newRow("Str form") << " 3" << 3.0;
    QTest::newRow("negative") << "-12" << -12.0;
    QTest::newRow("blanks inside the number") << " 1 2. 5" << 12.5;
    QTest::newRow("blank after the sign") << "- 3" << -3.0;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("stops at a letter") << "12abc" << 12.0;
    QTest::newRow("stops at a second point") << "1.5.3" << 1.5;
    QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
    QTest::newRow("leading point") << ".25" << 0.25;
    QTest::newRow("exponent") << "1E3" << 1000.0;
    QTest::newRow("negative exponent") << "25e-1x" << 2.5;
    QTest::newRow("E without digits") << "7E" << 7.0;
    QTest::newRow("tab and line feed skipped") << "\t4\n2" << 42.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("two signs") << "--3" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
}

void TstNumText::numeroInicial()
{
    QFETCH(QString, texto);
    QFETCH(double, valor);
    QCOMPARE(::numeroInicial(texto), valor);
}

// Switches both Qt's default locale and the C library's numeric locale to Brazilian Portuguese,
// which writes numbers with a decimal comma, and checks that the point still is the decimal point
// and the comma still ends the number. It also checks that -1.5e999 saturates to -32768 and that
// 1.5e-999 reads as 0.
void TstNumText::pontoEmQualquerIdioma()
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const char *c = std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");
    QCOMPARE(::numeroInicial("2.5"), 2.5);
    QCOMPARE(::numeroInicial("2,5"), 2.0);
    QCOMPARE(::inteiroInicial("-1.5e999"), qint16(-32768));
    QCOMPARE(::numeroInicial("1.5e-999"), 0.0);
    // The numeric locale is set back to "C" only when the Portuguese locale was installed; when
    // the system lacks it, setlocale returned null and the C locale was never changed.
    if (c)
        std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(antes);
}

void TstNumText::arredonda_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<qint32>("inteiro");

    // Exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 1.4999 and
    // -1.5001 round to the nearer integer.
    QTest::newRow("half down to even") << 2.5 << 2;
    QTest::newRow("half up to even") << 3.5 << 4;
    QTest::newRow("negative half") << -2.5 << -2;
    QTest::newRow("zero half") << 0.5 << 0;
    QTest::newRow("below half") << 1.4999 << 1;
    QTest::newRow("above half") << -1.5001 << -2;
    // Values beyond the qint32 range clamp to its ends instead of wrapping, and NaN gives 0.
    QTest::newRow("too large saturates") << 1e30 << std::numeric_limits<qint32>::max();
    QTest::newRow("too small saturates") << -1e30 << std::numeric_limits<qint32>::min();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TstNumText::arredonda()
{
    QFETCH(double, valor);
    QFETCH(qint32, inteiro);
    QCOMPARE(::arredonda(valor), inteiro);
}

// Reads the leading number and rounds it half-to-even, as arredonda does, into a 16-bit value
// clamped to -32768..32767: "40000" gives 32767 and "1e999" gives 32767 as well.
void TstNumText::inteiroInicial_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qint16>("inteiro");

    QTest::newRow("Str form") << " 24" << qint16(24);
    QTest::newRow("half to even") << "2.5" << qint16(2);
    QTest::newRow("above 16 bits") << "40000" << qint16(32767);
    QTest::newRow("below 16 bits") << "-40000" << qint16(-32768);
    QTest::newRow("huge exponent") << "1e999" << qint16(32767);
    QTest::newRow("no number") << "x1" << qint16(0);
}

void TstNumText::inteiroInicial()
{
    QFETCH(QString, texto);
    QFETCH(qint16, inteiro);
    QCOMPARE(::inteiroInicial(texto), inteiro);
}

// A value that is not negative gets a blank where a minus sign would go, so 24 is written " 24"
// and -1 is written "-1".
void TstNumText::strNum_data()
{
    QTest::addColumn<qint64>("valor");
    QTest::addColumn<QString>("texto");

    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("positive") << qint64(24) << " 24";
    QTest::newRow("negative") << qint64(-1) << "-1";
    QTest::newRow("smallest 16-bit") << qint64(-32768) << "-32768";
}

void TstNumText::strNum()
{
    QFETCH(qint64, valor);
    QFETCH(QString, texto);
    QCOMPARE(::strNum(valor), texto);
    // Reading strNum's text back must give the same value, so the two functions are inverses over
    // the 16-bit range these rows use.
    QCOMPARE(::inteiroInicial(texto), qint16(valor));
}

QTEST_GUILESS_MAIN(TstNumText)
#include "tst_numtext.moc"
