// The trend's drawing data: thinning a series to its pixel columns keeps every extreme, the order
// and the gaps, and a conditional item's limits come from its stored line.

#include "leituras/tendencia.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {
// "0:5 1:- 2:3@10": instant:value pairs, "-" for a point with no number, "@" the interval timed
// reading had when it took the point.
QList<PontoSerie> serie(const QString &texto)
{
    QList<PontoSerie> pontos;
    // Splitting with SkipEmptyParts turns an empty text into no points, which the "nothing" rows
    // rely on, and lets extra spaces pass.
    for (const QString &par : texto.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList partes = par.split(u':');
        const QStringList valor = partes[1].split(u'@');
        // Without "@" the interval is 0, because QStringList::value returns an empty string past
        // the end and that converts to 0; the rows treat such a point as a manual reading.
        PontoSerie p{partes[0].toLongLong(), std::nullopt, valor.value(1).toLongLong()};
        // A "-" leaves the value empty, so the point is a gap rather than a zero.
        if (valor[0] != QLatin1String("-"))
            p.valor = valor[0].toDouble();
        pontos << p;
    }
    return pontos;
}

// "0+10:1..5,3" a bucket of 10 ms from 0: its first number at 1 and last at 5, lowest 1 and highest
// 5, three numbers (first and last as the lowest and highest when "^", the other way when "v");
// "20+10:-" a bucket of readings with no number; "@7" its readings' interval.
QList<Agregado> baldes(const QString &texto)
{
    QList<Agregado> r;
    for (const QString &b : texto.split(u' ', Qt::SkipEmptyParts)) {
        Agregado a;
        const QStringList partes = b.split(u':');
        // The text before ":" reads as "inicio+passo", so "20+10" is a bucket starting at 20 and
        // 10 ms wide.
        a.inicio = partes[0].section(u'+', 0, 0).toLongLong();
        a.passo = partes[0].section(u'+', 1, 1).toLongLong();
        QString resto = partes[1];
        // The "@interval" suffix is taken off first, so the rest parses the same with or without
        // it.
        if (resto.contains(u'@')) {
            a.intervalo = resto.section(u'@', 1).toLongLong();
            resto = resto.section(u'@', 0, 0);
        }
        // A "-" bucket only sets nulos to 1 and leaves its times and extremes at their defaults.
        if (resto == QLatin1String("-")) {
            a.nulos = 1;
        } else {
            const bool desce = resto.endsWith(u'v');
            // chop always drops the last character, so every bucket with numbers must end in "^"
            // or "v".
            resto.chop(1);
            const QStringList v = resto.split(u',');
            // In "1..8" the second section between the two dots is empty, so section 0 gives the
            // first time (1) and section 2 the last (8).
            a.tPrimeiro = v[0].section(u'.', 0, 0).toLongLong();
            a.tUltimo = v[0].section(u'.', 2, 2).toLongLong();
            a.minimo = v[1].toDouble();
            a.maximo = v[2].toDouble();
            a.contagem = v[3].toLongLong();
            // A rising bucket starts at its lowest and ends at its highest, and a falling one the
            // other way round. In "0+10:1..8,2,9,5v" the first value is 9 and the last is 2.
            a.primeiro = desce ? a.maximo : a.minimo;
            a.ultimo = desce ? a.minimo : a.maximo;
        }
        r << a;
    }
    return r;
}

// Writes each point as "instant:value", with "-" for a gap. Intervals are not written, so expected
// outputs never carry "@".
QString texto(const QList<PontoSerie> &pontos)
{
    QStringList pares;
    for (const PontoSerie &p : pontos)
        pares << QStringLiteral("%1:%2").arg(p.instante).arg(p.valor ? QString::number(*p.valor) : QStringLiteral("-"));
    return pares.join(u' ');
}
} // namespace

