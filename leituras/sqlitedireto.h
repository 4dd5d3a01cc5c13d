#pragma once
// SQLite's own functions on the connection Qt SQL opened, for the loops that move millions of
// values: through Qt SQL every bound or read value costs a QVariant and every execution looks up
// each placeholder's name, which put a day of 200 items at 16 s of CPU to write. Same library,
// same connection and transaction as the QSqlDatabase. Core layer (QtSql + libsqlite3).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// The connection's handle, or null when it is not an open SQLite connection.
sqlite3 *handleSqlite(const QSqlDatabase &db);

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
