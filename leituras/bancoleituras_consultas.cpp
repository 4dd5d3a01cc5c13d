// The readings database: the queries of the page, the trend window, the export and the journal.
#include "leituras/bancoleituras.h"

#include "leituras/bancoleituras_p.h"
#include "serial/clock.h"
#include "leituras/linhatroca.h"
#include "leituras/provaleituras.h"
#include "leituras/sqlitedireto.h"

#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

using bancoleituras::chave;

namespace {
std::optional<double> numeroDe(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}
} // namespace

// In id order; empty when the file is closed or the query fails.
QList<ChaveEstacao> BancoLeituras::estacoes() const
{
    QList<ChaveEstacao> r;
    if (!d->aberto)
        return r;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT arquivo, letra, ident FROM estacao ORDER BY id")))
        return r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return r;
}

// Ids found are cached in d->estacoes by chave; a station not found is not cached, so it is looked
// for again on every call.
std::optional<qint64> BancoLeituras::idEstacao(const ChaveEstacao &estacao) const
{
    if (!d->aberto)
        return std::nullopt;
    if (auto it = d->estacoes.constFind(chave(estacao)); it != d->estacoes.cend())
        return *it;
    QSqlQuery q(d->db());
    q.prepare(QStringLiteral("SELECT id FROM estacao WHERE arquivo = ? AND letra = ? AND ident = ?"));
    q.bindValue(0, estacao.arquivo);
    q.bindValue(1, estacao.letra);
    q.bindValue(2, estacao.ident);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const qint64 id = q.value(0).toLongLong();
    d->estacoes.insert(chave(estacao), id);
    return id;
}

namespace {
// The station's last variables reading in db, by its station id.
std::optional<UltimaLeitura> ultimaDe(const QSqlDatabase &db, qint64 est)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only variables readings (tipo 0); between readings with the same instant, the higher id
    // wins.
    q.prepare(QStringLiteral("SELECT id, instante FROM leitura WHERE estacao = ? AND tipo = 0 "
                             "ORDER BY instante DESC, id DESC LIMIT 1"));
    q.bindValue(0, est);
    if (!q.exec() || !q.next())
        return std::nullopt;
    UltimaLeitura r;
    r.leitura = q.value(0).toLongLong();
    r.instante = q.value(1).toLongLong();
    // The first result is released before the same query is prepared again.
    q.finish();
    // Through the station's items: the key of valor starts with the item.
    q.prepare(QStringLiteral("SELECT i.id, i.titulo, i.unidade, i.forma, i.posicao, i.linha, v.bruto, v.texto, "
                             "v.numero FROM item i JOIN valor v ON v.item = i.id AND v.leitura = ? "
                             "WHERE i.estacao = ? ORDER BY i.id"));
    q.bindValue(0, r.leitura);
    q.bindValue(1, est);
    if (!q.exec())
        return std::nullopt;
    while (q.next()) {
        r.valores.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                          q.value(4).toInt(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                          numeroDe(q.value(8))});
    }
    // A damaged page may end the rows early: half a reading is no reading.
    if (q.lastError().isValid())
        return std::nullopt;
    return r;
}

// Reads another file through a read-only connection of its own, named nome; the QSqlDatabase lives
// in an inner block so that no copy of it remains when removeDatabase runs.
std::optional<UltimaLeitura> ultimaNoArquivo(const QString &caminho, const QString &nome, const ChaveEstacao &e)
{
    std::optional<UltimaLeitura> r;
    const SemRastro semRastro(caminho);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT id FROM estacao WHERE arquivo = ? AND letra = ? AND ident = ?"));
            q.bindValue(0, e.arquivo);
            q.bindValue(1, e.letra);
            q.bindValue(2, e.ident);
            if (q.exec() && q.next()) {
                const qint64 est = q.value(0).toLongLong();
                q.finish();
                // The station's id in that file, not in the open one.
                r = ultimaDe(db, est);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}
} // namespace

