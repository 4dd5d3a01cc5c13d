// The collection round's report rows in the readings database (table ronda, schema version 2).

#include "leituras/bancoleituras.h"

#include <QSqlQuery>
#include <QVariant>

// A single INSERT with no Escrita, so no cache is involved. If the database is closed, nothing is
// written and nullopt is returned. A failure, including a duplicate (ronda, ordem) hitting the
// UNIQUE key, goes through falhaEscrita, which closes the file.
std::optional<qint64> BancoLeituras::gravaLinhaRonda(const LinhaRonda &linha)
{
    if (!aberto())
        return std::nullopt;
    QSqlQuery q(conexao());
    q.prepare(QStringLiteral("INSERT INTO ronda(ronda, ordem, arquivo, letra, ident, inicio, fim, tentativas, "
                             "desfecho, detalhe, alarmes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The alarms are joined with newlines into one text, so an empty list stores an empty string.
    const QVariantList valores = {linha.ronda,
                                  linha.ordem,
                                  linha.arquivo,
                                  linha.letra,
                                  linha.ident,
                                  linha.inicio,
                                  linha.fim,
                                  linha.tentativas,
                                  linha.desfecho,
                                  linha.detalhe,
                                  linha.alarmes.join(u'\n')};
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores[i]);
    // One statement: SQLite makes it its own transaction.
    if (!q.exec())
        return falhaEscrita(q.lastError());
    return q.lastInsertId().toLongLong();
}

// Returns the round's rows in report order. If the database is closed or the query fails, it
// returns an empty list and reports no failure.
QList<LinhaRonda> BancoLeituras::linhasRonda(qint64 ronda) const
{
    QList<LinhaRonda> r;
    if (!aberto())
        return r;
    QSqlQuery q(conexao());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ordem, arquivo, letra, ident, inicio, fim, tentativas, desfecho, detalhe, alarmes "
                             "FROM ronda WHERE ronda = ? ORDER BY ordem"));
    q.bindValue(0, ronda);
    if (!q.exec())
        return r;
    while (q.next()) {
        LinhaRonda l;
        l.ronda = ronda;
        l.ordem = q.value(0).toInt();
        l.arquivo = q.value(1).toString();
        l.letra = q.value(2).toString();
        l.ident = q.value(3).toString();
        l.inicio = q.value(4).toLongLong();
        l.fim = q.value(5).toLongLong();
        l.tentativas = q.value(6).toInt();
        l.desfecho = q.value(7).toString();
        l.detalhe = q.value(8).toString();
        const QString alarmes = q.value(9).toString();
        // Splitting an empty text would give one empty alarm, so empty text leaves the list empty.
        if (!alarmes.isEmpty())
            l.alarmes = alarmes.split(u'\n');
        r.append(l);
    }
    return r;
}

// Returns 0 if the database is closed, if the query fails, or if the table is empty: max() is then
// NULL, which toLongLong turns into 0.
qint64 BancoLeituras::ultimaRonda() const
{
    if (!aberto())
        return 0;
    QSqlQuery q(conexao());
    q.setForwardOnly(true);
    // The round's start leads the unique key, so this reads one end of its index.
    if (!q.exec(QStringLiteral("SELECT max(ronda) FROM ronda")) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}
