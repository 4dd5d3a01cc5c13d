// The readings database: the rollups. The rolling up, once, of the readings an upgraded file
// already had, on a thread and connection of its own while readings go on being stored; and the
// trend's series by range, from the values or from the rollups.
#include "leituras/bancoleituras.h"

#include "leituras/agregadossqlite.h"
#include "leituras/bancoleituras_p.h"
#include "leituras/tendencia.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
// Readings a step: a few hundred thousand values at most, so that the write lock each step takes
// holds the program's own writes back for a fraction of a second.
constexpr qint64 kLeiturasPorEtapa = 2000;

// One variables reading of the step, with its station, instant and interval (0 where the interval
// was stored null); the list stays in id order so that etapa can find a value's reading by binary
// search.
struct LeituraEtapa
{
    qint64 id, estacao, instante, intervalo;
};

// True only on SQLITE_OK; the message is dropped, but the error code stays on db for
// sqlite3_errcode.
bool executa(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace

AgregacaoFundo::AgregacaoFundo(const QString &caminho, Progresso progresso, Fim fim)
    : m_caminho(caminho.toUtf8()), m_progresso(std::move(progresso)), m_fim(std::move(fim))
{
    // The thread starts at once, and m_fim runs on it with roda()'s result, not on the caller's
    // thread, so the callbacks must hand their work over to the right thread themselves.
    m_linha = std::thread([this] { m_fim(roda()); });
}

AgregacaoFundo::~AgregacaoFundo()
{
    // The flag is only looked at between steps, so destruction waits for a step in progress,
    // including its waits on a busy file, before join returns.
    m_parar = true;
    m_linha.join();
}

// Works on its own read-write connection, one step of at most kLeiturasPorEtapa reading ids at a
// time, until feito_ate reaches pendente_ate; true only when that happens, false on a failed open,
// a stop or any error other than busy.
bool AgregacaoFundo::roda()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(m_caminho.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed either way.
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, bancoleituras::kEsperaOcupadoMs);
    bool ok = false;
    // The feito_ate seen on the first pass, so that the percentage counts only this run's work:
    // pendente 10000, feito 4000 at start, after the step to 6000 it reports 100*2000/6000 = 33.
    qint64 inicio = -1;
    while (!m_parar) {
        qint64 pendente = 0, feito = 0;
        {
            ComandoSqlite q(db, "SELECT pendente_ate, feito_ate FROM agregacao");
            if (!q.valido())
                break;
            // With no row both stay 0, and the loop ends with ok set.
            if (sqlite3_step(q.stmt()) == SQLITE_ROW) {
                pendente = sqlite3_column_int64(q.stmt(), 0);
                feito = sqlite3_column_int64(q.stmt(), 1);
            }
        }
        if (inicio < 0)
            inicio = feito;
        if (feito >= pendente) {
            ok = true;
            break;
        }
        // feito 4000, pendente 5000: min(5000, 6000) = 5000, so the last step is shorter.
        const qint64 ate = std::min(pendente, feito + kLeiturasPorEtapa);
        if (!etapa(db, feito, ate)) {
            // Another connection held the file past the wait: the same step again, a little later.
            if ((sqlite3_errcode(db) & 0xFF) != SQLITE_BUSY)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        m_progresso(int(100 * (ate - inicio) / std::max<qint64>(1, pendente - inicio)));
    }
    sqlite3_close(db);
    return ok;
}

// Each station's item ids are read once and kept in m_itens for the whole run; the reference
// returned points into the hash and holds only until the next insertion.
const std::vector<qint64> &AgregacaoFundo::itensDe(sqlite3 *db, qint64 estacao)
{
    auto it = m_itens.find(estacao);
    if (it != m_itens.end())
        return *it;
    std::vector<qint64> ids;
    ComandoSqlite q(db, "SELECT id FROM item WHERE estacao = ? ORDER BY id");
    if (q.valido()) {
        sqlite3_bind_int64(q.stmt(), 1, estacao);
        while (sqlite3_step(q.stmt()) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(q.stmt(), 0));
    }
    return *m_itens.insert(estacao, std::move(ids));
}

// Gathers the step's variables readings and their stations, feeds each item's values for ids
// (feito, ate] to the Agregador, keeps the rollups in memory, then writes them and advances
// feito_ate in one write transaction.
bool AgregacaoFundo::etapa(sqlite3 *db, qint64 feito, qint64 ate)
{
    // What the step reads was written before the upgrade and never changes: it is read before
    // the write lock is taken.
    std::vector<LeituraEtapa> leituras;
    std::vector<qint64> estacoes;
    {
        ComandoSqlite q(db, "SELECT id, estacao, instante, coalesce(intervalo, 0) FROM leitura "
                            "WHERE id > ? AND id <= ? AND tipo = 0 ORDER BY id");
        if (!q.valido())
            return false;
        sqlite3_bind_int64(q.stmt(), 1, feito);
        sqlite3_bind_int64(q.stmt(), 2, ate);
        while (sqlite3_step(q.stmt()) == SQLITE_ROW) {
            leituras.push_back({sqlite3_column_int64(q.stmt(), 0), sqlite3_column_int64(q.stmt(), 1),
                                sqlite3_column_int64(q.stmt(), 2), sqlite3_column_int64(q.stmt(), 3)});
            // A linear search: a step's readings come from few stations.
            if (std::find(estacoes.begin(), estacoes.end(), leituras.back().estacao) == estacoes.end())
                estacoes.push_back(leituras.back().estacao);
        }
    }
    std::vector<Agregado> agregados;
    Agregador agregador([&](const Agregado &a) {
        agregados.push_back(a);
        return true;
    });
    // One prepared statement for every item, bound again each time and reset after its rows.
    ComandoSqlite valores(db, "SELECT leitura, numero FROM valor WHERE item = ? AND leitura > ? AND leitura <= ?");
    if (!valores.valido())
        return false;
    for (const qint64 estacao : estacoes) {
        for (const qint64 item : itensDe(db, estacao)) {
            sqlite3_stmt *st = valores.stmt();
            sqlite3_bind_int64(st, 1, item);
            sqlite3_bind_int64(st, 2, feito);
            sqlite3_bind_int64(st, 3, ate);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(st, 0);
                const auto l = std::lower_bound(leituras.begin(), leituras.end(), id,
                                                [](const LeituraEtapa &a, qint64 b) { return a.id < b; });
                // Values of readings not in the list, those of other types, are skipped.
                if (l == leituras.end() || l->id != id)
                    continue;
                agregador.acumula(item, l->instante,
                                  sqlite3_column_type(st, 1) == SQLITE_NULL
                                      ? std::nullopt
                                      : std::optional<double>(sqlite3_column_double(st, 1)),
                                  l->intervalo);
            }
            sqlite3_reset(st);
        }
    }
    // Flushes what the Agregador still holds into agregados before the write.
    agregador.conclui();
    // IMMEDIATE takes the write lock at the start, so a busy file fails here, after the busy wait,
    // and not halfway through the writes.
    if (!executa(db, "BEGIN IMMEDIATE"))
        return false;
    const bool ok = [&] {
        // Two programs on one file: the step is done once.
        ComandoSqlite q(db, "SELECT feito_ate FROM agregacao");
        if (!q.valido() || sqlite3_step(q.stmt()) != SQLITE_ROW)
            return false;
        // If another connection already moved feito_ate, nothing is written and the step counts as
        // done; roda then reads the markers again.
        if (sqlite3_column_int64(q.stmt(), 0) != feito)
            return true;
        GravacaoAgregados gravacao(db);
        if (!gravacao.grava(agregados))
            return false;
        ComandoSqlite marca(db, "UPDATE agregacao SET feito_ate = ?");
        if (!marca.valido())
            return false;
        sqlite3_bind_int64(marca.stmt(), 1, ate);
        return sqlite3_step(marca.stmt()) == SQLITE_DONE;
    }();
    if (ok && executa(db, "COMMIT"))
        return true;
    // The step's error code stays for roda() through the rollback.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Starts only when pendente_ate is past feito_ate; each start gets a new generation, and both
// callbacks are queued onto this object's thread, where anything from an old generation or after
// the worker is gone is dropped.
void BancoLeituras::iniciaAgregacao()
{
    bool pendente = false;
    {
        ComandoSqlite q(handleSqlite(d->db()), "SELECT pendente_ate > feito_ate FROM agregacao");
        pendente = q.valido() && sqlite3_step(q.stmt()) == SQLITE_ROW && sqlite3_column_int(q.stmt(), 0) != 0;
    }
    if (!pendente)
        return;
    d->progressoAgregacao = 0;
    const quint64 geracao = ++d->geracaoAgregacao;
    d->agregacao = std::make_unique<AgregacaoFundo>(
        d->caminho,
        [this, geracao](int porcento) {
            QMetaObject::invokeMethod(
                this,
                [this, geracao, porcento] {
                    if (geracao != d->geracaoAgregacao || !d->agregacao)
                        return;
                    d->progressoAgregacao = porcento;
                    Q_EMIT agregacaoProgrediu(porcento);
                },
                Qt::QueuedConnection);
        },
        [this, geracao](bool ok) {
            QMetaObject::invokeMethod(
                this,
                [this, geracao, ok] {
                    if (geracao != d->geracaoAgregacao || !d->agregacao)
                        return;
                    // Resetting joins the worker thread, which has by now returned from m_fim.
                    d->agregacao.reset();
                    // On failure the last progress reported is kept.
                    d->progressoAgregacao = ok ? 100 : d->progressoAgregacao;
                    Q_EMIT agregacaoConcluida(ok);
                },
                Qt::QueuedConnection);
        });
}

void BancoLeituras::paraAgregacao()
{
    // The generation moves first, so that progress or an end the stopped worker already queued is
    // ignored; the reset then sets the stop flag and joins.
    ++d->geracaoAgregacao;
    d->agregacao.reset();
}

bool BancoLeituras::agregando() const
{
    return d->agregacao != nullptr;
}

int BancoLeituras::progressoAgregacao() const
{
    // With no rollup running, all is taken as done.
    return d->agregacao ? d->progressoAgregacao : 100;
}

QList<Agregado> BancoLeituras::agregados(qint64 item, qint64 passo, qint64 de, qint64 ate) const
{
    if (!d->aberto)
        return {};
    return leAgregados(handleSqlite(d->db()), item, passo, de, ate);
}

// Each item's step is chosen from the rollups of the last step in kPassosAgregado (an empty list
// while a rollup runs); a step of 0 means raw values, read for all such items in one series call
// and put back in place through ondeBrutos.
QList<SerieTendencia> BancoLeituras::tendencia(const QList<qint64> &itens, qint64 de, qint64 ate, int pixels) const
{
    QList<SerieTendencia> r(itens.size());
    if (!d->aberto || itens.isEmpty())
        return r;
    // Until every reading is rolled up, the rollups would show less than there is.
    QList<qint64> brutos;
    QList<qsizetype> ondeBrutos;
    sqlite3 *db = handleSqlite(d->db());
    for (qsizetype k = 0; k < itens.size(); ++k) {
        const QList<Agregado> horas =
            d->agregacao ? QList<Agregado>() : leAgregados(db, itens[k], kPassosAgregado.back(), de, ate);
        const qint64 passo = passoTendencia(de, ate, pixels, horas);
        if (passo == 0) {
            brutos << itens[k];
            ondeBrutos << k;
            continue;
        }
        r[k].passo = passo;
        // When the chosen step is the last one, the rollups already read serve again, sparing a
        // query.
        r[k].pontos =
            pontosAgregados(passo == kPassosAgregado.back() ? horas : leAgregados(db, itens[k], passo, de, ate));
    }
    if (!brutos.isEmpty()) {
        // value(i) gives an empty list for a missing series.
        const QList<QList<PontoSerie>> s = series(brutos, de, ate);
        for (qsizetype i = 0; i < brutos.size(); ++i)
            r[ondeBrutos[i]].pontos = s.value(i);
    }
    return r;
}
