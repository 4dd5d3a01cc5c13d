// The rollups on real SQLite files: they equal an aggregate computed by SQL from the values over
// random readings (gaps, "Sem Registro", no numbers, a clock set back), whatever the transactions;
// a write across an hour's end fills both buckets; a file from before rollups is rolled up in the
// background while readings go on, each reading once; the trend over a year keeps a lone spike.

#include "leituras/bancoleituras.h"
#include "leituras/esquema.h"
#include "leituras/tendencia.h"
#include "tests/leituras/apoioleituras.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
const ChaveEstacao kEstacao{QStringLiteral("/campo/ESTACAO.DAT"), QStringLiteral("B"), QStringLiteral("0042")};
constexpr qint64 kInicio = 1767225600000; // 2026-01-01 00:00 UTC
constexpr qint64 kHora = 3'600'000;

// The rollups as the table keeps them, sums to six places (their order of addition differs).
const QString kAgregados = QStringLiteral("SELECT item, passo, inicio, contagem, nulos, CASE WHEN contagem > 0 THEN "
                                          "printf('%.6f', soma) END, minimo, maximo, primeiro, t_primeiro, "
                                          "ultimo, t_ultimo, intervalo FROM agregado ORDER BY item, passo, inicio");

// The same from the values alone: SQLite gives a bare column the row of the min() or max() beside it.
const QString kDosValores = QStringLiteral(
    "WITH v AS (SELECT v.item, p.passo, l.instante - (l.instante % p.passo) AS inicio, l.instante, v.numero, "
    "coalesce(l.intervalo, 0) AS intervalo FROM valor v JOIN leitura l ON l.id = v.leitura "
    "CROSS JOIN (SELECT 60000 AS passo UNION ALL SELECT 3600000) p), "
    "primeiros AS (SELECT item, passo, inicio, min(instante) AS t, numero FROM v WHERE numero IS NOT NULL "
    "GROUP BY item, passo, inicio), "
    "ultimos AS (SELECT item, passo, inicio, max(instante) AS t, numero FROM v WHERE numero IS NOT NULL "
    "GROUP BY item, passo, inicio) "
    "SELECT v.item, v.passo, v.inicio, count(v.numero), count(*) - count(v.numero), "
    "CASE WHEN count(v.numero) > 0 THEN printf('%.6f', sum(v.numero)) END, min(v.numero), max(v.numero), "
    "p.numero, p.t - v.inicio, u.numero, u.t - v.inicio, max(v.intervalo) FROM v "
    "LEFT JOIN primeiros p USING (item, passo, inicio) LEFT JOIN ultimos u USING (item, passo, inicio) "
    "GROUP BY v.item, v.passo, v.inicio ORDER BY v.item, v.passo, v.inicio");

bool grava(BancoLeituras &banco, const QList<LeituraVariaveis> &leituras, int porLote)
{
    for (qsizetype i = 0; i < leituras.size(); i += porLote) {
        if (!banco.gravaLeituras(leituras.mid(i, porLote)))
            return false;
    }
    return true;
}
} // namespace

class TstAgregados : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_pasta;
    QString arquivo() const { return m_pasta->filePath(kArquivoLeituras); }

