/*
 * Reads the local SQLite readings database through a named connection of its own, so the forwarder
 * can take rows in batches. Each instance registers a connection under a distinct name in abre and
 * drops it in fecha or on destruction. The query methods fetch that connection by name without
 * opening it, so abre must have succeeded first. The batch methods take the last key the caller
 * has handled and return the rows after it in key order, so the caller resumes by passing the
 * largest key it got. Each returns false with erro set when its query fails, and then leaves r as
 * it was.
 */
#include "leituras/lotesencaminhamento.h"

#include "leituras/esquema.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Shared by all instances; the atomic add gives each one a different suffix (0, 1, 2…), even when
// instances are built on several threads.
QAtomicInteger<quint64> g_conexoes;

// NULL becomes nullopt and anything else becomes its text, so an empty string stays distinct from
// NULL.
std::optional<QString> textoOuNada(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// erro must not be null; it is written only on failure.
bool executa(QSqlQuery &q, QSqlError *erro)
{
    if (q.exec())
        return true;
    *erro = q.lastError();
    return false;
}
} // namespace

// Two instances on the same file still get separate connections, because the name is fixed once
// here from the counter.
LotesEncaminhamento::LotesEncaminhamento(const QString &caminho)
    : m_caminho(caminho), m_nome(QStringLiteral("qlm-encaminhador-local-%1").arg(g_conexoes.fetchAndAddRelaxed(1)))
{
}

LotesEncaminhamento::~LotesEncaminhamento()
{
    fecha();
}

bool LotesEncaminhamento::existe() const
{
    // While the connection is open, this answers without looking at the disk.
    return aberto() || QFileInfo::exists(m_caminho);
}

bool LotesEncaminhamento::aberto() const
{
    // The name is registered only between a successful abre and fecha, because every failure path
    // in abre removes it again.
    return QSqlDatabase::contains(m_nome);
}

void LotesEncaminhamento::fecha()
{
    if (!QSqlDatabase::contains(m_nome))
        return;
    // database(m_nome, false) returns a temporary handle without opening anything, and it is gone
    // by the end of the statement, so removeDatabase finds no copy still in use.
    QSqlDatabase::database(m_nome, false).close();
    QSqlDatabase::removeDatabase(m_nome);
}

bool LotesEncaminhamento::abre(QString *erro)
{
    if (aberto())
        return true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(m_caminho);
        // The program writes while this thread reads; WAL lets both go on, and a checkpoint may
        // hold the file for a moment.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            // Once the file is open, the query's error says more than the connection's.
            const QSqlError e = db.isOpen() ? q.lastError() : db.lastError();
            *erro = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).simplified();
        } else if (q.value(0).toInt() > kVersaoEsquema) {
            *erro = QStringLiteral("versão %1 do banco, mais nova que a deste programa").arg(q.value(0).toInt());
        } else {
            // Kept for alarmes, which checks it before touching a table that older files lack.
            m_versao = q.value(0).toInt();
            return true;
        }
    }
    // Reached on every failure, so aberto() stays false and a later abre can try again.
    fecha();
    return false;
}

bool LotesEncaminhamento::estacoes(QList<EstacaoLocal> *r, QSqlError *erro)
{
    // If abre has not succeeded, this handle is invalid, and the failure surfaces through executa.
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    // Forward-only: rows are read once in order, so the driver need not keep earlier ones.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, arquivo, letra, ident FROM estacao"));
    if (!executa(q, erro))
        return false;
    while (q.next())
        r->append({q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}});
    return true;
}

bool LotesEncaminhamento::itens(qint64 depois, QList<ItemLocal> *r, QSqlError *erro)
{
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    // No LIMIT here: every item after depois comes back in one call.
    q.prepare(QStringLiteral("SELECT id, estacao, titulo, unidade, posicao, forma, linha FROM item WHERE id > ? "
                             "ORDER BY id"));
    q.addBindValue(depois);
    if (!executa(q, erro))
        return false;
    while (q.next()) {
        ItemLocal it;
        it.id = q.value(0).toLongLong();
        it.estacao = q.value(1).toLongLong();
        it.titulo = q.value(2).toString();
        it.unidade = q.value(3).toString();
        it.posicao = q.value(4).toInt();
        it.forma = q.value(5).toInt();
        it.linha = q.value(6).toString();
        r->append(it);
    }
    return true;
}

bool LotesEncaminhamento::leituras(qint64 depois, int limite, QList<LeituraLocal> *r, QSqlError *erro)
{
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    // The second placeholder binds limite, so each call returns at most limite rows.
    q.prepare(QStringLiteral("SELECT id, estacao, instante, tipo FROM leitura WHERE id > ? ORDER BY id LIMIT ?"));
    q.addBindValue(depois);
    q.addBindValue(limite);
    if (!executa(q, erro))
        return false;
    while (q.next())
        r->append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toInt()});
    return true;
}

