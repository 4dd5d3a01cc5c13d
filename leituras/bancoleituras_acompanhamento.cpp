// What another process stores in the same file, followed from this one: SQLite's data_version
// changes when another connection commits, and only then are the new rows looked for (their ids
// only grow, and are never reused).

#include "leituras/bancoleituras.h"
#include "leituras/bancoleituras_p.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {
qint64 umValor(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}
} // namespace

void BancoLeituras::acompanha()
{
    if (!aberto())
        return;
    const QSqlDatabase db = conexao();
    const qint64 versao = umValor(db, QStringLiteral("PRAGMA data_version"));
    if (versao < 0 || (d->orientado && versao == d->versaoVista))
        return;
    d->versaoVista = versao;
    if (!d->orientado) {
        d->orientado = true;
        d->leituraVista = std::max<qint64>(0, umValor(db, QStringLiteral("SELECT max(id) FROM leitura")));
        d->trocaVista = std::max<qint64>(0, umValor(db, QStringLiteral("SELECT max(id) FROM troca")));
        return;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, estacao, instante, tipo FROM leitura WHERE id > ? ORDER BY id"));
    q.bindValue(0, d->leituraVista);
    if (q.exec()) {
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            d->leituraVista = id;
            if (q.value(3).toInt() == 0)
                Q_EMIT leituraGravada(id, q.value(1).toLongLong(), q.value(2).toLongLong());
            else
                Q_EMIT parametrosGravados(id, q.value(1).toLongLong(), q.value(2).toLongLong());
        }
    }
    q.prepare(QStringLiteral("SELECT id FROM troca WHERE id > ? ORDER BY id"));
    q.bindValue(0, d->trocaVista);
    if (q.exec()) {
        while (q.next()) {
            d->trocaVista = q.value(0).toLongLong();
            Q_EMIT trocaGravada(d->trocaVista);
        }
    }
    Q_EMIT outraGravacao();
}
