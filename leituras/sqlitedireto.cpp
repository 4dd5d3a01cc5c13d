/*
 * Reaches SQLite's own C functions through the connection Qt SQL opened. handleSqlite takes the
 * sqlite3 pointer out of the driver's handle, ComandoSqlite prepares and finalizes one statement
 * on it, and executaUmaVez steps and resets it. iniciaEscrita goes through Qt SQL, so the
 * transaction it opens belongs to the same QSqlDatabase.
 */
#include "leituras/sqlitedireto.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *handleSqlite(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver's handle is a QVariant holding a sqlite3*, and checking its type name keeps
    // another driver's handle from being cast.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

ComandoSqlite::ComandoSqlite(sqlite3 *db, const char *sql) : m_db(db)
{
    if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

ComandoSqlite::~ComandoSqlite()
{
    sqlite3_finalize(m_stmt);
}

QSqlError ComandoSqlite::erro() const
{
    if (!m_db)
        return QSqlError(QStringLiteral("sem conexão"), {}, QSqlError::ConnectionError);
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(m_db)));
}

bool executaUmaVez(ComandoSqlite &comando, QSqlError *erro)
{
    const int rc = sqlite3_step(comando.stmt());
    // The reset comes before the result is examined, so success and failure alike leave the
    // statement ready to be bound again.
    sqlite3_reset(comando.stmt());
    if (rc == SQLITE_DONE)
        return true;
    *erro = comando.erro();
    return false;
}

bool iniciaEscrita(QSqlDatabase &db, QSqlError *erro)
{
    QSqlQuery q(db);
    if (db.isOpen() && q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    if (erro)
        *erro = db.isOpen() ? q.lastError() : db.lastError();
    return false;
}
