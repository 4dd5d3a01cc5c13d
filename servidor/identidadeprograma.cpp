/*
 * Returns the program's UUID kept in the folder's "QLM-identidade" file, or makes a new one and
 * writes it there when the file does not exist. The file is written through QSaveFile, so it
 * appears only after a complete commit. An existing file is only read, never rewritten, even when
 * its content does not parse.
 */
#include "servidor/identidadeprograma.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QUuid identidadePrograma(const QString &pasta, QString *erro)
{
    const QString caminho = QDir(pasta).filePath(QStringLiteral("QLM-identidade"));
    QFile arquivo(caminho);
    if (arquivo.exists()) {
        if (!arquivo.open(QIODevice::ReadOnly)) {
            if (erro)
                *erro = arquivo.errorString();
            return {};
        }
        // trimmed() drops the newline written below. Content that does not parse gives a null
        // UUID, which is returned with erro set.
        const QUuid id = QUuid::fromString(QString::fromLatin1(arquivo.readAll().trimmed()));
        if (id.isNull() && erro)
            *erro = QStringLiteral("\"%1\" não contém uma identidade").arg(caminho);
        return id;
    }
    const QUuid id = QUuid::createUuid();
    QSaveFile novo(caminho);
    if (!novo.open(QIODevice::WriteOnly) || novo.write(id.toByteArray(QUuid::WithoutBraces) + '\n') < 0 ||
        !novo.commit()) {
        if (erro)
            *erro = novo.errorString();
        return {};
    }
    return id;
}
