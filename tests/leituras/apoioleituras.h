#pragma once
// Shared pieces of the readings tests: a display item's value as a page would give it, random
// readings, one answered variables exchange, a file's bytes, and a query's rows as text.

#include "leituras/registros.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

inline ValorItem valorItem(int forma, const QString &titulo, const QString &unidade, int posicao, const QString &bruto,
                           const QString &texto)
{
    ValorItem v;
    v.forma = forma;
    v.titulo = titulo;
    v.unidade = unidade;
    v.posicao = posicao;
    v.linha = QStringLiteral("\"%1\",%2,%3,\"%4\"").arg(titulo).arg(forma).arg(posicao).arg(unidade);
    v.bruto = bruto;
    v.texto = texto;
    return v;
}

// `n` readings of two items of `estacao` from `t0`: mostly a few seconds apart, now and then silent for hours or
// set back in time, with "Sem Registro" and fields that are no number; no two at the same instant. Most
// carry a timed reading's interval unless !comIntervalo.
inline QList<LeituraVariaveis> leiturasAleatorias(const ChaveEstacao &estacao, quint32 semente, int n, qint64 t0,
                                                  bool comIntervalo = true)
{
    QRandomGenerator r(semente);
    QList<LeituraVariaveis> leituras;
    QSet<qint64> usados;
    qint64 t = t0;
    for (int i = 0; i < n; ++i) {
        const int sorte = r.bounded(100);
        t += sorte < 3   ? r.bounded(2 * 3600000LL, 5 * 3600000LL)
             : sorte < 6 ? -r.bounded(3600000LL)
                         : r.bounded(1000, 40'000);
        while (usados.contains(t))
            ++t;
        usados.insert(t);
        LeituraVariaveis l{estacao, t, {}, comIntervalo && r.bounded(4) != 0 ? 5000 * (1 + r.bounded(3)) : 0};
        for (int k = 0; k < 2; ++k) {
            const int caso = r.bounded(20);
            const QString numero = QString::number(r.bounded(-5000, 5000) / 10.0, 'f', 1);
            const QString bruto = caso == 0 ? QString() : caso == 1 ? QStringLiteral("1.2.3") : numero;
            l.valores << valorItem(1, QStringLiteral("Item %1").arg(k), QStringLiteral(" m"), k + 1, bruto,
                                   caso == 0 ? QStringLiteral("Sem Registro") : bruto);
        }
        leituras << l;
    }
    return leituras;
}

// Variables exchange n: ENQ, the station, "3,3,3,3", and the answer "/n/1" CR LF, n seconds after
// 2026-01-01 00:00 UTC.
inline RegistroTroca trocaVariaveis(const ChaveEstacao &estacao, int n, qint64 duracao)
{
    RegistroTroca t;
    t.tipo = TipoTroca::Variaveis;
    t.comando = QStringLiteral("3,3,3,3");
    t.enviado = "\x05" + estacao.letra.toLatin1() + estacao.ident.toLatin1() + "\r3,3,3,3\r";
    t.recebido = QByteArray("/") + QByteArray::number(n) + "/1\r\n";
    t.instante = 1767225600000 + qint64(n) * 1000;
    t.duracao = duracao;
    t.estacao = estacao;
    return t;
}

inline QByteArray conteudoArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One row of a query as text, NULL spelt out, for comparisons that print both sides.
inline QStringList linhasSql(const QSqlDatabase &db, const QString &sql)
{
    QStringList r;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            campos << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        r << campos.join(u'|');
    }
    return r;
}