bool LotesEncaminhamento::valores(qint64 item, qint64 primeira, qint64 ultima,
                                  const std::function<void(const ValorLocal &)> &cada, QSqlError *erro)
{
    // One range of the key (item, leitura).
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    // BETWEEN includes both ends: primeira 10 and ultima 12 take leituras 10, 11 and 12.
    q.prepare(
        QStringLiteral("SELECT leitura, bruto, texto, numero FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?"));
    q.bindValue(0, item);
    q.bindValue(1, primeira);
    q.bindValue(2, ultima);
    if (!executa(q, erro))
        return false;
    // One object is reused for every row; each field is set again on each row, so nothing carries
    // over.
    ValorLocal v;
    while (q.next()) {
        v.leitura = q.value(0).toLongLong();
        v.bruto = textoOuNada(q.value(1));
        v.texto = textoOuNada(q.value(2));
        const QVariant numero = q.value(3);
        // NULL is kept as nullopt instead of becoming 0.0.
        v.numero = numero.isNull() ? std::nullopt : std::optional<double>(numero.toDouble());
        cada(v);
    }
    return true;
}

bool LotesEncaminhamento::parametros(qint64 primeira, qint64 ultima, QList<ParametroLocal> *r, QSqlError *erro)
{
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT leitura, indice, titulo, valor FROM parametro WHERE leitura BETWEEN ? AND ?"));
    q.addBindValue(primeira);
    q.addBindValue(ultima);
    if (!executa(q, erro))
        return false;
    while (q.next())
        r->append({q.value(0).toLongLong(), q.value(1).toLongLong(), textoOuNada(q.value(2)), textoOuNada(q.value(3))});
    return true;
}

bool LotesEncaminhamento::trocas(qint64 depois, int limite, QList<TrocaLocal> *r, QSqlError *erro)
{
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, estacao, instante, duracao, tipo, comando, enviado, recebido, resultado, "
                             "codigo FROM troca WHERE id > ? ORDER BY id LIMIT ?"));
    q.addBindValue(depois);
    q.addBindValue(limite);
    if (!executa(q, erro))
        return false;
    while (q.next()) {
        TrocaLocal t;
        t.id = q.value(0).toLongLong();
        // Left as nullopt when the column is NULL.
        if (!q.value(1).isNull())
            t.estacao = q.value(1).toLongLong();
        t.instante = q.value(2).toLongLong();
        t.duracao = q.value(3).toLongLong();
        t.tipo = q.value(4).toLongLong();
        t.comando = textoOuNada(q.value(5));
        // The bytes are copied as stored, with no conversion to text.
        t.enviado = q.value(6).toByteArray();
        t.recebido = q.value(7).toByteArray();
        t.resultado = q.value(8).toLongLong();
        t.codigo = textoOuNada(q.value(9));
        r->append(t);
    }
    return true;
}

bool LotesEncaminhamento::alarmes(qint64 depois, int limite, QList<AlarmeLocal> *r, QSqlError *erro)
{
    // A file not yet upgraded has no order of changes (the program upgrades it when it opens it).
    if (m_versao < 5)
        return true;
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    // Paging is on mudanca, not id, so depois here is a change number.
    q.prepare(QStringLiteral("SELECT id, estacao, mudanca, tipo, titulo, linha, texto, inicio, fim, reconhecido, "
                             "reconhecido_por, leitura_inicio, leitura_fim FROM alarme WHERE mudanca > ? "
                             "ORDER BY mudanca LIMIT ?"));
    q.addBindValue(depois);
    q.addBindValue(limite);
    if (!executa(q, erro))
        return false;
    // Reads a nullable integer column as nullopt or its value.
    const auto talvez = [&q](int c) {
        return q.value(c).isNull() ? std::nullopt : std::optional<qint64>(q.value(c).toLongLong());
    };
    while (q.next()) {
        AlarmeLocal a;
        a.id = q.value(0).toLongLong();
        a.estacao = q.value(1).toLongLong();
        a.mudanca = q.value(2).toLongLong();
        a.tipo = q.value(3).toInt();
        a.titulo = textoOuNada(q.value(4));
        a.linha = q.value(5).toString();
        a.texto = q.value(6).toString();
        a.inicio = q.value(7).toLongLong();
        a.fim = talvez(8);
        a.reconhecido = talvez(9);
        a.reconhecidoPor = textoOuNada(q.value(10));
        a.leituraInicio = talvez(11);
        a.leituraFim = talvez(12);
        r->append(a);
    }
    return true;
}

bool LotesEncaminhamento::contaLeituras(qint64 depois, qint64 *n, QSqlError *erro)
{
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    // This query is not forward-only and returns a single row.
    q.prepare(QStringLiteral("SELECT count(*) FROM leitura WHERE id > ?"));
    q.addBindValue(depois);
    if (!executa(q, erro))
        return false;
    // A missing count row is treated as a failure, with the query's error.
    if (!q.next()) {
        *erro = q.lastError();
        return false;
    }
    *n = q.value(0).toLongLong();
    return true;
}
