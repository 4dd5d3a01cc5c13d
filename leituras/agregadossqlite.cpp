/*
 * Writes rollups to, and reads them from, the SQLite table agregado. Rows are inserted by
 * statements of one row or of kLinhasPorComando rows. A row whose item, width and start are
 * already stored is merged into it by the ON CONFLICT clause, following Agregado::junta's rules.
 * The times of the first and last number are stored relative to the bucket's start and are turned
 * back into UTC ms when read.
 */
#include "leituras/agregadossqlite.h"

#include <sqlite3.h>

namespace {
// Rows a statement, as the values' inserts.
constexpr int kLinhasPorComando = 32;
// Columns per row: row linha binds parameters linha*13+1 to linha*13+13.
constexpr int kColunas = 13;

// The merge matches Agregado::junta. An incoming row with contagem 0 only adds its nulos and
// raises intervalo. A stored row with contagem 0 takes the incoming numbers. On equal times, the
// stored first stays and the incoming last wins. Comparing the relative times is valid because a
// conflict means the same inicio.
QByteArray sqlGrava(int linhas)
{
    QByteArray sql = "INSERT INTO agregado(item, passo, inicio, contagem, nulos, soma, minimo, maximo, primeiro, "
                     "t_primeiro, ultimo, t_ultimo, intervalo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Each extra row adds 13 placeholders, so 32 rows make 416 parameters.
    for (int i = 1; i < linhas; ++i)
        sql += ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The columns on the right of each "=" are the row's values before the merge.
    sql += " ON CONFLICT(item, passo, inicio) DO UPDATE SET "
           "contagem = contagem + excluded.contagem, nulos = nulos + excluded.nulos, "
           "soma = CASE WHEN excluded.contagem = 0 THEN soma WHEN contagem = 0 THEN excluded.soma "
           "ELSE soma + excluded.soma END, "
           "minimo = CASE WHEN excluded.contagem = 0 THEN minimo WHEN contagem = 0 THEN excluded.minimo "
           "ELSE min(minimo, excluded.minimo) END, "
           "maximo = CASE WHEN excluded.contagem = 0 THEN maximo WHEN contagem = 0 THEN excluded.maximo "
           "ELSE max(maximo, excluded.maximo) END, "
           "primeiro = CASE WHEN excluded.contagem > 0 AND (contagem = 0 OR excluded.t_primeiro < t_primeiro) "
           "THEN excluded.primeiro ELSE primeiro END, "
           "t_primeiro = CASE WHEN excluded.contagem > 0 AND (contagem = 0 OR excluded.t_primeiro < t_primeiro) "
           "THEN excluded.t_primeiro ELSE t_primeiro END, "
           "ultimo = CASE WHEN excluded.contagem > 0 AND (contagem = 0 OR excluded.t_ultimo >= t_ultimo) "
           "THEN excluded.ultimo ELSE ultimo END, "
           "t_ultimo = CASE WHEN excluded.contagem > 0 AND (contagem = 0 OR excluded.t_ultimo >= t_ultimo) "
           "THEN excluded.t_ultimo ELSE t_ultimo END, "
           "intervalo = max(intervalo, excluded.intervalo)";
    return sql;
}

// The times of the first and last number are kept as ms from the bucket's start: a few bytes less a row.
void liga(sqlite3_stmt *st, int linha, const Agregado &a)
{
    // SQLite numbers parameters from 1: row 0 uses 1 to 13, and row 2 uses 27 to 39.
    const int c = linha * kColunas;
    sqlite3_bind_int64(st, c + 1, a.item);
    sqlite3_bind_int64(st, c + 2, a.passo);
    sqlite3_bind_int64(st, c + 3, a.inicio);
    sqlite3_bind_int64(st, c + 4, a.contagem);
    sqlite3_bind_int64(st, c + 5, a.nulos);
    if (a.contagem > 0) {
        sqlite3_bind_double(st, c + 6, a.soma);
        sqlite3_bind_double(st, c + 7, a.minimo);
        sqlite3_bind_double(st, c + 8, a.maximo);
        sqlite3_bind_double(st, c + 9, a.primeiro);
        sqlite3_bind_int64(st, c + 10, a.tPrimeiro - a.inicio);
        sqlite3_bind_double(st, c + 11, a.ultimo);
        sqlite3_bind_int64(st, c + 12, a.tUltimo - a.inicio);
    } else {
        for (int k = 6; k <= 12; ++k)
            sqlite3_bind_null(st, c + k);
    }
    sqlite3_bind_int64(st, c + 13, a.intervalo);
}
} // namespace

bool GravacaoAgregados::grava(const std::vector<Agregado> &agregados)
{
    // Both statements are prepared on the first call and kept for later ones.
    if (!m_um) {
        m_um = std::make_unique<ComandoSqlite>(m_db, sqlGrava(1).constData());
        m_varios = std::make_unique<ComandoSqlite>(m_db, sqlGrava(kLinhasPorComando).constData());
    }
    // Both statements are handed over with liga, which binds each row; the error text goes to
    // m_erro.
    return executaEmBlocos(*m_um, *m_varios, kLinhasPorComando, agregados, liga, &m_erro);
}

QList<Agregado> leAgregados(sqlite3 *db, qint64 item, qint64 passo, qint64 de, qint64 ate)
{
    QList<Agregado> r;
    ComandoSqlite q(db, "SELECT inicio, contagem, nulos, soma, minimo, maximo, primeiro, t_primeiro, ultimo, "
                        "t_ultimo, intervalo FROM agregado WHERE item = ? AND passo = ? AND inicio > ? AND "
                        "inicio <= ? ORDER BY inicio");
    // A statement that fails to prepare gives an empty list.
    if (!q.valido())
        return r;
    sqlite3_stmt *st = q.stmt();
    sqlite3_bind_int64(st, 1, item);
    sqlite3_bind_int64(st, 2, passo);
    // inicio > de - passo takes in the bucket that holds de. With passo 60000 and de 90000,
    // buckets from 60000 on are read, and 60000 holds 90000. A bucket starting exactly at ate is
    // included.
    sqlite3_bind_int64(st, 3, de - passo);
    sqlite3_bind_int64(st, 4, ate);
    // The loop ends at SQLITE_DONE or at any other result, with the rows read until then.
    while (sqlite3_step(st) == SQLITE_ROW) {
        Agregado a;
        a.item = item;
        a.passo = passo;
        a.inicio = sqlite3_column_int64(st, 0);
        a.contagem = sqlite3_column_int64(st, 1);
        a.nulos = sqlite3_column_int64(st, 2);
        // The NULL number columns of a bucket without numbers are not read, so those fields stay
        // 0.
        if (a.contagem > 0) {
            a.soma = sqlite3_column_double(st, 3);
            a.minimo = sqlite3_column_double(st, 4);
            a.maximo = sqlite3_column_double(st, 5);
            a.primeiro = sqlite3_column_double(st, 6);
            a.tPrimeiro = a.inicio + sqlite3_column_int64(st, 7);
            a.ultimo = sqlite3_column_double(st, 8);
            a.tUltimo = a.inicio + sqlite3_column_int64(st, 9);
        }
        a.intervalo = sqlite3_column_int64(st, 10);
        r.append(a);
    }
    return r;
}
