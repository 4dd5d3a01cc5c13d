#pragma once
// A batch's values into qlm.valor through libpq's COPY in binary form: the server neither parses
// texts nor unpacks arrays, which makes it the cheapest way in for a day of readings. Plain
// COPY has no ON CONFLICT, so the forwarder uses it only for readings past the high-water mark
// it has just locked in the same transaction. Core layer (QtCore + QtSql + libpq).

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

struct ValorServidor
{
    qint64 estacao = 0; // codes
    qint64 item = 0;
    qint64 instante = 0; // UTC ms
    qint64 leitura = 0;  // the local number
    std::optional<double> numero;
    std::optional<QString> texto;
    std::optional<QString> bruto;
};

// Sends the values on db's connection, inside the transaction it has open. False (erro says why)
// leaves that transaction failed: the caller rolls back.
bool copiaValores(QSqlDatabase &db, qint64 programa, const std::vector<ValorServidor> &valores, QString *erro);
