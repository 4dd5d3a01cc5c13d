#pragma once
// The readings server's schema "qlm": created on the first connection, upgraded step by step from
// the version kept in qlm.esquema. Readings, values and the journal are partitioned by month
// (UTC); every key leads with the station so that the tables could be spread by station.
// Core layer (QtCore + QtSql).

#include <QSqlDatabase>
#include <QString>

constexpr int kVersaoEsquemaServidor = 4;

// The schema's version on the server: 0 when there is none, -1 when it cannot be read.
int versaoEsquemaServidor(QSqlDatabase &db, QString *erro = nullptr);
// Creates or upgrades the schema up to ate (the current version by default) in one transaction,
// under an advisory lock so that two programs connecting at once do it once. A server whose
// schema is newer than this program's is refused.
bool garanteEsquemaServidor(QSqlDatabase &db, QString *erro, int ate = kVersaoEsquemaServidor);
// Partitions of every partitioned table of qlm for the months from de to ate (UTC ms).
bool garanteMeses(QSqlDatabase &db, qint64 deMs, qint64 ateMs, QString *erro);
