// The readings server under load, against a throwaway PostgreSQL cluster on this machine
// (tools/pgtemp.sh build/release/bench/bench_servidor):
//  1. forward a week of 200 items read every 2 minutes (1,008,000 values); target <= 20 s;
//  2. catch up a day offline at 5 s on 200 items (3,456,000 values); target <= 60 s, while the
//     main thread's event loop answers within 50 ms (a 10 ms timer's lateness, max and p99);
//  3. a day of one item among 100 stations x 50 items x 30 days at 15 minutes (14.4 M rows made
//     with generate_series on the server); target <= 50 ms;
//  4. the main thread's lateness while the forwarder waits on a server that accepts the
//     connection and never answers, and on one that holds its batch behind a lock.
// Forwarding (1, 2) runs alternately with its floor (pisoservidor.cpp), three times each, and
// prints "razao <measure> <program ms> <floor ms> <ratio>" from the medians.
// Prints the figures; exit status 0 even when a target is missed (the figures say so).

#include "pisoservidor.h"

#include "leituras/esquema.h"
#include "servidor/codigoservidor.h"
#include "servidor/consultaservidor.h"
#include "servidor/encaminhador.h"
#include "servidor/esquemaservidor.h"
#include "servidor/identidadeprograma.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The directory or host of the throwaway cluster, used as the host of every connection here; empty
// means the variable is unset, and main then stops with status 1.
QString socketPg()
{
    return QString::fromLocal8Bit(qgetenv("QLM_PG_SOCKET"));
}

// A database of the run's own in the throwaway cluster.
ConfigServidor novoBanco(const char *nome)
{
    {
        // The admin handle lives only inside this block, so no copy of it is left when
        // removeDatabase runs after the block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(socketPg());
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("postgres"));
        db.open();
        QSqlQuery q(db);
        // WITH (FORCE) ends any other session still on the database, so each call starts from an
        // empty database even when a previous run left one behind. The name goes into the SQL
        // unquoted, so callers pass plain lowercase identifiers.
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QLatin1String(nome)));
        // A failed CREATE is only printed: the config is returned anyway, and the later steps
        // report their own errors against it.
        if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(nome))))
            std::printf("CREATE DATABASE: %s\n", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    ConfigServidor c;
    c.ativo = true;
    c.host = socketPg();
    c.banco = QString::fromLatin1(nome);
    c.usuario = QStringLiteral("postgres");
    return c;
}

