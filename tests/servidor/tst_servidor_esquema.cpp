// The server's schema on a real PostgreSQL: created on the first connection, upgraded from an old
// version, refused when newer, made once by two programs at once; the monthly partitions; the
// arrays a batch travels in; the "Testar" check.

#include "pgteste.h"

#include "servidor/conexaoservidor.h"
#include "servidor/esquemaservidor.h"
#include "servidor/listapg.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimeZone>

#include <cmath>

// Tests of the server schema against a live PostgreSQL. Before every test function, init calls
// QLM_EXIGE_SERVIDOR, and each test then opens its own BancoPgTeste, so no test depends on what
// another one left behind.
class TstServidorEsquema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QLM_EXIGE_SERVIDOR(); }
    void criadoNaPrimeiraConexao();
    void versaoAntigaAtualizada();
    void versao2GanhaAlarmes();
    void versaoMaisNovaRecusada();
    void doisProgramasAoMesmoTempo();
    void particoesPorMes();
    void listas_data();
    void listas();
    void teste_data();
    void teste();
    void testeConecta();
};

namespace {
// Returns the ordinary and partitioned tables ('r', 'p') of schema qlm sorted by name. Partitions
// are excluded, so the monthly child tables never show up and the result can be compared with a
// fixed list.
QStringList tabelas(BancoPgTeste &pg)
{
    QStringList r;
    QSqlQuery q(pg.db());
    q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = 'qlm' AND c.relkind IN ('r', 'p') AND NOT c.relispartition "
                          "ORDER BY 1"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}
} // namespace

void TstServidorEsquema::criadoNaPrimeiraConexao()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QSqlDatabase db = pg.db();
    // A database that has never been prepared reports version 0.
    QCOMPARE(versaoEsquemaServidor(db), 0);
    QString erro;
    QVERIFY2(garanteEsquemaServidor(db, &erro), qPrintable(erro));
    QCOMPARE(versaoEsquemaServidor(db), kVersaoEsquemaServidor);
    // The query sorts by name, so the expected list of ten tables must stay in alphabetical order.
    QCOMPARE(tabelas(pg), (QStringList{"agregado", "alarme", "esquema", "estacao", "item", "leitura", "parametro",
                                       "programa", "troca", "valor"}));
    // Readings, values and the journal grow without end: by month.
    QCOMPARE(pg.conta("SELECT count(*) FROM pg_partitioned_table p JOIN pg_class c ON c.oid = p.partrelid "
                      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'qlm'"),
             qint64(3));
    // Every key leads with the station, except the programs' own table.
    QSqlQuery q(db);
    // For each index on a top-level qlm table, except programa and esquema, reads the first column
    // of its key (indkey[0]).
    QVERIFY(q.exec("SELECT c.relname, a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                   "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND "
                   "a.attnum = i.indkey[0] WHERE n.nspname = 'qlm' AND NOT c.relispartition AND c.relname NOT IN "
                   "('programa', 'esquema')"));
    int indices = 0;
    while (q.next()) {
        ++indices;
        // Both sides are built as "column em table" so that a failure message names the table
        // whose key starts with the wrong column.
        QCOMPARE(q.value(1).toString() + " em " + q.value(0).toString(), "estacao em " + q.value(0).toString());
    }
    // Requiring at least seven indexes keeps the loop above from passing when it finds none.
    QVERIFY(indices >= 7);
    // A second connection finds it done.
    QVERIFY2(garanteEsquemaServidor(db, &erro), qPrintable(erro));
}

