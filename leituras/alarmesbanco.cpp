/*
 * Stores and reads alarm rows through a Qt SQL connection. setConexao prepares the station lookup,
 * station insert, item lookup, alarm insert and alarm close. escreve turns each event into an
 * insert or an update inside the caller's transaction, and registra wraps it in a transaction of
 * its own. Station ids are cached in two hashes: ids learnt in the open transaction wait in
 * m_novasEstacoes until confirma moves them into m_estacoes, and desfaz drops them, so an id from
 * a rolled-back insert is not reused. Reads go through consultaAlarmes, which joins alarme with
 * estacao, and situacoes sums up each station's latest readings and open alarms.
 */
#include "leituras/alarmesbanco.h"

#include "leituras/sqlitedireto.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

namespace {
// A NULL column becomes nullopt; any other value becomes its integer.
std::optional<qint64> talvez(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

// An empty text as '' (a null QString binds as NULL, which the key columns refuse).
QString texto(const QString &t)
{
    return t.isNull() ? QStringLiteral("") : t;
}

// A null QVariant typed as qint64 binds as SQL NULL, for an alarm with no item or no reading.
QVariant nulo(std::optional<qint64> v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<qint64>());
}
} // namespace

AlarmesBanco::AlarmesBanco(QObject *parent) : QObject(parent) {}

// Both caches are cleared because ids belong to the previous file. Every query is replaced by one
// on the new connection even when that connection is closed, so no prepared statement stays on the
// old one.
void AlarmesBanco::setConexao(const QSqlDatabase &db)
{
    m_db = db;
    m_estacoes.clear();
    m_novasEstacoes.clear();
    m_selEstacao = QSqlQuery(m_db);
    m_insEstacao = QSqlQuery(m_db);
    m_selItem = QSqlQuery(m_db);
    m_insAlarme = QSqlQuery(m_db);
    m_fimAlarme = QSqlQuery(m_db);
    if (!m_db.isOpen())
        return;
    m_selEstacao.prepare(QStringLiteral("SELECT id FROM estacao WHERE arquivo = ? AND letra = ? AND ident = ?"));
    m_insEstacao.prepare(QStringLiteral("INSERT INTO estacao(arquivo, letra, ident) VALUES (?, ?, ?)"));
    m_selItem.prepare(QStringLiteral("SELECT id FROM item WHERE estacao = ? AND linha = ?"));
    m_insAlarme.prepare(QStringLiteral("INSERT INTO alarme(estacao, tipo, item, titulo, linha, texto, inicio, "
                                       "leitura_inicio) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    m_fimAlarme.prepare(QStringLiteral("UPDATE alarme SET fim = ?, leitura_fim = ? "
                                       "WHERE estacao = ? AND tipo = ? AND linha = ? AND fim IS NULL"));
}

std::optional<qint64> AlarmesBanco::estacao(const ChaveEstacao &chave)
{
    // The three fields joined by '\n' form the cache key; ("a", "b", "c") gives "a\nb\nc".
    const QString k = chave.arquivo + QLatin1Char('\n') + chave.letra + QLatin1Char('\n') + chave.ident;
    if (const auto it = m_estacoes.constFind(k); it != m_estacoes.cend())
        return *it;
    if (const auto it = m_novasEstacoes.constFind(k); it != m_novasEstacoes.cend())
        return *it;
    QSqlQuery &q = m_selEstacao;
    q.bindValue(0, texto(chave.arquivo));
    q.bindValue(1, texto(chave.letra));
    q.bindValue(2, texto(chave.ident));
    if (!q.exec())
        return std::nullopt;
    std::optional<qint64> id;
    // With no row the id stays empty and the station is inserted below.
    if (q.next())
        id = q.value(0).toLongLong();
    // finish ends the active SELECT so that the prepared query can be executed again on the next
    // lookup.
    q.finish();
    if (!id) {
        // A station that never answered has no row yet: its "sem resposta" still needs one.
        QSqlQuery &ins = m_insEstacao;
        ins.bindValue(0, texto(chave.arquivo));
        ins.bindValue(1, texto(chave.letra));
        ins.bindValue(2, texto(chave.ident));
        if (!ins.exec())
            return std::nullopt;
        id = ins.lastInsertId().toLongLong();
        ins.finish();
    }
    // Kept once the transaction commits: a station row it inserted goes with a rollback.
    m_novasEstacoes.insert(k, *id);
    return id;
}

// An empty list returns at once without opening a transaction. When escreve or the commit fails,
// the rollback plus desfaz discard the new station ids and the written flag, so no signal is
// emitted.
std::optional<QList<qint64>> AlarmesBanco::registra(const QList<EventoAlarme> &eventos, std::optional<qint64> leitura)
{
    if (!m_db.isOpen())
        return std::nullopt;
    if (eventos.isEmpty())
        return QList<qint64>();
    if (!iniciaEscrita(m_db))
        return std::nullopt;
    QSqlError erro;
    const auto novos = escreve(eventos, leitura, &erro);
    if (!novos || !m_db.commit()) {
        m_db.rollback();
        desfaz();
        return std::nullopt;
    }
    confirma();
    return novos;
}

