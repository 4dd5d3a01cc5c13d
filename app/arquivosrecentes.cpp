/*
 * Keeps the recent-files list by comparing paths only after making them absolute and cleaned, so
 * that "x/../A.DAT" and "A.DAT" in the same directory count as one entry.
 */
#include "app/arquivosrecentes.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString limpo(const QString &caminho)
{
    return QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
}

} // namespace

QStringList removeRecente(const QStringList &lista, const QString &caminho)
{
    const QString alvo = limpo(caminho);
    QStringList r;
    for (const QString &c : lista) {
        if (limpo(c) != alvo)
            r << c;
    }
    return r;
}

QStringList adicionaRecente(const QStringList &lista, const QString &caminho)
{
    // Earlier spellings of the same file are removed and the cleaned path goes first. Kept entries
    // retain their own spelling. A fifth entry is dropped.
    QStringList r = removeRecente(lista, caminho);
    r.prepend(limpo(caminho));
    while (r.size() > kMaxRecentes)
        r.removeLast();
    return r;
}

QString rotuloRecente(int ordem, const QString &caminho)
{
    // An "&" in a file name would otherwise underline the next letter.
    QString nome = QFileInfo(caminho).fileName();
    nome.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // For example, ordem 2 and ".../A&B.DAT" give "&2 A&&B.DAT", shown as "2 A&B.DAT" with 2 as
    // the shortcut key.
    return QStringLiteral("&%1 %2").arg(ordem).arg(nome);
}