// A local database of `leituras` readings of `itens` items every `passoMs`, written in one
// transaction with the local schema.
void geraLocal(const QString &caminho, int leituras, int itens, qint64 inicio, qint64 passoMs)
{
    {
        // WAL and synchronous=NORMAL only make the generation faster. The schema is built by
        // running every statement of every step in kPassosEsquema, and user_version is then
        // stamped with kVersaoEsquema.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gera"));
        db.setDatabaseName(caminho);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        for (const auto &passo : kPassosEsquema) {
            for (const char *sql : passo)
                q.exec(QString::fromLatin1(sql));
        }
        q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersaoEsquema));
        // One transaction around all the inserts; without it SQLite's autocommit would commit each
        // of the up to 3.4 million rows separately.
        db.transaction();
        // The database is new, so the station gets id 1, items get ids 1..itens in order and
        // readings get ids 1..leituras. The value insert below relies on these ids, binding item i
        // and reading r directly.
        q.exec(
            QStringLiteral("INSERT INTO estacao(arquivo, letra, ident) VALUES ('C:\\dados\\POCO3.DAT', 'B', '0001')"));
        q.prepare(QStringLiteral("INSERT INTO item(estacao, titulo, unidade, posicao, forma, linha) VALUES (1, ?, "
                                 "'m', ?, 1, ?)"));
        for (int i = 1; i <= itens; ++i) {
            q.addBindValue(QStringLiteral("Item %1").arg(i));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("\"Item %1\",\"m\", %1, 1").arg(i));
            q.exec();
        }
        QSqlQuery l(db), v(db);
        l.prepare(QStringLiteral("INSERT INTO leitura(estacao, instante, tipo) VALUES (1, ?, 0)"));
        v.prepare(QStringLiteral("INSERT INTO valor(item, leitura, bruto, texto, numero) VALUES (?, ?, ?, ?, ?)"));
        for (int r = 1; r <= leituras; ++r) {
            // Reading r is due at inicio + (r-1)·passoMs; for the week, 5,040 readings at 120,000
            // ms span 604,800,000 ms, exactly seven days.
            l.addBindValue(inicio + (r - 1) * passoMs);
            l.exec();
            for (int i = 1; i <= itens; ++i) {
                // A repeatable value in 0.0..99.9; for r=1, i=1: (7+13)%1000/10 = 2.0. It is
                // stored three ways: raw with a dot, text with a decimal comma, and as a number.
                const double n = (r * 7 + i * 13) % 1000 / 10.0;
                v.addBindValue(i);
                v.addBindValue(r);
                v.addBindValue(QString::number(n, 'f', 1));
                v.addBindValue(QString::number(n, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
                v.addBindValue(n);
                v.exec();
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gera"));
}

// The main thread's lateness: a 10 ms timer, each tick's delay past its due time.
class Latencia : public QObject
{
public:
    // Starts measuring on construction, so the object must be created just before the work whose
    // lateness it records, with the event loop then running.
    Latencia()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 agora = m_relogio.nsecsElapsed();
            // The first tick only sets the baseline. Each later tick stores, in µs, how far the
            // gap since the previous tick exceeded 10 ms, clamped at 0; a 13.5 ms gap records
            // 3500.
            if (m_anterior > 0)
                m_atrasos.push_back(std::max<qint64>(0, agora - m_anterior - 10'000'000) / 1000);
            m_anterior = agora;
        });
        m_relogio.start();
        m_timer.start();
    }
    // Forwarding ended: what follows (the forwarder's end) is not counted.
    void para() { m_timer.stop(); }
    void imprime(const char *fase)
    {
        // Works on a copy, so printing leaves the collected ticks untouched.
        std::vector<qint64> a = m_atrasos;
        if (a.empty()) {
            std::printf("  %s: no ticks\n", fase);
            return;
        }
        std::sort(a.begin(), a.end());
        std::printf("  %s: main-thread lateness max %.1f ms, p99 %.1f ms over %zu ticks (target < 50 ms)\n", fase,
                    a.back() / 1000.0, a[a.size() * 99 / 100] / 1000.0, a.size());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_relogio;
    qint64 m_anterior = 0;
    std::vector<qint64> m_atrasos;
};

// Runs the forwarder of a folder until it is up to date; the time in ms, or -1.
qint64 encaminha(const QString &pasta, const ConfigServidor &config, int leiturasPorLote, qint64 limiteMs,
                 Latencia *latencia = nullptr)
{
    // The server config goes to a preferences file inside the folder, and the ServidorLeituras
    // reads it from there along with the folder's local database.
    const QString preferencias = pasta + QStringLiteral("/QLM-preferencias.ini");
    gravaConfigServidor(preferencias, config);
    ServidorLeituras servidor(pasta, preferencias);
    OpcoesEncaminhador opcoes;
    opcoes.leiturasPorLote = leiturasPorLote;
    servidor.setOpcoes(opcoes);
    QEventLoop laco;
    QElapsedTimer t;
    QString ultimo;
    QObject::connect(&servidor, &ServidorLeituras::estado, &laco, [&](const QString &texto) {
        ultimo = texto;
        // Two statuses end the wait: up to date, or any status starting with "Servidor
        // inacessível". Otherwise the wait ends at the single-shot limit below.
        if (texto == QStringLiteral("Servidor: em dia") || texto.startsWith(QStringLiteral("Servidor inacessível")))
            laco.quit();
    });
    QTimer::singleShot(limiteMs, &laco, &QEventLoop::quit);
    t.start();
    servidor.aplica();
    laco.exec();
    // The time is taken as the loop returns, before the latency timer and the server are stopped,
    // so shutting the forwarder down is not counted.
    const qint64 ms = t.elapsed();
    if (latencia)
        latencia->para();
    servidor.para();
    // Both a timeout and an unreachable server leave a different last status, so both give -1
    // after the last status is printed.
    if (ultimo != QStringLiteral("Servidor: em dia")) {
        std::printf("  stopped at: %s\n", qPrintable(ultimo));
        return -1;
    }
    return ms;
}

// Counts on a short-lived connection of its own; -1 when the query fails or returns no row.
qint64 contaServidor(const ConfigServidor &config, const QString &sql)
{
    qint64 n = -1;
    {
        QSqlDatabase db = preparaConexao(config, QStringLiteral("conta"));
        db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            n = q.value(0).toLongLong();
        else
            std::printf("  %s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conta"));
    return n;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Sorts its own copy; for an even size this takes the upper of the two middle elements.
    return v[v.size() / 2];
}

// The program's forwarder and its floor (pisoservidor.cpp) alternately, three times each, each
// run into a new database, over the local file in `pasta`.
void contraPiso(const char *medida, const char *nome, const QString &pasta, qint64 de, qint64 ate, qint64 limiteMs,
                bool latencia)
{
    std::vector<double> programa, piso;
    for (int vez = 1; vez <= 3; ++vez) {
        // The same name is dropped and recreated on each run, so every run of the program and of
        // the floor writes into empty tables.
        const ConfigServidor config = novoBanco(nome);
        Latencia atraso;
        const qint64 ms = encaminha(pasta, config, 250, limiteMs, &atraso);
        std::printf("  run %d: the program forwarded in %lld ms; %lld values on the server\n", vez, ms,
                    contaServidor(config, QStringLiteral("SELECT count(*) FROM qlm.valor")));
        // Lateness is printed only for the first run, and only when the caller asks for it.
        if (latencia && vez == 1)
            atraso.imprime("while catching up");
        programa.push_back(double(ms));

        const QByteArray nomePiso = QByteArray(nome) + "_piso";
        const ConfigServidor configPiso = novoBanco(nomePiso.constData());
        {
            QSqlDatabase db = preparaConexao(configPiso, QStringLiteral("piso"));
            db.open();
            QString erro;
            // The floor gets its schema and the months covering [de, ate] made before it is timed,
            // so its figure holds only the writing.
            if (!garanteEsquemaServidor(db, &erro) || !garanteMeses(db, de, ate, &erro))
                std::printf("  floor's schema: %s\n", qPrintable(erro));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("piso"));
        long long valores = 0;
        // The floor reads the same local file the program just forwarded, through a libpq
        // keyword/value connection string to its own _piso database.
        const double msPiso = encaminhaPiso((pasta + QStringLiteral("/QLM-leituras.db")).toStdString(),
                                            QStringLiteral("host=%1 dbname=%2 user=postgres")
                                                .arg(socketPg(), QString::fromLatin1(nomePiso))
                                                .toStdString(),
                                            250, &valores);
        std::printf("  run %d: the floor (C API, binary COPY, 250 readings a transaction) in %.0f ms; %lld values\n",
                    vez, msPiso, valores);
        piso.push_back(msPiso);
    }
    const double p = mediana(programa), f = mediana(piso);
    // The ratio is the program's median over the floor's; above 1 means the program is slower than
    // the floor.
    std::printf("razao %s %.0f %.0f %.2f\n", medida, p, f, p / f);
}

void semana()
{
    std::printf("1. A week of 200 items every 2 minutes (5,040 readings, 1,008,000 values)\n");
    QTemporaryDir pasta;
    const qint64 inicio = QDateTime(QDate(2026, 11, 2), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QElapsedTimer t;
    t.start();
    geraLocal(pasta.filePath(QStringLiteral("QLM-leituras.db")), 5040, 200, inicio, 120000);
    std::printf("  local database written in %lld ms (target for forwarding <= 20000 ms)\n", t.elapsed());
    // The 120 s limit is six times the 20 s target, so a slow run still completes and is reported
    // rather than cut off.
    contraPiso("encaminha_semana", "bench_semana", pasta.path(), inicio, inicio + 7 * 86400000LL, 120000, false);
}

void dia()
{
    std::printf("2. A day offline at 5 s on 200 items (17,280 readings, 3,456,000 values)\n");
    QTemporaryDir pasta;
    const qint64 inicio = QDateTime(QDate(2026, 11, 30), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QElapsedTimer t;
    t.start();
    // 17,280 readings at 5,000 ms span 86,400,000 ms, one day, which is also the range given to
    // the floor's months.
    geraLocal(pasta.filePath(QStringLiteral("QLM-leituras.db")), 17280, 200, inicio, 5000);
    std::printf("  local database written in %lld ms (target for catching up <= 60000 ms)\n", t.elapsed());
    contraPiso("encaminha_dia", "bench_dia", pasta.path(), inicio, inicio + 86400000LL, 180000, true);
}

void consulta()
{
    std::printf("3. A day of one item among 100 stations x 50 items x 30 days at 15 minutes\n");
    const ConfigServidor config = novoBanco("bench_consulta");
    const qint64 inicio = QDateTime(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // The key asked for is the one the loop below builds for s = 42: "EST042.DAT", "B", "0042".
    const ChaveEstacao estacao{QStringLiteral("EST042.DAT"), QStringLiteral("B"), QStringLiteral("0042")};
    {
        QSqlDatabase db = preparaConexao(config, QStringLiteral("gera"));
        db.open();
        QString erro;
        garanteEsquemaServidor(db, &erro);
        garanteMeses(db, inicio, inicio + 30LL * 86400000, &erro);
        QSqlQuery q(db);
        QElapsedTimer t;
        t.start();
        // Station codes made here as the program makes them (station 42 is the one asked for);
        // items by number within the station.
        QStringList codigos;
        // Codes are built with codigoEstacao from the same key pattern, zero-padded, so s = 7
        // gives "EST007.DAT" and "0007".
        for (int s = 0; s < 100; ++s)
            codigos << QString::number(
                codigoEstacao({QStringLiteral("EST%1.DAT").arg(s, 3, 10, QLatin1Char('0')), QStringLiteral("B"),
                               QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0'))}));
        // One server-side INSERT…SELECT over a cross join: 100 codes × 50 items × 2,880 quarter
        // hours (30·96) = 14,400,000 rows, with n doubling as the reading number.
        q.prepare(QStringLiteral(
            "INSERT INTO qlm.valor (estacao, item, instante, programa, leitura, numero, texto) "
            "SELECT e.codigo, i, CAST(? AS timestamptz) + n * interval '15 minutes', 1, n, (n * 7 + i) % 1000 / 10.0, "
            "NULL FROM unnest(CAST(? AS bigint[])) AS e(codigo), generate_series(1, 50) AS i, "
            "generate_series(0, 30 * 96 - 1) AS n"));
        q.addBindValue(QDateTime::fromMSecsSinceEpoch(inicio, QTimeZone::utc()).toString(Qt::ISODateWithMs));
        // The codes travel as one Postgres array literal, "{c0,c1,…}", cast to bigint[] and
        // unnested into one row per station.
        q.addBindValue(QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}'));
        if (!q.exec())
            std::printf("  generate: %s\n", qPrintable(q.lastError().text()));
        // ANALYZE gives the planner fresh statistics for the 14.4 M rows before the timed queries
        // run.
        q.exec(QStringLiteral("ANALYZE qlm.valor"));
        std::printf("  %lld rows generated on the server in %lld ms\n",
                    contaServidor(config, QStringLiteral("SELECT count(*) FROM qlm.valor")), t.elapsed());
        q = QSqlQuery(); // before its connection closes
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gera"));

    ConsultaServidor consulta(config);
    if (!consulta.abre()) {
        std::printf("  %s\n", qPrintable(consulta.erro()));
        return;
    }
    std::vector<double> tempos;
    int pontos = 0;
    // 21 queries, each on a different day (offsets 0..20 of the 30) and item (1..21), so no two
    // ask for the same rows. The first is reported on its own as the cold case, and the median is
    // index 10 of the sorted times.
    for (int rodada = 0; rodada < 21; ++rodada) {
        const qint64 de = inicio + qint64(rodada % 29) * 86400000;
        QElapsedTimer t;
        t.start();
        pontos = consulta.serie(estacao, 1 + rodada % 50, de, de + 86400000 - 1).size();
        tempos.push_back(t.nsecsElapsed() / 1e6);
    }
    const double primeira = tempos.front();
    std::sort(tempos.begin(), tempos.end());
    std::printf("  a day of one item (%d points): first %.2f ms, median %.2f ms, max %.2f ms (target <= 50 ms)\n",
                pontos, primeira, tempos[tempos.size() / 2], tempos.back());
}

void falhas()
{
    std::printf("4. The window while the forwarder waits on a server that does not answer\n");
    QTemporaryDir pasta;
    const qint64 inicio = QDateTime(QDate(2026, 11, 2), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // 500 readings of 200 items at 5 s, enough for two batches of 250 readings.
    geraLocal(pasta.filePath(QStringLiteral("QLM-leituras.db")), 500, 200, inicio, 5000);
    // A listener on the loopback that takes the connection and says nothing.
    QTcpServer mudo;
    // Listens on any free loopback port. Accepted sockets are kept and never read or closed, so
    // the client's connection stays open and unanswered, and their count is printed.
    mudo.listen(QHostAddress::LocalHost);
    QList<QTcpSocket *> aceitos;
    QObject::connect(&mudo, &QTcpServer::newConnection, &mudo, [&] { aceitos << mudo.nextPendingConnection(); });
    ConfigServidor config;
    config.ativo = true;
    config.host = QStringLiteral("127.0.0.1");
    config.porta = mudo.serverPort();
    config.banco = QStringLiteral("qlm");
    config.usuario = QStringLiteral("qlm");
    config.ssl = QStringLiteral("disable");
    {
        Latencia latencia;
        QElapsedTimer t;
        t.start();
        const qint64 ms = encaminha(pasta.path(), config, 250, 15000, &latencia);
        std::printf("  silent server: the forwarder gave up after %lld ms (connect_timeout), %lld connection(s)\n",
                    ms < 0 ? t.elapsed() : ms, qint64(aceitos.size()));
        latencia.imprime("while it waited");
    }

    // A real server whose values table another session holds locked for 5 s.
    const ConfigServidor real = novoBanco("bench_lento");
    QSqlDatabase db = preparaConexao(real, QStringLiteral("trava"));
    db.open();
    QString erro;
    garanteEsquemaServidor(db, &erro);
    db.transaction();
    // The lock is held by the open transaction on the "trava" connection until commit.
    QSqlQuery(db).exec(QStringLiteral("LOCK TABLE qlm.valor IN ACCESS EXCLUSIVE MODE"));
    // The commit runs from a timer, so it fires inside encaminha's event loop; without that nested
    // loop the lock would never be released while the forwarder waits.
    QTimer::singleShot(5000, [&db] { db.commit(); });
    {
        Latencia latencia;
        const qint64 ms = encaminha(pasta.path(), real, 250, 60000, &latencia);
        std::printf("  server holding the batch for 5 s: up to date after %lld ms\n", ms);
        latencia.imprime("while it waited");
    }
    db.close();
    // The handle is emptied before removeDatabase so no copy of the "trava" connection remains in
    // use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("trava"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering makes each printed figure appear as it is produced, even when stdout is a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (socketPg().isEmpty()) {
        std::printf("QLM_PG_SOCKET is not set: run it as tools/pgtemp.sh %s\n", argv[0]);
        return 1;
    }
    const QStringList fases = app.arguments().mid(1);
    // With no arguments every phase runs; otherwise only the phases named, and an unknown name
    // runs nothing.
    auto quer = [&fases](const char *f) { return fases.isEmpty() || fases.contains(QLatin1String(f)); };
    if (quer("semana"))
        semana();
    if (quer("dia"))
        dia();
    if (quer("consulta"))
        consulta();
    if (quer("falhas"))
        falhas();
    return 0;
}
