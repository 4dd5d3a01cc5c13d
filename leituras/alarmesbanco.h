#pragma once
// Alarms in the readings database (table alarme, esquema.h version 3): an evaluator's begun and
// ended alarms stored in one transaction, acknowledgements with who and when, and the queries of
// the alarm list, its count and the stations' overview. It works on the connection of a
// BancoLeituras (or any connection to such a file) of the same thread. Core layer (QtCore + QtSql).

#include "leituras/registrosalarme.h"

#include <QList>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

// The station's alarms active at some moment of [de, ate] (UTC ms), oldest first, read through
// db (any connection to a readings database of this thread): the trend window's marks.
QList<AlarmeGravado> alarmesEntre(const QSqlDatabase &db, const ChaveEstacao &estacao, qint64 de, qint64 ate);

class AlarmesBanco : public QObject
{
    Q_OBJECT
public:
    explicit AlarmesBanco(QObject *parent = nullptr);

    // The connection to use; an invalid or closed one makes every call a no-op. Before the
    // connection is closed (BancoLeituras::fecha, or a reopening), setConexao({}) lets go of it.
    void setConexao(const QSqlDatabase &db);

    // Whether the rows go through this connection (a reading's transaction may hold them too).
    bool usa(const QSqlDatabase &db) const { return m_db.isOpen() && m_db.connectionName() == db.connectionName(); }

    // The events in one transaction, in order: a begin adds a row, an end closes the station's
    // active row of that kind and item. leitura: the reading they came from, when one did.
    // The ids of the rows begun, or nothing when the write failed (nothing of it was kept).
    std::optional<QList<qint64>> registra(const QList<EventoAlarme> &eventos, std::optional<qint64> leitura = {});
    // The same rows inside a transaction the caller holds open on this connection (the reading's
    // own, so that a reading and its alarms cost one commit). After that transaction, confirma()
    // when it committed, desfaz() when it did not (or when this failed; erro says why).
    std::optional<QList<qint64>> escreve(const QList<EventoAlarme> &eventos, std::optional<qint64> leitura,
                                         QSqlError *erro);
    void confirma();
    void desfaz();
    // Marks the alarms not yet acknowledged; the number marked.
    int reconhece(const QList<qint64> &ids, const QString &usuario, qint64 instante);

    // Active first, newest first, then the history newest first; at most `limite` rows.
    QList<AlarmeGravado> alarmes(int limite = 1000) const;
    QList<AlarmeGravado> ativos() const;
    int ativosNaoReconhecidos() const;
    // One row per station the database knows, in the order of their ids.
    QList<SituacaoEstacao> situacoes() const;

Q_SIGNALS:
    // After a write that changed rows: lists and counts read again.
    void alarmesMudaram();

private:
    std::optional<qint64> estacao(const ChaveEstacao &chave);

    QSqlDatabase m_db;
    // Prepared once per connection: a reading that begins or ends an alarm pays no parsing.
    QSqlQuery m_selEstacao, m_insEstacao, m_selItem, m_insAlarme, m_fimAlarme;
    QHash<QString, qint64> m_estacoes;      // station ids by key
    QHash<QString, qint64> m_novasEstacoes; // ... learnt in a transaction not yet committed
    bool m_escritos = false;                // rows written in that transaction
};