void TstServidorEsquema::versaoAntigaAtualizada()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QSqlDatabase db = pg.db();
    QString erro;
    // The third argument builds the schema at version 1. The checks below show that this version
    // has no troca table.
    QVERIFY2(garanteEsquemaServidor(db, &erro, 1), qPrintable(erro));
    QCOMPARE(versaoEsquemaServidor(db), 1);
    QVERIFY(!tabelas(pg).contains("troca"));
    QSqlQuery q(db);
    // The seed data uses the version 1 layout: a program whose leitura_enviada is 42, and a
    // reading in March 2026. The March partitions must exist before a reading can be inserted.
    QVERIFY(q.exec("INSERT INTO qlm.programa (uuid, banco, leitura_enviada) "
                   "VALUES ('0b8e9c3e-1d7a-4a56-9a43-3f1a7e0c2b11', 'QLM-leituras.db', 42)"));
    QVERIFY(q.exec("SELECT qlm.garante_meses('2026-03-10', '2026-03-10')"));
    QVERIFY(q.exec("INSERT INTO qlm.leitura VALUES (7, '2026-03-10 12:00Z', 1, 42, 0)"));

    QVERIFY2(garanteEsquemaServidor(db, &erro), qPrintable(erro));
    QCOMPARE(versaoEsquemaServidor(db), kVersaoEsquemaServidor);
    QVERIFY(tabelas(pg).contains("troca"));
    // Packs two columns into one number: 42 * 1000 + 0 = 42000. The value shows that
    // leitura_enviada survived the upgrade and the new troca_enviada starts at 0.
    QCOMPARE(pg.conta("SELECT leitura_enviada * 1000 + troca_enviada FROM qlm.programa"), qint64(42000));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura WHERE leitura = 42"), qint64(1));
    // The new partitioned table gets its months like the others.
    QVERIFY(q.exec("SELECT qlm.garante_meses('2026-03-10', '2026-03-10')"));
    // The table added by the upgrade gets a partition named troca_2026_03, the same month naming
    // the other tables use.
    QCOMPARE(pg.conta("SELECT count(*) FROM pg_class WHERE relname = 'troca_2026_03'"), qint64(1));
}

void TstServidorEsquema::versao2GanhaAlarmes()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QSqlDatabase db = pg.db();
    QString erro;
    // Builds the schema at version 2, which already has troca, so one reading and one change can
    // be inserted before the upgrade.
    QVERIFY2(garanteEsquemaServidor(db, &erro, 2), qPrintable(erro));
    QSqlQuery q(db);
    QVERIFY(q.exec("INSERT INTO qlm.programa (uuid, banco, leitura_enviada, troca_enviada) "
                   "VALUES ('0b8e9c3e-1d7a-4a56-9a43-3f1a7e0c2b11', 'QLM-leituras.db', 42, 7)"));
    QVERIFY(q.exec("SELECT qlm.garante_meses('2026-03-10', '2026-03-10')"));
    QVERIFY(q.exec("INSERT INTO qlm.leitura VALUES (7, '2026-03-10 12:00Z', 1, 42, 0)"));
    QVERIFY(q.exec("INSERT INTO qlm.troca (estacao, instante, programa, troca, duracao, tipo, resultado) "
                   "VALUES (7, '2026-03-10 12:00Z', 1, 7, 600, 0, 0)"));

    QVERIFY2(garanteEsquemaServidor(db, &erro), qPrintable(erro));
    QCOMPARE(versaoEsquemaServidor(db), kVersaoEsquemaServidor);
    QVERIFY(tabelas(pg).contains("alarme"));
    // Every mark kept; alarms start from the first change.
    QCOMPARE(pg.valor("SELECT leitura_enviada || ' ' || troca_enviada || ' ' || alarme_enviado FROM qlm.programa")
                 .toString(),
             QStringLiteral("42 7 0"));
    // One reading and one change give 1 * 10 + 1 = 11. A lost row on either side changes the
    // number.
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura") * 10 + pg.conta("SELECT count(*) FROM qlm.troca"),
             qint64(11));
}

void TstServidorEsquema::versaoMaisNovaRecusada()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QSqlDatabase db = pg.db();
    QString erro;
    QVERIFY(garanteEsquemaServidor(db, &erro));
    // Simulates a database left behind by a newer program.
    QVERIFY(QSqlQuery(db).exec("UPDATE qlm.esquema SET versao = 99"));
    // The upgrade must be refused with the message below, and the version must stay at 99 instead
    // of being rewritten.
    QVERIFY(!garanteEsquemaServidor(db, &erro));
    QCOMPARE(erro, QStringLiteral("o esquema qlm do servidor (versão 99) é mais novo que o deste programa (%1)")
                       .arg(kVersaoEsquemaServidor));
    QCOMPARE(versaoEsquemaServidor(db), 99);
}

