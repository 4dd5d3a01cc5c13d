#pragma once
// The rollups' rows in a readings file (esquema.h, version 6), through SQLite's own functions: each
// bucket merged into the row it may already have (INSERT ... ON CONFLICT DO UPDATE, the merge of
// Agregado::junta), many rows a statement, and read back. Used by the writes of BancoLeituras and
// by the rolling up of an upgraded file on its own connection. Not for use outside leituras/.

#include "leituras/agregados.h"
#include "leituras/sqlitedireto.h"

#include <QList>
#include <QSqlError>

#include <memory>
#include <vector>

struct sqlite3;

class GravacaoAgregados
{
public:
    explicit GravacaoAgregados(sqlite3 *db) : m_db(db) {}
    // Merges the buckets into their rows, in the caller's transaction.
    bool grava(const std::vector<Agregado> &agregados);
    QSqlError erro() const { return m_erro; }

private:
    sqlite3 *m_db;
    std::unique_ptr<ComandoSqlite> m_um, m_varios;
    QSqlError m_erro;
};

// The item's buckets of `passo` ms that reach into [de, ate] (UTC ms), in time order.
QList<Agregado> leAgregados(sqlite3 *db, qint64 item, qint64 passo, qint64 de, qint64 ate);
