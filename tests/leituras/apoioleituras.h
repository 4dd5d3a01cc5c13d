#pragma once
// Shared pieces of the readings tests: a display item's value as a page would give it, one
// answered variables exchange, a file's bytes, and a query's rows as text.

#include "leituras/registros.h"

#include <QFile>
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