void TstServidorEsquema::doisProgramasAoMesmoTempo()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    const ConfigServidor config = pg.config();
    // Each thread writes only its own slot of erros. The main thread reads them only after every
    // wait() has returned, so the array needs no lock.
    QString erros[4];
    QList<QThread *> linhas;
    for (int i = 0; i < 4; ++i) {
        linhas << QThread::create([&config, &erros, i] {
            // Each thread uses its own connection name, because Qt registers connections by name
            // and a connection may only be used in the thread that created it.
            const QString nome = QStringLiteral("simultanea-%1").arg(i);
            {
                QSqlDatabase db = preparaConexao(config, nome);
                if (!db.open())
                    erros[i] = db.lastError().text();
                else if (!garanteEsquemaServidor(db, &erros[i]) || !garanteMeses(db, 0, 86400000LL * 40, &erros[i]))
                    erros[i] += QStringLiteral(" (falhou)");
                // The inner block ends and its QSqlDatabase handle is released before
                // removeDatabase. Removing a connection that is still referenced would make Qt
                // warn that it is still in use.
                db.close();
            }
            QSqlDatabase::removeDatabase(nome);
        });
        linhas.last()->start();
    }
    for (QThread *t : linhas) {
        // A thread is deleted only after it has finished. A thread still running after 60 s fails
        // the test.
        QVERIFY(t->wait(60000));
        delete t;
    }
    for (const QString &e : erros)
        QVERIFY2(e.isEmpty(), qPrintable(e));
    // Four programs ran the creation at once, yet esquema holds exactly one row, at the current
    // version.
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.esquema"), qint64(1));
    QCOMPARE(pg.conta("SELECT versao FROM qlm.esquema"), qint64(kVersaoEsquemaServidor));
}

void TstServidorEsquema::particoesPorMes()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QSqlDatabase db = pg.db();
    QString erro;
    QVERIFY(garanteEsquemaServidor(db, &erro));
    // 2026-12-31 23:59:59.999 UTC to 2027-02-01 00:00 UTC: three months across a year.
    const qint64 de = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 ate = QDateTime(QDate(2027, 2, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QVERIFY2(garanteMeses(db, de, ate, &erro), qPrintable(erro));
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT c.relname FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
                   "JOIN pg_class p ON p.oid = i.inhparent WHERE p.relname = 'valor' ORDER BY 1"));
    QStringList meses;
    while (q.next())
        meses << q.value(0).toString();
    // The month is zero-padded, so sorting the names by text also sorts them by date.
    QCOMPARE(meses, (QStringList{"valor_2026_12", "valor_2027_01", "valor_2027_02"}));
    // Both ends land in their month, whatever the session's time zone.
    QVERIFY(q.exec("SET TIME ZONE 'America/Sao_Paulo'"));
    // The timestamps are built from milliseconds since the epoch, so no text is parsed in the
    // session's time zone.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO qlm.leitura VALUES (1, timestamptz 'epoch' + %1 * interval '1 ms', 1, "
                                  "1, 0), (1, timestamptz 'epoch' + %2 * interval '1 ms', 1, 2, 0)")
                       .arg(de)
                       .arg(ate)));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura_2026_12"), qint64(1));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura_2027_02"), qint64(1));
    // Again: nothing new, no error.
    QVERIFY2(garanteMeses(db, de, ate, &erro), qPrintable(erro));
}

void TstServidorEsquema::listas_data()
{
    QTest::addColumn<QStringList>("textos");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("simples") << QStringList{"abc", "Nível (m)"} << QStringList{"abc", "Nível (m)"};
    QTest::newRow("aspas e barras") << QStringList{"\"12,5\"", "a\\b", "{x}", "NULL"}
                                    << QStringList{"\"12,5\"", "a\\b", "{x}", "NULL"};
    QTest::newRow("vazio e espaços") << QStringList{"", "  7 "} << QStringList{"", "  7 "};
    // A NUL character cannot travel in the text array and is dropped, leaving "ab".
    QTest::newRow("NUL cai fora") << QStringList{QStringLiteral("a") + QChar(0) + "b"} << QStringList{"ab"};
    // Control characters and accented or symbol characters come back unchanged.
    QTest::newRow("controles e 1252") << QStringList{"\x05\r\n\t", "ção²°"} << QStringList{"\x05\r\n\t", "ção²°"};
}

