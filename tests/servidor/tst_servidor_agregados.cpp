// The server's rollups on a real PostgreSQL: computed there from the values as they arrive, equal
// to an aggregate over its values after random readings are forwarded, a batch sent twice and a
// second program's readings of the same station; made once from the values a server held before
// it kept rollups; and the trend read from them gives the local file's lines.

#include "pgteste.h"

#include "leituras/bancoleituras.h"
#include "servidor/codigoservidor.h"
#include "servidor/consultaservidor.h"
#include "servidor/esquemaservidor.h"
#include "tests/leituras/apoioleituras.h"

class TstServidorAgregados : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QLM_EXIGE_SERVIDOR(); }
    void igualAosValores();
    void versaoAntigaAgregadaUmaVez();
    void tendenciaIgualALocal();
};

namespace {
const ChaveEstacao kPoco{QStringLiteral("C:\\Dados\\POCO3.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
constexpr qint64 kInicio = 1796083200000; // 2026-12-01 00:00 UTC

// The rollups as kept, and the same from the values alone, sums to six places.
const QString kAgregados = QStringLiteral(
    "SELECT string_agg(concat_ws('|', estacao, item, passo, inicio, contagem, nulos, "
    "coalesce(to_char(soma, 'FM999999990.000000'), 'NULL'), minimo, maximo, primeiro, t_primeiro, ultimo, "
    "t_ultimo), E'\\n' ORDER BY estacao, item, passo, inicio) FROM qlm.agregado");
const QString kDosValores = QStringLiteral(
    "WITH v AS (SELECT estacao, item, leitura, numero, t, passo, t - t % passo AS inicio FROM "
    "(SELECT *, CAST(round(extract(epoch FROM instante) * 1000) AS bigint) AS t FROM qlm.valor) v "
    "CROSS JOIN (VALUES (60000), (3600000)) p(passo)), "
    "f AS (SELECT DISTINCT estacao, item, passo, inicio, first_value(numero) OVER w AS primeiro, "
    "last_value(numero) OVER w AS ultimo FROM v WHERE numero IS NOT NULL WINDOW w AS (PARTITION BY estacao, "
    "item, passo, inicio ORDER BY t, leitura ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)), "
    "b AS (SELECT estacao, item, passo, inicio, count(numero) AS contagem, count(*) - count(numero) AS nulos, "
    "sum(numero) AS soma, min(numero) AS minimo, max(numero) AS maximo, "
    "min(t) FILTER (WHERE numero IS NOT NULL) - inicio AS t_primeiro, "
    "max(t) FILTER (WHERE numero IS NOT NULL) - inicio AS t_ultimo FROM v GROUP BY estacao, item, passo, inicio) "
    "SELECT string_agg(concat_ws('|', estacao, item, passo, inicio, contagem, nulos, "
    "coalesce(to_char(soma, 'FM999999990.000000'), 'NULL'), minimo, maximo, primeiro, t_primeiro, ultimo, "
    "t_ultimo), E'\\n' ORDER BY estacao, item, passo, inicio) FROM b LEFT JOIN f USING (estacao, item, passo, inicio)");

// A program's folder whose readings database the program writes.
struct Local
{
    QTemporaryDir pasta;
    BancoLeituras banco;
    Local() { banco.abre(pasta.filePath(kArquivoLeituras)); }
};
} // namespace

void TstServidorAgregados::igualAosValores()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Local a, b;
    const QList<LeituraVariaveis> leituras = leiturasAleatorias(kPoco, 11, 1200, kInicio, false);
    QVERIFY(a.banco.gravaLeituras(leituras.mid(0, 800)));
    QVERIFY(encaminha(a.pasta.path(), pg.config(), a.banco.caminho()));
    // The answer to a batch lost: the same readings again, and new ones with them.
    QVERIFY(QSqlQuery(pg.db()).exec("UPDATE qlm.programa SET leitura_enviada = 500"));
    QVERIFY(a.banco.gravaLeituras(leituras.mid(800)));
    QVERIFY(encaminha(a.pasta.path(), pg.config(), a.banco.caminho()));
    // Another program, the same station, readings of its own in the same buckets.
    QVERIFY(b.banco.gravaLeituras(leiturasAleatorias(kPoco, 12, 300, kInicio + 1234, false)));
    QVERIFY(encaminha(b.pasta.path(), pg.config(), b.banco.caminho()));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(2 * 1500));
    const QString esperado = pg.valor(kDosValores).toString();
    QVERIFY(esperado.count(u'\n') > 100);
    QCOMPARE(pg.valor(kAgregados).toString(), esperado);
}