std::optional<QList<qint64>> AlarmesBanco::escreve(const QList<EventoAlarme> &eventos, std::optional<qint64> leitura,
                                                   QSqlError *erro)
{
    if (!m_db.isOpen()) {
        *erro = QSqlError(QString(), QStringLiteral("alarmes sem conexão"), QSqlError::ConnectionError);
        return std::nullopt;
    }
    QList<qint64> novos;
    // Records the failing query's error, or the connection's error when no query is given (the
    // station lookup failed), then yields nullopt.
    const auto falha = [&](const QSqlQuery *q) {
        *erro = q ? q->lastError() : m_db.lastError();
        return std::nullopt;
    };
    for (const EventoAlarme &ev : eventos) {
        const auto est = estacao(ev.estacao);
        if (!est)
            return falha(nullptr);
        // A begin looks up the item by station and linha only for Item alarms; when no item
        // matches, the row stores NULL in its item column.
        if (ev.evento == EventoAlarme::Tipo::Inicio) {
            std::optional<qint64> item;
            if (ev.tipo == TipoAlarme::Item) {
                m_selItem.bindValue(0, *est);
                m_selItem.bindValue(1, texto(ev.linha));
                if (!m_selItem.exec())
                    return falha(&m_selItem);
                if (m_selItem.next())
                    item = m_selItem.value(0).toLongLong();
                m_selItem.finish();
            }
            QSqlQuery &q = m_insAlarme;
            q.bindValue(0, *est);
            q.bindValue(1, int(ev.tipo));
            q.bindValue(2, nulo(item));
            q.bindValue(3, ev.titulo);
            q.bindValue(4, texto(ev.linha));
            q.bindValue(5, texto(ev.texto));
            q.bindValue(6, ev.instante);
            q.bindValue(7, nulo(leitura));
            if (!q.exec())
                return falha(&q);
            novos.append(q.lastInsertId().toLongLong());
            q.finish();
        } else {
            // An end closes every still-open row (fim IS NULL) with that station, kind and linha.
            // When none is open, the update changes zero rows and still counts as success.
            QSqlQuery &q = m_fimAlarme;
            q.bindValue(0, ev.instante);
            q.bindValue(1, nulo(leitura));
            q.bindValue(2, *est);
            q.bindValue(3, int(ev.tipo));
            q.bindValue(4, texto(ev.linha));
            if (!q.exec())
                return falha(&q);
            q.finish();
        }
    }
    // The flag builds up over several escreve calls in one transaction, until confirma or desfaz
    // resets it.
    m_escritos = m_escritos || !eventos.isEmpty();
    return novos;
}

void AlarmesBanco::confirma()
{
    m_estacoes.insert(m_novasEstacoes);
    m_novasEstacoes.clear();
    // exchange clears the flag and tells whether any rows were written; only then is the signal
    // emitted.
    if (std::exchange(m_escritos, false))
        Q_EMIT alarmesMudaram();
}

void AlarmesBanco::desfaz()
{
    m_novasEstacoes.clear();
    m_escritos = false;
}

// The condition reconhecido IS NULL makes a repeated acknowledgement count zero: for ids {5, 6}
// where 6 was already acknowledged, n is 1. Any failed update rolls back all of them and returns
// 0.
int AlarmesBanco::reconhece(const QList<qint64> &ids, const QString &usuario, qint64 instante)
{
    if (!m_db.isOpen() || ids.isEmpty() || !iniciaEscrita(m_db))
        return 0;
    int n = 0;
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("UPDATE alarme SET reconhecido = ?, reconhecido_por = ? WHERE id = ? AND reconhecido IS NULL"));
    for (qint64 id : ids) {
        q.bindValue(0, instante);
        q.bindValue(1, usuario);
        q.bindValue(2, id);
        if (!q.exec()) {
            m_db.rollback();
            return 0;
        }
        n += q.numRowsAffected();
    }
    q.finish();
    if (!m_db.commit()) {
        m_db.rollback();
        return 0;
    }
    if (n > 0)
        Q_EMIT alarmesMudaram();
    return n;
}

