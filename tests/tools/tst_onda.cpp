// The simulated station's moving values: the block keeps its format, the level crosses the demo's
// conditional limits, a seed repeats a run, and the station answers with the values of its own time.

#include "estacaosimulada.h"
#include "onda.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// The demo station's block (the defaults of qlm-estacao).
const QStringList kDemo = EstacaoSimulada::variaveisDemo();
// One day in ms, the span the value test sweeps.
constexpr qint64 kDiaMs = 24LL * 3600 * 1000;

// Only ativa and semente are set; every other wave setting keeps the default of Onda.
Onda ondaDemo(quint32 semente = 1)
{
    Onda onda;
    onda.ativa = true;
    onda.semente = semente;
    return onda;
}
} // namespace

class TstOnda : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirFormatAndStayNearTheirValue_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("maximo");
        // Within 6 % (wave and noise) and half a unit of the last decimal (rounding).
        QTest::newRow("two decimals") << 1 << "^\\d+\\.\\d\\d$" << 18.75 * 0.94 - 0.005 << 18.75 * 1.06 + 0.005;
        // For example, 12.8 × 0.94 − 0.05 = 11.982 up to 12.8 × 1.06 + 0.05 = 13.618.
        QTest::newRow("one decimal") << 11 << "^\\d+\\.\\d$" << 12.8 * 0.94 - 0.05 << 12.8 * 1.06 + 0.05;
        QTest::newRow("integer") << 3 << "^\\d+$" << 221 * 0.94 - 0.5 << 221 * 1.06 + 0.5;
        // For a negative value the factors swap ends: −71 × 1.06 − 0.5 = −75.76 is the minimum and
        // −71 × 0.94 + 0.5 = −66.24 is the maximum.
        QTest::newRow("negative integer") << 12 << "^-\\d+$" << -71 * 1.06 - 0.5 << -71 * 0.94 + 0.5;
        QTest::newRow("zero stays zero") << 10 << "^0$" << 0.0 << 0.0;
        // The level at position 0 moves over its own 0.4 to 5.2 range rather than 6 % around 3.42.
        QTest::newRow("level, two decimals") << 0 << "^\\d\\.\\d\\d$" << 0.4 - 0.05 << 5.2 + 0.05;
    }
    void valuesKeepTheirFormatAndStayNearTheirValue()
    {
        QFETCH(int, indice);
        QFETCH(QString, formato);
        QFETCH(double, minimo);
        QFETCH(double, maximo);
        const QRegularExpression re(formato);
        // The running min and max start at the opposite bounds, so the first sample sets both.
        double menor = maximo;
        double maior = minimo;
        // Samples run from 0 up to 86 396 290 ms, which is 10 911 instants over the day.
        for (qint64 ms = 0; ms < kDiaMs; ms += 7919) {
            const QStringList valores = valoresOnda(kDemo, ondaDemo(), ms);
            QCOMPARE(valores.size(), kDemo.size());
            const QString v = valores.at(indice);
            QVERIFY2(re.match(v).hasMatch(), qPrintable(v));
            QVERIFY2(v.toDouble() >= minimo && v.toDouble() <= maximo, qPrintable(v));
            menor = std::min(menor, v.toDouble());
            maior = std::max(maior, v.toDouble());
            // Texts are not numbers and never move.
            QCOMPARE(valores.at(8), QStringLiteral("LIGADA"));
            QCOMPARE(valores.at(14), QStringLiteral("MTQ-3.2"));
        }
        // The zero row is skipped because its band is empty. Otherwise the spread seen must exceed
        // a third of the band. For "two decimals" the band is 18.75 × 0.12 + 0.01 = 2.26, so the
        // spread must exceed about 0.753.
        if (minimo != maximo)
            QVERIFY2(maior - menor > (maximo - minimo) / 3, "the value hardly moved");
    }

    // "Situação do nível" reads position 1: below 1 "Baixo", from 1 "Normal", above 4.5 "Alto".
    void levelCrossesTheDemoLimitsWithinAPeriod()
    {
        const Onda onda = ondaDemo();
        bool baixo = false;
        bool normal = false;
        bool alto = false;
        // The level's period is at most 2 x 1.3 x 300 s.
        for (qint64 ms = 0; ms < 780'000; ms += 5000) {
            const double nivel = valoresOnda(kDemo, onda, ms).at(0).toDouble();
            baixo |= nivel < 1;
            normal |= nivel >= 1 && nivel <= 4.5;
            alto |= nivel > 4.5;
        }
        QVERIFY(baixo);
        QVERIFY(normal);
        QVERIFY(alto);
    }

    void aSeedRepeatsItsRun()
    {
        // The same seed at the same moment must give identical lists, up to the last ms of the
        // day.
        for (const qint64 ms : {0LL, 5000LL, 3'600'000LL, kDiaMs - 1})
            QCOMPARE(valoresOnda(kDemo, ondaDemo(7), ms), valoresOnda(kDemo, ondaDemo(7), ms));
        // Different seeds at the same moment must differ in at least one value.
        QVERIFY(valoresOnda(kDemo, ondaDemo(7), 60'000) != valoresOnda(kDemo, ondaDemo(8), 60'000));
        Onda parada = ondaDemo();
        parada.ativa = false;
        // An inactive wave hands back the block unchanged.
        QCOMPARE(valoresOnda(kDemo, parada, 60'000), kDemo);
    }

    void levelOption_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("demo") << "1:0.4:5.2" << true;
        QTest::newRow("none") << "0:0:0" << true;
        QTest::newRow("two parts") << "1:0.4" << false;
        QTest::newRow("minimum above maximum") << "1:5:2" << false;
        QTest::newRow("not a number") << "a:0:1" << false;
        QTest::newRow("negative position") << "-1:0:1" << false;
    }
    void levelOption()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        Onda onda;
        QCOMPARE(leNivel(texto, &onda), valido);
        if (valido)
            QCOMPARE(QStringLiteral("%1:%2:%3").arg(onda.nivelPosicao).arg(onda.nivelMinimo).arg(onda.nivelMaximo),
                     texto);
    }

    // The block answered follows the station's clock, whatever the wall clock does.
    void theBlockFollowsTheStationsClock()
    {
        EstacaoSimulada estacao;
        // With zero delay the station emits inside recebe, so the answer count can be checked
        // right after.
        estacao.setAtraso(0);
        estacao.setOnda(ondaDemo(3));
        qint64 agora = 0;
        // The station reads this variable as its time, so setting it jumps the station six hours
        // with no waiting.
        estacao.setRelogio([&agora] { return agora; });
        QList<QByteArray> respostas;
        connect(&estacao, &EstacaoSimulada::responde, this, [&](const QByteArray &b) { respostas << b; });
        for (const qint64 ms : {0LL, 6LL * 3600 * 1000}) {
            agora = ms;
            // The literal is split so the hex escape ends at \x05 and does not swallow the B. The
            // bytes are ENQ, letter B, identifier 0001 and CR, then the block command and CR.
            estacao.recebe(QByteArrayLiteral("\x05"
                                             "B0001\r3,3,3,3\r"));
            QCOMPARE(respostas.size(), ms == 0 ? 1 : 2);
            // The expected answer is built from the same wave at the same time, in the "V/…/" CR
            // LF framing.
            QCOMPARE(respostas.last(), "V/" + valoresOnda(kDemo, ondaDemo(3), ms).join(u'/').toLatin1() + "/\r\n");
        }
        QVERIFY(respostas.at(0) != respostas.at(1));
    }
};

QTEST_GUILESS_MAIN(TstOnda)
#include "tst_onda.moc"