void TstServidorAgregados::versaoAntigaAgregadaUmaVez()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QSqlDatabase db = pg.db();
    QString erro;
    QVERIFY2(garanteEsquemaServidor(db, &erro, 2), qPrintable(erro));
    QVERIFY2(garanteMeses(db, kInicio, kInicio + 86400000, &erro), qPrintable(erro));
    QSqlQuery q(db);
    QVERIFY2(q.exec("INSERT INTO qlm.valor (estacao, item, instante, programa, leitura, numero, texto, bruto) "
                    "SELECT 1, 1 + i % 3, timestamptz '2026-12-01 00:00Z' + i * interval '7 s', 1, i, "
                    "CASE WHEN i % 11 = 0 THEN NULL ELSE (i * 37) % 101 / 10.0 END, '', '' "
                    "FROM generate_series(1, 5000) i"),
             qPrintable(q.lastError().text()));
    QVERIFY2(garanteEsquemaServidor(db, &erro), qPrintable(erro));
    QCOMPARE(pg.conta("SELECT versao FROM qlm.esquema"), qint64(kVersaoEsquemaServidor));
    QCOMPARE(pg.valor(kAgregados).toString(), pg.valor(kDosValores).toString());
    // Values inserted after the upgrade are rolled up as they come (a ms past the others: no two
    // values of an item at one instant).
    QVERIFY(q.exec("INSERT INTO qlm.valor (estacao, item, instante, programa, leitura, numero, texto, bruto) "
                   "SELECT 1, 1, timestamptz '2026-12-01 00:00:00.001Z' + i * interval '13 s', 2, i, i, '', '' "
                   "FROM generate_series(1, 100) i"));
    QCOMPARE(pg.valor(kAgregados).toString(), pg.valor(kDosValores).toString());
}

// A week and a year of the same readings read from the file and from the server: the same lines.
void TstServidorAgregados::tendenciaIgualALocal()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Local a;
    QList<LeituraVariaveis> leituras;
    for (qint64 t = kInicio; t < kInicio + 20 * 86400000LL; t += 60000) {
        const QString v = QString::number((t / 60000) % 97 / 10.0, 'f', 1);
        leituras.append({kPoco, t, {valorItem(1, "Nível", " m", 1, v, v)}});
    }
    QVERIFY(a.banco.gravaLeituras(leituras));
    QVERIFY(encaminha(a.pasta.path(), pg.config(), a.banco.caminho()));
    ConsultaServidor servidor(pg.config());
    QVERIFY(servidor.abre());
    const qint64 item = servidor.itens(kPoco).constFirst().id;
    for (const qint64 dias : {1, 7, 365}) {
        const qint64 de = kInicio + 86400000LL;
        const qint64 ate = de + dias * 86400000LL;
        const SerieTendencia local = a.banco.tendencia({1}, de, ate, 600).constFirst();
        const SerieTendencia remota = servidor.tendencia(kPoco, {item}, de, ate, 600).constFirst();
        QCOMPARE(remota.passo, local.passo);
        QCOMPARE(remota.pontos.size(), local.pontos.size());
        for (qsizetype i = 0; i < local.pontos.size(); ++i) {
            QCOMPARE(remota.pontos[i].instante, local.pontos[i].instante);
            QCOMPARE(remota.pontos[i].valor, local.pontos[i].valor);
        }
    }
}

QTEST_GUILESS_MAIN(TstServidorAgregados)
#include "tst_servidor_agregados.moc"