namespace {
// onde: the filter with its bound values; ordem: the ORDER BY; at most limite rows (-1: all).
QList<AlarmeGravado> consultaAlarmes(const QSqlDatabase &db, const QString &onde, const QVariantList &valores,
                                     const QString &ordem, int limite)
{
    QList<AlarmeGravado> r;
    if (!db.isOpen())
        return r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // onde and ordem are spliced into the text, and their values are bound by position with the
    // limit last. SQLite reads LIMIT -1 as no limit.
    q.prepare(QStringLiteral("SELECT a.id, e.arquivo, e.letra, e.ident, a.tipo, a.item, a.titulo, a.linha, a.texto, "
                             "a.inicio, a.fim, a.reconhecido, a.reconhecido_por, a.leitura_inicio, a.leitura_fim "
                             "FROM alarme a JOIN estacao e ON e.id = a.estacao %1 ORDER BY %2 LIMIT ?")
                  .arg(onde, ordem));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    q.addBindValue(limite);
    if (!q.exec())
        return r;
    while (q.next()) {
        AlarmeGravado a;
        a.id = q.value(0).toLongLong();
        a.estacao = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        a.tipo = TipoAlarme(q.value(4).toInt());
        a.item = talvez(q.value(5));
        a.titulo = q.value(6).toString();
        a.linha = q.value(7).toString();
        a.texto = q.value(8).toString();
        a.inicio = q.value(9).toLongLong();
        a.fim = talvez(q.value(10));
        a.reconhecido = talvez(q.value(11));
        a.reconhecidoPor = q.value(12).toString();
        a.leituraInicio = talvez(q.value(13));
        a.leituraFim = talvez(q.value(14));
        r.append(a);
    }
    return r;
}

// fim IS NOT NULL is 0 for active rows, so those sort first. Then come later starts, with the
// higher id breaking ties between equal starts.
const QString kRecentesPrimeiro = QStringLiteral("a.fim IS NOT NULL, a.inicio DESC, a.id DESC");
} // namespace

QList<AlarmeGravado> alarmesEntre(const QSqlDatabase &db, const ChaveEstacao &estacao, qint64 de, qint64 ate)
{
    // Overlap test: the alarm starts at or before ate, and it is still open or ended at or after
    // de. An alarm from 10 to 20 matches the window [15, 30] but not [21, 30].
    return consultaAlarmes(db,
                           QStringLiteral("WHERE e.arquivo = ? AND e.letra = ? AND e.ident = ? AND a.inicio <= ? "
                                          "AND (a.fim IS NULL OR a.fim >= ?)"),
                           {texto(estacao.arquivo), texto(estacao.letra), texto(estacao.ident), ate, de},
                           QStringLiteral("a.inicio, a.id"), -1);
}

QList<AlarmeGravado> AlarmesBanco::alarmes(int limite) const
{
    return consultaAlarmes(m_db, {}, {}, kRecentesPrimeiro, limite);
}

QList<AlarmeGravado> AlarmesBanco::ativos() const
{
    return consultaAlarmes(m_db, QStringLiteral("WHERE a.fim IS NULL"), {}, kRecentesPrimeiro, -1);
}

// Counts alarms that are still open and never acknowledged; a failed query reads as 0.
int AlarmesBanco::ativosNaoReconhecidos() const
{
    if (!m_db.isOpen())
        return 0;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM alarme WHERE fim IS NULL AND reconhecido IS NULL")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

QList<SituacaoEstacao> AlarmesBanco::situacoes() const
{
    QList<SituacaoEstacao> r;
    if (!m_db.isOpen())
        return r;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // One lookup per kind of reading: each is the end of one range of the index.
    const QString sql =
        QStringLiteral("SELECT e.arquivo, e.letra, e.ident, "
                       "(SELECT max(instante) FROM leitura WHERE estacao = e.id AND tipo = 0), "
                       "(SELECT max(instante) FROM leitura WHERE estacao = e.id AND tipo = 1), "
                       "(SELECT count(*) FROM alarme WHERE estacao = e.id AND fim IS NULL), "
                       "(SELECT count(*) FROM alarme WHERE estacao = e.id AND fim IS NULL AND tipo = %1) "
                       "FROM estacao e ORDER BY e.id")
            .arg(int(TipoAlarme::SemResposta));
    if (!q.exec(sql))
        return r;
    while (q.next()) {
        SituacaoEstacao s;
        s.estacao = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        // ultimaLeitura is the later of the variables and parameters maxima, with a missing one
        // taken as 0. It stays unset when the station has neither.
        const auto variaveis = talvez(q.value(3));
        const auto parametros = talvez(q.value(4));
        if (variaveis || parametros)
            s.ultimaLeitura = qMax(variaveis.value_or(0), parametros.value_or(0));
        s.ativos = q.value(5).toInt();
        // Precedence: an open SemResposta alarm wins, then any open alarm, then having readings
        // gives EmOrdem. Otherwise the state keeps its default.
        if (q.value(6).toInt() > 0)
            s.estado = EstadoEstacao::SemResposta;
        else if (s.ativos > 0)
            s.estado = EstadoEstacao::EmAlarme;
        else if (s.ultimaLeitura)
            s.estado = EstadoEstacao::EmOrdem;
        r.append(s);
    }
    return r;
}
