#pragma once
// SQLite's own functions on the connection Qt SQL opened, for the loops that move millions of
// values: through Qt SQL every bound or read value costs a QVariant and every execution looks up
// each placeholder's name, which put a day of 200 items at 16 s of CPU to write. Same library,
// same connection and transaction as the QSqlDatabase. Core layer (QtSql + libsqlite3).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The connection's handle, or null when it is not an open SQLite connection.
sqlite3 *handleSqlite(const QSqlDatabase &db);

// Begins a write transaction that takes the write lock at once (BEGIN IMMEDIATE), waiting out
// the busy timeout. A plain BEGIN reads first and then fails at its first write, without waiting,
// when another connection (the rolling up, the collector) committed meanwhile. Ended by the
// QSqlDatabase's commit() or rollback().
bool iniciaEscrita(QSqlDatabase &db, QSqlError *erro = nullptr);

// A prepared statement, finalized with the object.
class ComandoSqlite
{
public:
    ComandoSqlite(sqlite3 *db, const char *sql);
    ~ComandoSqlite();
    ComandoSqlite(const ComandoSqlite &) = delete;
    ComandoSqlite &operator=(const ComandoSqlite &) = delete;

    bool valido() const { return m_stmt != nullptr; }
    sqlite3_stmt *stmt() const { return m_stmt; }
    // The engine's last error on this connection, as Qt SQL would give it.
    QSqlError erro() const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Steps a statement once and resets it: true when it ran to its end; else its error in `erro`.
bool executaUmaVez(ComandoSqlite &comando, QSqlError *erro);

// Rows through a statement of `porComando` rows (`varios`) in blocks, the rest one by one through
// `um`: liga(stmt, k, linha) binds `linha` as the kth row of stmt. One step then writes many rows,
// which roughly halves the engine's cost a row. False at the first failure, with its error.
template <typename Linha, typename Liga>
bool executaEmBlocos(ComandoSqlite &um, ComandoSqlite &varios, int porComando, const std::vector<Linha> &linhas,
                     Liga liga, QSqlError *erro)
{
    for (ComandoSqlite *c : {&um, &varios}) {
        if (!c->valido()) {
            *erro = c->erro();
            return false;
        }
    }
    std::size_t i = 0;
    for (; i + std::size_t(porComando) <= linhas.size(); i += std::size_t(porComando)) {
        for (int k = 0; k < porComando; ++k)
            liga(varios.stmt(), k, linhas[i + std::size_t(k)]);
        if (!executaUmaVez(varios, erro))
            return false;
    }
    for (; i < linhas.size(); ++i) {
        liga(um.stmt(), 0, linhas[i]);
        if (!executaUmaVez(um, erro))
            return false;
    }
    return true;
}
