/*
 * Turns station and item keys into 64-bit codes: the parts are joined with the 0x1F separator,
 * hashed with SHA-1, and the hash's first eight bytes are read as a big-endian signed number.
 */
#include "servidor/codigoservidor.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {
qint64 codigo(const QByteArray &texto)
{
    const QByteArray h = QCryptographicHash::hash(texto, QCryptographicHash::Sha1);
    // The top bit of the hash's first byte becomes the sign, so a code can be negative.
    return qFromBigEndian<qint64>(h.constData());
}
} // namespace

QString nomeBaseEstacao(const QString &arquivo)
{
    QString nome = arquivo;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    nome = nome.mid(nome.lastIndexOf(QLatin1Char('/')) + 1);
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    // Only a dot past the first character ends the name: ".dat" stays whole and "a.b.c" becomes
    // "a.b".
    if (ponto > 0)
        nome.truncate(ponto);
    return nome.toCaseFolded();
}

qint64 codigoEstacao(const ChaveEstacao &estacao)
{
    // The unit separator cannot occur in a file name, a letter or an identifier.
    const QString texto = nomeBaseEstacao(estacao.arquivo) + QChar(0x1F) + estacao.letra.toUpper() + QChar(0x1F) +
                          estacao.ident.trimmed();
    return codigo(texto.toUtf8());
}

qint64 codigoItem(qint64 estacao, const QString &linha)
{
    return codigo(QByteArray::number(estacao) + '\x1f' + linha.toUtf8());
}
