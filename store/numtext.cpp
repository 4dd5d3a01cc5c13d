#include "store/numtext.h"

#include <QByteArray>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
bool ehBranco(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool ehDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

double numeroInicial(const QString &texto)
{
    // Gather the number's characters with the blanks taken out, then let a C-locale conversion
    // read them: the point is the decimal separator whatever the user's locale.
    QByteArray numero;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    auto pulaBrancos = [&] {
        while (i < n && ehBranco(texto[i]))
            ++i;
    };

    pulaBrancos();
    if (i < n && (texto[i] == u'+' || texto[i] == u'-')) {
        numero.append(texto[i].toLatin1());
        ++i;
    }
    bool temDigito = false;
    bool temPonto = false;
    for (;;) {
        pulaBrancos();
        if (i >= n)
            break;
        const QChar c = texto[i];
        if (ehDigito(c)) {
            temDigito = true;
            numero.append(c.toLatin1());
        } else if (c == u'.' && !temPonto) {
            temPonto = true;
            numero.append('.');
        } else {
            break;
        }
        ++i;
    }
    if (!temDigito)
        return 0.0;

    // An exponent ("1E3", "2D-1") counts only when digits follow it.
    if (i < n && (texto[i] == u'E' || texto[i] == u'e' || texto[i] == u'D' || texto[i] == u'd')) {
        qsizetype j = i + 1;
        QByteArray expoente("e");
        auto pula = [&] {
            while (j < n && ehBranco(texto[j]))
                ++j;
        };
        pula();
        if (j < n && (texto[j] == u'+' || texto[j] == u'-')) {
            expoente.append(texto[j].toLatin1());
            ++j;
        }
        bool temExpoente = false;
        for (;;) {
            pula();
            if (j >= n || !ehDigito(texto[j]))
                break;
            temExpoente = true;
            expoente.append(texto[j].toLatin1());
            ++j;
        }
        if (temExpoente)
            numero.append(expoente);
    }

    bool ok = false;
    const double valor = numero.toDouble(&ok);
    if (ok)
        return valor;
    // Out of range of a double: QByteArray refuses it, strtod gives infinity or 0. strtod reads
    // the C library's current decimal point, so hand it that one.
    const char *ponto = std::localeconv()->decimal_point;
    numero.replace(".", ponto && *ponto ? ponto : ".");
    return std::strtod(numero.constData(), nullptr);
}

qint32 arredonda(double valor)
{
    if (std::isnan(valor))
        return 0;
    const double r = std::nearbyint(valor); // default rounding mode: halves to even
    if (r >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (r <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(r);
}

qint16 inteiroInicial(const QString &texto)
{
    const qint32 v = arredonda(numeroInicial(texto));
    if (v > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (v < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(v);
}

QString strNum(qint64 valor)
{
    return valor >= 0 ? QLatin1Char(' ') + QString::number(valor) : QString::number(valor);
}