// Each test builds its input from the compact strings above and compares the result in the same
// form.
class TstTendencia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Over [0, 99] in 10 columns of 10 ms.
    void decimation_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<qint64>("lacuna");
        QTest::addColumn<QString>("saida");
        // With columns 10 ms wide, instants 0 to 3 share column 0, and here each of its points is
        // a first, last, lowest or highest.
        QTest::newRow("ends and extremes, in order") << "0:5 1:1 2:9 3:3" << 0LL << "0:5 1:1 2:9 3:3";
        // In column 0 the kept points are the first (0:5), the lowest (2:1), the highest (4:9) and
        // the last (6:3). The points 1:4, 3:6 and 5:7 are none of these, so they go.
        QTest::newRow("points that are no extreme go") << "0:5 1:4 2:1 3:6 4:9 5:7 6:3" << 0LL << "0:5 2:1 4:9 6:3";
        QTest::newRow("highest before lowest keeps time order") << "0:5 1:9 2:2 3:1 4:4" << 0LL << "0:5 1:9 3:1 4:4";
        // All values are equal, so the lowest and highest coincide with the ends and only 0 and 2
        // remain.
        QTest::newRow("a flat column keeps its ends") << "0:2 1:2 2:2" << 0LL << "0:2 2:2";
        QTest::newRow("each column on its own") << "0:1 5:3 10:2 15:4" << 0LL << "0:1 5:3 10:2 15:4";
        QTest::newRow("a point with no number is a gap") << "0:1 1:2 2:- 3:3 4:4" << 0LL << "0:1 1:2 2:- 3:3 4:4";
        // The gap at 3 makes two runs. In 0..2 all three points are kept. In 4..7 the first (2,
        // also the lowest), the highest 8 and the last 4 are kept, and 6:7 goes.
        QTest::newRow("a gap splits a column's extremes")
            << "0:1 1:9 2:5 3:- 4:2 5:8 6:7 7:4" << 0LL << "0:1 1:9 2:5 3:- 4:2 5:8 7:4";
        // Only the first of the consecutive empty points is kept.
        QTest::newRow("a run of no numbers is one gap") << "0:1 1:- 2:- 3:- 4:2" << 0LL << "0:1 1:- 4:2";
        // As expected here, a leading empty point is dropped and a trailing one is kept.
        QTest::newRow("no number first or last draws nothing") << "0:- 1:1 2:-" << 0LL << "1:1 2:-";
        // From 10 to 50 is 40 ms, over the limit of 20, so an empty point is inserted 1 ms after
        // the last reading, at 11.
        QTest::newRow("a silence longer than the limit is a gap")
            << "0:1 10:2 50:3 60:4" << 20LL << "0:1 10:2 11:- 50:3 60:4";
        QTest::newRow("a silence within the limit is no gap") << "0:1 10:2 25:3" << 20LL << "0:1 10:2 25:3";
        // The step the usual one gives (15) would break every 30 ms step: the readings' own intervals rule.
        QTest::newRow("a change of interval from 30 to 10 is no gap")
            << "0:1@30 30:2@30 60:3@30 70:4@10 80:5@10 90:6@10" << 15LL << "0:1 30:2 60:3 70:4 80:5 90:6";
        // From 10 to 40 is 30 ms, over the given 15, yet the later reading's own interval of 30
        // keeps it from being a gap.
        QTest::newRow("nor from 10 to 30") << "0:1@10 10:2@10 40:3@30 70:4@30" << 15LL << "0:1 10:2 40:3 70:4";
        // From 10 to 50 is 40 ms, past 3 × 10, so the gap appears even though the given limit is
        // 100.
        QTest::newRow("a silence of over 3 intervals is still a gap")
            << "0:1@10 10:2@10 50:3@10 60:4@10" << 100LL << "0:1 10:2 11:- 50:3 60:4";
        // From 5 to 99 is 94 ms, past 3 × 30 from the interval after the change, so a gap is
        // marked at 6.
        QTest::newRow("a gap after a change of interval") << "0:1@10 5:2@30 99:3@30" << 0LL << "0:1 5:2 6:- 99:3";
        // The manual readings at 20 and 75 have interval 0 and are judged by the neighbouring 10.
        // From 0 to 20 and from 20 to 40 are within 30; from 40 to 75 is 35, so a gap is marked at
        // 41.
        QTest::newRow("a manual reading takes the interval beside it")
            << "0:1@10 20:2 40:3@10 75:4" << 0LL << "0:1 20:2 40:3 41:- 75:4";
        // Instants before 0 or after 99 are dropped, not clamped into the edge columns.
        QTest::newRow("outside the range") << "-5:9 0:1 99:2 100:9" << 0LL << "0:1 99:2";
        QTest::newRow("nothing") << "" << 0LL << "";
    }
    void decimation()
    {
        QFETCH(QString, entrada);
        QFETCH(qint64, lacuna);
        QFETCH(QString, saida);
        // The arguments are the range [0, 99], 10 columns and the gap limit from the row.
        QCOMPARE(texto(decimaSerie(serie(entrada), 0, 99, 10, lacuna)), saida);
    }

    // Half a million noisy points with a few gaps over 800 columns: at most four points a column,
    // in order, each column's lowest and highest value kept, and every gap still a gap.
    void manyPointsKeepEveryColumnsExtremes()
    {
        constexpr qint64 kPassos = 500'000;
        constexpr int kColunas = 800;
        // A fixed seed makes the noise, and so the output size, the same on every run.
        QRandomGenerator gerador(42);
        QList<PontoSerie> pontos;
        pontos.reserve(kPassos);
        int lacunas = 0;
        for (qint64 i = 0; i < kPassos; ++i) {
            // This holds for i = 50 000, 150 003, 250 006, 350 009 and 450 012, so five gaps fall
            // within the 500 000 steps.
            const bool lacuna = i % 100'003 == 50'000;
            lacunas += lacuna;
            pontos.append({i * 5000, lacuna ? std::nullopt : std::optional(gerador.bounded(1000.0))});
        }
        // The last instant is 499 999 × 5000 = 2 499 995 000 ms, so the range ends exactly on it.
        const qint64 ate = (kPassos - 1) * 5000;
        const QList<PontoSerie> saida = decimaSerie(pontos, 0, ate, kColunas);
        // A gap adds its own point and a second run of up to four in its column.
        QVERIFY2(saida.size() <= 4 * kColunas + 5 * lacunas, qPrintable(QString::number(saida.size())));

        // Each column is (2 499 995 000 + 1) / 800 ≈ 3 124 994 ms wide, about 625 points. The same
        // formula places the output points, so both sides bin alike.
        const double largura = double(ate + 1) / kColunas;
        // The sentinels lie outside the generated range [0, 1000), so a column with no value on
        // either side still compares equal.
        QList<double> menor(kColunas, 1e9), maior(kColunas, -1e9);
        for (const PontoSerie &p : pontos) {
            if (!p.valor)
                continue;
            const int c = int(double(p.instante) / largura);
            menor[c] = std::min(menor[c], *p.valor);
            maior[c] = std::max(maior[c], *p.valor);
        }
        QList<double> menorSaida(kColunas, 1e9), maiorSaida(kColunas, -1e9);
        int lacunasSaida = 0;
        for (qsizetype i = 0; i < saida.size(); ++i) {
            // Instants must rise strictly, so a point appearing twice would fail here as well as
            // an out-of-order one.
            if (i > 0)
                QVERIFY(saida[i].instante > saida[i - 1].instante);
            if (!saida[i].valor) {
                ++lacunasSaida;
                continue;
            }
            const int c = int(double(saida[i].instante) / largura);
            menorSaida[c] = std::min(menorSaida[c], *saida[i].valor);
            maiorSaida[c] = std::max(maiorSaida[c], *saida[i].valor);
        }
        QCOMPARE(menorSaida, menor);
        QCOMPARE(maiorSaida, maior);
        QCOMPARE(lacunasSaida, lacunas);
    }

    void gapLimitFollowsTheUsualStep_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<qint64>("lacuna");
        // A steady step of 5 ms gives a limit of 15, three steps.
        QTest::newRow("regular") << "0:1 5:1 10:1 15:1" << 15LL;
        // The single 490 ms silence does not move the limit, which still follows the usual 5 ms
        // step.
        QTest::newRow("one long silence does not move it") << "0:1 5:1 10:1 500:1 505:1" << 15LL;
        // Two points give no limit, and 0 stands for that.
        QTest::newRow("too few points") << "0:1 5:1" << 0LL;
    }
    void gapLimitFollowsTheUsualStep()
    {
        QFETCH(QString, entrada);
        QFETCH(qint64, lacuna);
        QCOMPARE(lacunaPara(serie(entrada)), lacuna);
    }

    // The bucket's extremes at the times of its first and last number, in the order it went.
    void bucketsAsPoints_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida");
        // The lowest value 2 is placed at the first time, 1, and the highest value 9 at the last
        // time, 8.
        QTest::newRow("rising bucket: lowest first") << "0+10:1..8,2,9,5^"
                                                     << "1:2 8:9";
        QTest::newRow("falling bucket: highest first") << "0+10:1..8,2,9,5v"
                                                       << "1:9 8:2";
        // When the first and last times coincide at 4, the bucket yields a single point.
        QTest::newRow("one number is one point") << "0+10:4..4,3,3,1^"
                                                 << "4:3";
        QTest::newRow("buckets in a row join") << "0+10:1..9,1,2,9^ 10+10:10..19,2,3,9^"
                                               << "1:1 9:2 10:2 19:3";
        // An empty bucket becomes one empty point at its start, 10.
        QTest::newRow("a bucket of no numbers is a gap") << "0+10:1..9,1,2,9^ 10+10:- 20+10:21..29,2,3,9^"
                                                         << "1:1 9:2 10:- 21:2 29:3";
        // The 30 ms between the first bucket's end (10) and the next start (40) exceeds the 10 ms
        // step, so a gap is placed at 10.
        QTest::newRow("a silence past the usual step is a gap") << "0+10:1..9,1,2,9^ 40+10:41..49,2,3,9^"
                                                                << "1:1 9:2 10:- 41:2 49:3";
        // With the readings' interval of 20, the same 30 ms silence is not a gap.
        QTest::newRow("a silence within the interval kept is no gap") << "0+10:1..9,1,2,9^@20 40+10:41..49,2,3,9^@20"
                                                                      << "1:1 9:2 41:2 49:3";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void bucketsAsPoints()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, saida);
        QCOMPARE(texto(pontosAgregados(baldes(entrada))), saida);
    }

    // Values while they are few a pixel; then the finest rollup that is, never wider than a column.
    void sourceByRange_data()
    {
        QTest::addColumn<qint64>("faixa");
        QTest::addColumn<qint64>("leiturasPorHora");
        QTest::addColumn<qint64>("passo");
        // The range is built of whole hours, one entry per hour with the row's readings per hour.
        constexpr qint64 h = 3'600'000;
        // 500 pixels: up to 2,000 points; 250 columns.
        QTest::newRow("an hour at 5 s: values") << h << 720LL << 0LL;
        QTest::newRow("a day at 5 s: minutes") << 24 * h << 720LL << 60'000LL;
        // A week has 10 080 minutes, over 2 000, but a 40.3 min column is narrower than an hour,
        // so minutes stay.
        QTest::newRow("a week at 5 s: too many minutes, hours too wide") << 7 * 24 * h << 720LL << 60'000LL;
        // A month has 720 hours, within 2 000, and a 2.88 h column is wider than an hour.
        QTest::newRow("a month at 5 s: hours") << 30 * 24 * h << 720LL << h;
        QTest::newRow("a year at 5 s: too many hours, still hours") << 365 * 24 * h << 720LL << h;
        QTest::newRow("a week at 10 min: values") << 7 * 24 * h << 6LL << 0LL;
        QTest::newRow("a year at 10 min: hours") << 365 * 24 * h << 6LL << h;
        // There are 10 800 values, over 2 000, but a 43.2 s column is narrower than a minute, so
        // raw values are used.
        QTest::newRow("3 h at 1 s: minutes wider than a column") << 3 * h << 3600LL << 0LL;
    }
    void sourceByRange()
    {
        QFETCH(qint64, faixa);
        QFETCH(qint64, leiturasPorHora);
        QFETCH(qint64, passo);
        QList<Agregado> horas;
        for (qint64 t = 0; t < faixa; t += 3'600'000)
            horas.append({1, 3'600'000, t, leiturasPorHora});
        // The chart is 500 pixels wide, and 0 means raw values rather than a rollup.
        QCOMPARE(passoTendencia(0, faixa, 500, horas), passo);
    }

    void conditionLimits_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("limites");
        // Codes 2 and 5 share the value 1, so their texts join under one limit. Code 3 gives 4.5,
        // and the empty code 0 entries give nothing.
        QTest::newRow("demo level") << "\"Situação do nível\",2,1, 2,\"1\",\"Baixo\", 5,\"1\",\"Normal\", "
                                       "3,\"4.5\",\"Alto\", 0,\"\",\"\", 0,\"\",\"\","
                                    << "1=Baixo/Normal 4.5=Alto";
        QTest::newRow("sorted by value") << "\"Sinal\",2,13, 2,\"-65\",\"A\", 5,\"-90\",\"B\", 0,\"\",\"\", "
                                            "0,\"\",\"\", 0,\"\",\"\","
                                         << "-90=B -65=A";
        // Codes 0 and 7 give no limit here; only code 1 yields one.
        QTest::newRow("unused and unknown codes") << "\"X\",2,1, 0,\"3\",\"N\", 7,\"4\",\"Y\", 1,\"5\",\"Z\", "
                                                     "0,\"\",\"\", 0,\"\",\"\","
                                                  << "5=Z";
        QTest::newRow("formatted item") << "\"Vazão\",1,2,1,\" l/s\""
                                        << "";
        QTest::newRow("literal item") << "\"Bomba\",0,9,\"\""
                                      << "";
    }
    void conditionLimits()
    {
        QFETCH(QString, linha);
        QFETCH(QString, limites);
        QStringList lidos;
        for (const LimiteCondicao &l : limitesCondicao(linha))
            lidos << QString::number(l.valor) + u'=' + l.textos.join(u'/');
        QCOMPARE(lidos.join(u' '), limites);
    }

    // Whatever the zoom, no two labels of the time axis read the same; a range over days says
    // the date. Instants in the test's zone (TZ is set by the test's environment).
    void timeLabelsNeverRepeat_data()
    {
        QTest::addColumn<QDateTime>("de");
        QTest::addColumn<qint64>("largura");
        QTest::addColumn<bool>("comData");
        const QDateTime tarde(QDate(2026, 3, 10), QTime(19, 40, 30));
        QTest::newRow("a day") << QDateTime(QDate(2026, 3, 10), QTime(0, 0)) << 24 * 3600'000LL << true;
        QTest::newRow("ten minutes") << tarde << 600'000LL << false;
        QTest::newRow("two minutes and a half") << tarde << 150'000LL << false;
        QTest::newRow("six minutes, a minute a label") << tarde << 360'000LL << false;
        QTest::newRow("twenty seconds") << tarde << 20'000LL << false;
        QTest::newRow("two seconds") << tarde << 2'000LL << false;
        QTest::newRow("four minutes over midnight")
            << QDateTime(QDate(2026, 3, 10), QTime(23, 58)) << 240'000LL << true;
        QTest::newRow("a week") << tarde << 7 * 24 * 3600'000LL << true;
        QTest::newRow("over the new year") << QDateTime(QDate(2026, 12, 31), QTime(12, 0)) << 24 * 3600'000LL << true;
    }
    void timeLabelsNeverRepeat()
    {
        QFETCH(QDateTime, de);
        QFETCH(qint64, largura);
        QFETCH(bool, comData);
        const qint64 inicio = de.toMSecsSinceEpoch();
        // Every zoom is checked with three tick counts.
        for (const int marcas : {3, 5, 7}) {
            const QStringList rotulos = rotulosTempo(inicio, inicio + largura, marcas);
            QCOMPARE(rotulos.size(), marcas);
            // Putting the labels into a QSet removes duplicates, so the sizes match only if all
            // labels differ.
            QCOMPARE(QSet<QString>(rotulos.cbegin(), rotulos.cend()).size(), rotulos.size());
            // A "/" in the first label is taken as the date being shown.
            QCOMPARE(rotulos.first().contains(u'/'), comData);
        }
    }

    void unitsGroupTheAxes()
    {
        // Units match after trimming, so " m" and "m" share an axis, as do "bar" and " bar ". The
        // empty unit stands alone, and groups follow the order of first appearance.
        QCOMPARE(gruposPorUnidade({QStringLiteral(" m"), QStringLiteral("bar"), QStringLiteral("m"), QString(),
                                   QStringLiteral(" bar ")}),
                 (QList<QList<int>>{{0, 2}, {1, 4}, {3}}));
        QCOMPARE(unidadeEntreParenteses(QStringLiteral(" m")), QStringLiteral("(m)"));
        // A blank unit gives a null string, not "()".
        QCOMPARE(unidadeEntreParenteses(QStringLiteral("  ")), QString());
    }

    // A line that draws exactly what an earlier one draws, or that the colours ran out for, is dashed.
    void coincidentLinesAreDashed()
    {
        const QList<PontoSerie> nivel = serie(QStringLiteral("0:1 5:2 10:-"));
        const QList<PontoSerie> outra = serie(QStringLiteral("0:1 5:3"));
        // The second and fourth curves repeat the first and get 1 and 2. The different third curve
        // gets 0.
        QCOMPARE(tracosCurvas({nivel, nivel, outra, nivel}, 6), (QList<int>{0, 1, 0, 2}));
        // With only 2 colours, the third curve is both a repeat and past the colours, and it gets
        // 2.
        QCOMPARE(tracosCurvas({outra, nivel, nivel}, 2), (QList<int>{0, 0, 2}));
        // Empty curves draw nothing, so they are not counted as coinciding.
        QCOMPARE(tracosCurvas({{}, {}}, 6), (QList<int>{0, 0}));
    }

    void defaultRangeFitsShortData_data()
    {
        QTest::addColumn<QString>("pontos");
        QTest::addColumn<qint64>("de");
        QTest::addColumn<qint64>("ate");
        // A day chosen, [0, 86 400 000].
        QTest::newRow("three minutes of data") << "3600000:1 3780000:2" << 3570000LL << 3810000LL;
        QTest::newRow("one point") << "3600000:1" << 3570000LL << 3630000LL;
        QTest::newRow("most of the day") << "1000:1 80000000:2" << 0LL << 86400000LL;
        QTest::newRow("no data") << "" << 0LL << 86400000LL;
        QTest::newRow("only gaps") << "5:- 9:-" << 0LL << 86400000LL;
        // Going 30 s before 10 000 would pass the chosen start, so the start stays at 0 while the
        // end becomes 20 000 + 30 000.
        QTest::newRow("near an end, kept inside") << "10000:1 20000:1" << 0LL << 50000LL;
    }
    void defaultRangeFitsShortData()
    {
        QFETCH(QString, pontos);
        QFETCH(qint64, de);
        QFETCH(qint64, ate);
        const auto faixa = faixaAjustada(0, 86400000, {serie(pontos)});
        QCOMPARE(faixa.first, de);
        QCOMPARE(faixa.second, ate);
    }

    void valueScaleKeepsPointsOffTheFrame_data()
    {
        QTest::addColumn<double>("menor");
        QTest::addColumn<double>("maior");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("topo");
        QTest::addColumn<int>("marcas");
        QTest::newRow("a level from a round number") << 2.5 << 3.83 << 2.0 << 4.0 << 5;
        QTest::newRow("a pressure on two ticks") << 4.0 << 4.1 << 3.98 << 4.12 << 8;
        QTest::newRow("a flow from zero keeps its floor") << 0.0 << 18.0 << 0.0 << 20.0 << 5;
        QTest::newRow("a negative signal") << -78.0 << -66.0 << -80.0 << -65.0 << 4;
        QTest::newRow("a flat line") << 5.0 << 5.0 << 3.5 << 6.5 << 7;
    }
    void valueScaleKeepsPointsOffTheFrame()
    {
        QFETCH(double, menor);
        QFETCH(double, maior);
        const EscalaValores e = escalaValores(menor, maior);
        // QTEST compares against the data column of that name.
        QTEST(e.base, "base");
        QTEST(e.topo, "topo");
        QTEST(e.marcas, "marcas");
        // A floor of exactly zero may sit on the lowest value; any other base must lie below it.
        QVERIFY(e.base < menor || (menor == 0 && e.base == 0));
        QVERIFY(e.topo > maior);
    }

    // Alarms over [100, 200] with the item "n" shown: "start-end" per alarm ("-" for none).
    void alarmBands_data()
    {
        QTest::addColumn<QStringList>("alarmes"); // kind:line:text:start:end
        QTest::addColumn<QStringList>("faixas");  // start-end:name:active
        // An item alarm is titled "Nível", and that title prefixes its name.
        QTest::newRow("inside") << QStringList{"0:n:Baixo:120:150"} << QStringList{"120-150:Nível: Baixo:0"};
        QTest::newRow("cut to the range") << QStringList{"0:n:Alto:50:250"} << QStringList{"100-200:Nível: Alto:0"};
        // An alarm with no end is active and stretches to the range's end, 200.
        QTest::newRow("active runs to the end")
            << QStringList{"1::sem resposta:180:-"} << QStringList{"180-200:sem resposta:1"};
        // Alarms on an item not shown, ending before 100 or starting after 200 yield no band.
        QTest::newRow("an item not shown, and outside")
            << QStringList{"0:m:Baixo:120:150", "2::falha na discagem:10:99", "0:n:Baixo:201:-"} << QStringList{};
        QTest::newRow("by start") << QStringList{"2::falha na discagem:160:160", "0:n:Baixo:110:130"}
                                  << QStringList{"110-130:Nível: Baixo:0", "160-160:falha na discagem:0"};
    }
    void alarmBands()
    {
        QFETCH(QStringList, alarmes);
        QFETCH(QStringList, faixas);
        QList<AlarmeGravado> lista;
        for (const QString &a : alarmes) {
            const QStringList c = a.split(u':');
            AlarmeGravado g;
            // The kind is read as a raw TipoAlarme number, as the row writes it.
            g.tipo = TipoAlarme(c[0].toInt());
            g.linha = c[1];
            g.titulo = g.tipo == TipoAlarme::Item ? QStringLiteral("Nível") : QString();
            g.texto = c[2];
            g.inicio = c[3].toLongLong();
            // With "-" the end is left unset, making the alarm still open.
            if (c[4] != QLatin1String("-"))
                g.fim = c[4].toLongLong();
            lista << g;
        }
        QStringList r;
        // Only the line "n" is shown, and the range is [100, 200].
        for (const FaixaAlarme &f : faixasAlarme(lista, {QStringLiteral("n")}, 100, 200))
            r << QStringLiteral("%1-%2:%3:%4").arg(f.de).arg(f.ate).arg(f.nome).arg(int(f.ativo));
        QCOMPARE(r, faixas);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstTendencia)
#include "tst_tendencia.moc"