void TstServidorEsquema::listas()
{
    QFETCH(QStringList, textos);
    QFETCH(QStringList, esperado);
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    ListaPg lista, numeros;
    for (const QString &t : textos)
        lista.texto(t);
    // The second argument true appends a null element, which is why "<nulo>" is added to the
    // expected list.
    lista.texto(QString(), true);
    // The values cover a negative fraction, a very large number, an empty optional that must
    // become NULL, and NaN.
    for (const std::optional<double> n : {std::optional<double>(-0.5), std::optional<double>(1e300),
                                          std::optional<double>(), std::optional<double>(NAN)})
        numeros.numero(n);
    QSqlQuery q(pg.db());
    // WITH ORDINALITY and ORDER BY n keep the array's order. The column t IS NULL tells a real
    // null apart from the four-letter text "NULL" in the "aspas e barras" row.
    q.prepare("SELECT t, t IS NULL FROM unnest(CAST(? AS text[])) WITH ORDINALITY AS u(t, n) ORDER BY n");
    q.addBindValue(lista.literal());
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList lidos;
    while (q.next())
        lidos << (q.value(1).toBool() ? QStringLiteral("<nulo>") : q.value(0).toString());
    QCOMPARE(lidos, esperado + QStringList{"<nulo>"});

    q.prepare("SELECT coalesce(CAST(n AS text), '<nulo>') FROM unnest(CAST(? AS float8[])) WITH ORDINALITY AS u(n, i) "
              "ORDER BY i");
    q.addBindValue(numeros.literal());
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    lidos.clear();
    while (q.next())
        lidos << q.value(0).toString();
    // The expected texts follow PostgreSQL's float8 output: 1e300 prints as 1e+300, and NaN
    // survives as a value rather than turning into NULL.
    QCOMPARE(lidos, (QStringList{"-0.5", "1e+300", "<nulo>", "NaN"}));
}

void TstServidorEsquema::teste_data()
{
    // The rows come from linhasInacessivel. teste() fetches a column named motivo from them.
    linhasInacessivel();
}

void TstServidorEsquema::teste()
{
    QFETCH(QString, motivo);
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QTemporaryDir vazio;
    // The configuration comes from the current data row, with an empty temporary folder as its
    // path.
    const ConfigServidor config = configDaLinha(pg, vazio.path());

    TesteConexao teste;
    QSignalSpy concluido(&teste, &TesteConexao::concluido);
    QVERIFY(teste.inicia(config));
    // A second start while the first is still running must be refused.
    QVERIFY(!teste.inicia(config)); // one at a time
    QVERIFY(concluido.wait(30000));
    // The first argument of the first concluido emission, read as a ResultadoTeste.
    const auto r = concluido.first().first().value<ResultadoTeste>();
    QVERIFY(!r.ok);
    QVERIFY2(r.texto.contains(motivo), qPrintable(r.texto));
    // After concluido has arrived, the check is no longer in progress, so a new one could start.
    QVERIFY(!teste.emAndamento());
}

void TstServidorEsquema::testeConecta()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    ResultadoTeste r = testaConexao(pg.config());
    QVERIFY2(r.ok, qPrintable(r.texto));
    // On a database without schema qlm, the check succeeds and says the schema will be created on
    // the first send. The prefix "PostgreSQL 1" accepts any server whose major version begins with
    // 1.
    QVERIFY2(r.texto.startsWith("Conectado ao PostgreSQL 1") &&
                 r.texto.endsWith("O esquema qlm será criado no primeiro envio."),
             qPrintable(r.texto));
    QSqlDatabase db = pg.db();
    QString erro;
    QVERIFY(garanteEsquemaServidor(db, &erro));
    r = testaConexao(pg.config());
    // Once the schema exists, the same check ends with the current version number instead.
    QVERIFY2(r.texto.endsWith(QStringLiteral(", esquema qlm versão %1.").arg(kVersaoEsquemaServidor)),
             qPrintable(r.texto));
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TstServidorEsquema)
#include "tst_servidor_esquema.moc"