private Q_SLOTS:
    void init() { m_pasta = std::make_unique<QTemporaryDir>(); }

    void igualAosValores_data()
    {
        QTest::addColumn<quint32>("semente");
        QTest::addColumn<int>("porLote");
        QTest::newRow("one reading a transaction") << 1u << 1;
        QTest::newRow("batches of 7") << 2u << 7;
        QTest::newRow("one transaction") << 3u << 100000;
    }
    void igualAosValores()
    {
        QFETCH(quint32, semente);
        QFETCH(int, porLote);
        BancoLeituras banco;
        QVERIFY(banco.abre(arquivo()).aberto());
        QVERIFY(grava(banco, leiturasAleatorias(kEstacao, semente, 1500, kInicio), porLote));
        const QStringList esperado = linhasSql(banco.conexao(), kDosValores);
        QVERIFY(esperado.size() > 100);
        QCOMPARE(linhasSql(banco.conexao(), kAgregados), esperado);
    }

    // A reading on each side of 11:00 fills the hour that ends and the one that begins, and their minutes.
    void viradaDaHora_data()
    {
        QTest::addColumn<bool>("juntas");
        QTest::newRow("one transaction") << true;
        QTest::newRow("a transaction each") << false;
    }
    void viradaDaHora()
    {
        QFETCH(bool, juntas);
        BancoLeituras banco;
        QVERIFY(banco.abre(arquivo()).aberto());
        const qint64 onze = kInicio + 11 * kHora;
        const QList<LeituraVariaveis> leituras = {
            {kEstacao, onze - 500, {valorItem(1, "Nível", " m", 1, "2.5", "2,5 m")}, 5000},
            {kEstacao, onze + 500, {valorItem(1, "Nível", " m", 1, "3.5", "3,5 m")}, 5000}};
        QVERIFY(grava(banco, leituras, juntas ? 2 : 1));
        QCOMPARE(
            linhasSql(banco.conexao(), kAgregados),
            QStringList(
                {QStringLiteral("1|60000|%1|1|0|2.500000|2.5|2.5|2.5|59500|2.5|59500|5000").arg(onze - 60000),
                 QStringLiteral("1|60000|%1|1|0|3.500000|3.5|3.5|3.5|500|3.5|500|5000").arg(onze),
                 QStringLiteral("1|3600000|%1|1|0|2.500000|2.5|2.5|2.5|3599500|2.5|3599500|5000").arg(onze - kHora),
                 QStringLiteral("1|3600000|%1|1|0|3.500000|3.5|3.5|3.5|500|3.5|500|5000").arg(onze)}));
    }

    // A file from before rollups, its readings rolled up in steps while new ones are stored, some
    // into the same buckets: every reading counted once.
    void arquivoAntigoAgregadoEmFundo()
    {
        const QList<LeituraVariaveis> antigas = leiturasAleatorias(kEstacao, 7, 6000, kInicio);
        {
            BancoLeituras banco;
            QVERIFY(banco.abre(arquivo()).aberto());
            QVERIFY(grava(banco, antigas, 100000));
            QSqlQuery q(banco.conexao());
            QVERIFY(q.exec("DROP TABLE agregado"));
            QVERIFY(q.exec("DROP TABLE agregacao"));
            QVERIFY(q.exec("PRAGMA user_version=5"));
        }
        BancoLeituras banco;
        QSignalSpy progresso(&banco, &BancoLeituras::agregacaoProgrediu);
        QSignalSpy fim(&banco, &BancoLeituras::agregacaoConcluida);
        QVERIFY(banco.abre(arquivo()).aberto());
        QVERIFY(banco.agregando());
        QCOMPARE(banco.progressoAgregacao(), 0);
        // New readings go on from the last old one, in its hour, at each step of the rolling up.
        QList<LeituraVariaveis> novas = leiturasAleatorias(kEstacao, 8, 40, antigas.last().instante);
        connect(&banco, &BancoLeituras::agregacaoProgrediu, this, [&] {
            if (!novas.isEmpty())
                banco.gravaLeitura(novas.takeFirst());
        });
        QVERIFY(banco.gravaLeitura(novas.takeFirst()));
        QVERIFY(fim.wait(30000));
        QCOMPARE(fim.first().first().toBool(), true);
        QVERIFY(progresso.size() >= 2);
        QCOMPARE(progresso.last().first().toInt(), 100);
        QVERIFY(!banco.agregando());
        QCOMPARE(linhasSql(banco.conexao(), kAgregados), linhasSql(banco.conexao(), kDosValores));
        QCOMPARE(linhasSql(banco.conexao(), "SELECT pendente_ate = feito_ate FROM agregacao"), QStringList{"1"});
        // Opened again, nothing is owed.
        banco.fecha();
        QVERIFY(banco.abre(arquivo()).aberto());
        QVERIFY(!banco.agregando());
    }

    // A year of readings every 10 min, one of them far above the rest and three silent days: the
    // trend reads the hours, and its drawing keeps the spike and the silence.
    void anoMostraOPico()
    {
        BancoLeituras banco;
        QVERIFY(banco.abre(arquivo()).aberto());
        constexpr qint64 kPasso = 600'000;
        constexpr qint64 kAno = 365 * 24 * kHora;
        const qint64 pico = kInicio + 200 * 24 * kHora + 7 * kPasso;
        const qint64 silencio = kInicio + 100 * 24 * kHora;
        QList<LeituraVariaveis> leituras;
        for (qint64 t = kInicio; t < kInicio + kAno; t += kPasso) {
            if (t >= silencio && t < silencio + 3 * 24 * kHora)
                continue;
            const QString v = t == pico ? QStringLiteral("500.0") : QString::number(10 + (t / kPasso) % 7);
            leituras.append({kEstacao, t, {valorItem(1, "Nível", " m", 1, v, v)}, kPasso});
        }
        QVERIFY(grava(banco, leituras, 10000));
        const QList<SerieTendencia> s = banco.tendencia({1}, kInicio, kInicio + kAno, 800);
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].passo, kHora);
        const QList<PontoSerie> desenho = decimaSerie(s[0].pontos, kInicio, kInicio + kAno, 800 / kPixelsPorColuna);
        double maior = 0;
        qsizetype lacunas = 0;
        for (const PontoSerie &p : desenho) {
            maior = std::max(maior, p.valor.value_or(0));
            lacunas += !p.valor && p.instante > silencio - kPasso && p.instante < silencio + 3 * 24 * kHora;
        }
        QCOMPARE(maior, 500.0);
        QCOMPARE(lacunas, 1);
        QVERIFY(desenho.size() <= 4 * 800 / kPixelsPorColuna + 2);
    }
};

QTEST_GUILESS_MAIN(TstAgregados)
#include "tst_agregados.moc"