std::optional<UltimaLeitura> BancoLeituras::ultimaLeitura(const ChaveEstacao &estacao) const
{
    const auto est = idEstacao(estacao);
    if (!est)
        return std::nullopt;
    return ultimaDe(d->db(), *est);
}

// When the open file has nothing for the station, the last reading is looked for in the file kept
// in d->danificado, if there is one.
std::optional<UltimaLeitura> BancoLeituras::ultimaLeituraLembrada(const ChaveEstacao &estacao) const
{
    if (auto r = ultimaLeitura(estacao))
        return r;
    if (d->danificado.isEmpty())
        return std::nullopt;
    return ultimaNoArquivo(d->danificado, d->nome + QStringLiteral("-danificado"), estacao);
}

QList<ItemRegistrado> BancoLeituras::itens(const ChaveEstacao &estacao) const
{
    QList<ItemRegistrado> r;
    const auto est = idEstacao(estacao);
    if (!est)
        return r;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    // The first and last instants come from the lowest and highest reading id among the item's
    // values; for an item with no values they are null, and toLongLong turns them into 0.
    q.prepare(QStringLiteral(
        "SELECT i.id, i.titulo, i.unidade, i.forma, i.posicao, i.linha, "
        "(SELECT l.instante FROM leitura l WHERE l.id = (SELECT min(v.leitura) FROM valor v WHERE v.item = i.id)), "
        "(SELECT l.instante FROM leitura l WHERE l.id = (SELECT max(v.leitura) FROM valor v WHERE v.item = i.id)) "
        "FROM item i WHERE i.estacao = ? ORDER BY i.posicao, i.id"));
    q.bindValue(0, *est);
    if (!q.exec())
        return r;
    while (q.next()) {
        r.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                  q.value(4).toInt(), q.value(5).toString(), q.value(6).toLongLong(), q.value(7).toLongLong()});
    }
    return r;
}

// One item through series; an empty series when nothing comes back.
QList<PontoSerie> BancoLeituras::serie(qint64 item, qint64 de, qint64 ate) const
{
    const auto r = series({item}, de, ate);
    return r.isEmpty() ? QList<PontoSerie>() : r.first();
}

