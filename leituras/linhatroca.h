#pragma once
// The journal's row as the queries select it (kSelecaoTroca, then WHERE/ORDER on `t`), and the
// record read back from such a row. Core layer (QtSql).

#include "leituras/registros.h"

class QSqlQuery;

inline constexpr char kSelecaoTroca[] =
    "SELECT t.id, t.tipo, t.comando, t.enviado, t.recebido, t.instante, t.duracao, e.arquivo, e.letra, e.ident, "
    "t.resultado, t.codigo FROM troca t LEFT JOIN estacao e ON e.id = t.estacao ";

TrocaGravada trocaDaLinha(const QSqlQuery &q);
