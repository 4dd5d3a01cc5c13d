#pragma once
// What the parts of the forwarder share (encaminhador*.cpp). Not for use outside servidor/.

#include "servidor/listapg.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

namespace encaminhador {
bool executa(QSqlQuery &q, QString *erro);
// Prepares sql, binds the program's number (when given) and then the arrays, and runs it.
bool insere(QSqlQuery &q, const QString &sql, std::optional<qint64> programa,
            std::initializer_list<const ListaPg *> listas, QString *erro);
// corpo in one transaction of db; false when it or the commit failed (rolled back).
bool emTransacao(QSqlDatabase &db, QString *erro, const std::function<bool(QSqlQuery &)> &corpo);
// Raises the program's high-water mark `coluna` of qlm.programa to ultima (never lowers it), in
// the batch's transaction.
bool marca(QSqlQuery &q, const char *coluna, qint64 ultima, qint64 programa, QString *erro);
// A local database's failure, as the cycle tells it apart from the server's.
QString erroLocal(const QSqlError &erro);
} // namespace encaminhador