// Each item's station is looked up; that station's readings in the time range are read once and
// shared by its items in porEstacao; then the item's values between the first and last reading id
// are merged with them by a cursor that only moves forward.
QList<QList<PontoSerie>> BancoLeituras::series(const QList<qint64> &itens, qint64 de, qint64 ate) const
{
    QList<QList<PontoSerie>> r(itens.size());
    if (!d->aberto || itens.isEmpty())
        return r;
    sqlite3 *db = handleSqlite(d->db());
    // The readings of the item's station in the range come from the leitura index (id, time);
    // the values are then one key range of valor per item, matched to them by id.
    ComandoSqlite estacao(db, "SELECT estacao FROM item WHERE id = ?");
    ComandoSqlite leituras(db, "SELECT id, instante, intervalo FROM leitura WHERE estacao = ? AND tipo = 0 "
                               "AND instante BETWEEN ? AND ? ORDER BY instante");
    ComandoSqlite valores(db, "SELECT leitura, numero FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?");
    if (!estacao.valido() || !leituras.valido() || !valores.valido())
        return r;
    struct Instante
    {
        qint64 id, instante, intervalo;
    };
    QHash<qint64, std::vector<Instante>> porEstacao; // by id
    for (qsizetype k = 0; k < itens.size(); ++k) {
        sqlite3_bind_int64(estacao.stmt(), 1, itens[k]);
        const bool achou = sqlite3_step(estacao.stmt()) == SQLITE_ROW;
        const qint64 est = achou ? sqlite3_column_int64(estacao.stmt(), 0) : 0;
        sqlite3_reset(estacao.stmt());
        // An unknown item keeps its empty series.
        if (!achou)
            continue;
        auto it = porEstacao.find(est);
        if (it == porEstacao.end()) {
            std::vector<Instante> lidos;
            sqlite3_stmt *st = leituras.stmt();
            sqlite3_bind_int64(st, 1, est);
            sqlite3_bind_int64(st, 2, de);
            sqlite3_bind_int64(st, 3, ate);
            while (sqlite3_step(st) == SQLITE_ROW)
                lidos.push_back(
                    {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)});
            sqlite3_reset(st);
            // In time order, which is id order unless the clock was set back.
            const auto porId = [](const Instante &a, const Instante &b) { return a.id < b.id; };
            if (!std::is_sorted(lidos.begin(), lidos.end(), porId))
                std::sort(lidos.begin(), lidos.end(), porId);
            it = porEstacao.insert(est, std::move(lidos));
        }
        const std::vector<Instante> &lidos = *it;
        if (lidos.empty())
            continue;
        QList<PontoSerie> &pontos = r[k];
        pontos.reserve(qsizetype(lidos.size()));
        sqlite3_stmt *st = valores.stmt();
        sqlite3_bind_int64(st, 1, itens[k]);
        // Ids between the ends may belong to readings outside the time range or of another type;
        // the merge skips them.
        sqlite3_bind_int64(st, 2, lidos.front().id);
        sqlite3_bind_int64(st, 3, lidos.back().id);
        auto pos = lidos.begin();
        while (sqlite3_step(st) == SQLITE_ROW) {
            const qint64 leitura = sqlite3_column_int64(st, 0);
            while (pos != lidos.end() && pos->id < leitura)
                ++pos;
            // Past the last reading of the range, no further row can match.
            if (pos == lidos.end())
                break;
            if (pos->id != leitura)
                continue; // a reading outside the range
            if (sqlite3_column_type(st, 1) == SQLITE_NULL)
                pontos.append({pos->instante, std::nullopt, pos->intervalo});
            else
                pontos.append({pos->instante, sqlite3_column_double(st, 1), pos->intervalo});
        }
        sqlite3_reset(st);
        const auto porInstante = [](const PontoSerie &a, const PontoSerie &b) { return a.instante < b.instante; };
        // The points came in id order; a stable sort restores time order and keeps equal instants
        // in id order.
        if (!std::is_sorted(pontos.begin(), pontos.end(), porInstante))
            std::stable_sort(pontos.begin(), pontos.end(), porInstante);
    }
    return r;
}

QList<TrocaGravada> BancoLeituras::trocas(qint64 depois, int limite) const
{
    QList<TrocaGravada> r;
    if (!d->aberto)
        return r;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    // At most limite rows with id above depois, in id order; trocaDaLinha reads them.
    q.prepare(QLatin1String(kSelecaoTroca) + QLatin1String("WHERE t.id > ? ORDER BY t.id LIMIT ?"));
    q.bindValue(0, depois);
    q.bindValue(1, limite);
    if (!q.exec())
        return r;
    while (q.next())
        r.append(trocaDaLinha(q));
    return r;
}

// The column order must match kSelecaoTroca: id, type, command, sent, received, instant, duration,
// the three parts of the station, result and code.
TrocaGravada trocaDaLinha(const QSqlQuery &q)
{
    TrocaGravada g;
    g.id = q.value(0).toLongLong();
    g.troca.tipo = static_cast<TipoTroca>(q.value(1).toInt());
    g.troca.comando = q.value(2).toString();
    g.troca.enviado = q.value(3).toByteArray();
    g.troca.recebido = q.value(4).toByteArray();
    g.troca.instante = q.value(5).toLongLong();
    g.troca.duracao = q.value(6).toLongLong();
    g.troca.estacao = {q.value(7).toString(), q.value(8).toString(), q.value(9).toString()};
    g.troca.resultado = static_cast<ResultadoTroca>(q.value(10).toInt());
    g.troca.codigo = q.value(11).toString();
    return g;
}

void BancoLeituras::consolida()
{
    if (!d->aberto)
        return;
    QSqlQuery q(d->db());
    // TRUNCATE copies the write-ahead log into the main file and empties the log; the result is
    // not checked.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
