#pragma once
// A station file as the program writes it, for the round's tests: section #1# (serial settings,
// record), #2# (display items), #3# (parameter titles), CR LF after every line, code page 1252.

#include "store/cp1252.h"

#include <QDir>
#include <QFile>
#include <QStringList>

inline QByteArray arquivoEstacao(const QString &cfg, const QString &registro, const QStringList &itens = {},
                                 const QStringList &titulos = {})
{
    QString t = QStringLiteral("\x04#1#\r\n") + cfg + QStringLiteral("\r\n") + registro +
                QStringLiteral("\r\n\x05\r\n\x04#2#\r\n");
    for (const QString &i : itens)
        t += i + QStringLiteral("\r\n");
    t += QStringLiteral("\x05\r\n\x04#3#\r\n");
    for (const QString &ti : titulos)
        t += ti + QStringLiteral("\r\n");
    return Cp1252::encode(t + QStringLiteral("\x05\r\n"));
}

// Writes bytes to nome in pasta and answers its path; an empty path when it could not.
inline QString escreveArquivo(const QString &pasta, const QString &nome, const QByteArray &bytes)
{
    const QString caminho = QDir(pasta).filePath(nome);
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? caminho : QString();
}
