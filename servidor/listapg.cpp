/*
 * Builds the body of a PostgreSQL array literal one element at a time: every appender first calls
 * separa(), then writes its element, quoted and escaped for texts and bytes.
 */
#include "servidor/listapg.h"

#include <cmath>

void ListaPg::separa()
{
    // The post-increment counts the element and writes a comma only when one came before, so three
    // calls give "1,2,3".
    if (m_tamanho++ > 0)
        m_texto += QLatin1Char(',');
}

void ListaPg::numero(qint64 v)
{
    separa();
    m_texto += QString::number(v);
}

void ListaPg::inteiro(std::optional<qint64> v)
{
    separa();
    m_texto += v ? QString::number(*v) : QStringLiteral("NULL");
}

void ListaPg::numero(std::optional<double> v)
{
    separa();
    // NaN and the infinities take PostgreSQL's own spellings; a finite value keeps 17 significant
    // digits, enough for the double to read back unchanged.
    if (!v)
        m_texto += QLatin1String("NULL");
    else if (std::isnan(*v))
        m_texto += QLatin1String("NaN");
    else if (std::isinf(*v))
        m_texto += *v > 0 ? QLatin1String("Infinity") : QLatin1String("-Infinity");
    else
        m_texto += QString::number(*v, 'g', 17);
}

void ListaPg::texto(const QString &v, bool nulo)
{
    separa();
    if (nulo) {
        m_texto += QLatin1String("NULL");
        return;
    }
    m_texto += QLatin1Char('"');
    for (const QChar c : v) {
        // PostgreSQL's text cannot hold NUL: one would stop the batch on every retry.
        if (c.isNull())
            continue;
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            m_texto += QLatin1Char('\\');
        m_texto += c;
    }
    m_texto += QLatin1Char('"');
}

void ListaPg::hex(const QByteArray &v)
{
    separa();
    m_texto += QLatin1Char('"') + QLatin1String(v.toHex()) + QLatin1Char('"');
}
