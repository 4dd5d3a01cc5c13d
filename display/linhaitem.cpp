/*
 * Builds and reads display item lines in terms of PartesItem, which keeps the kind and the format
 * as the raw numbers read, so an unknown kind or format value survives a read unchanged.
 * LeLinhaItem takes each field by number with LeCampo from the whole line; the builders strip each
 * field before quoting it.
 */
#include "display/linhaitem.h"

#include "store/fields.h"
#include "store/numtext.h"

namespace {
QString semCaracteres(const QString &texto, bool virgula)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        // Control characters here are the codes below 0x20 and 0x7F, so tabs and line ends are
        // dropped too.
        if (c == u'"' || c.unicode() < 0x20 || c.unicode() == 0x7f || (virgula && c == u','))
            continue;
        r.append(c);
    }
    return r;
}

QString entreAspas(const QString &texto)
{
    return QLatin1Char('"') + limpaTexto(texto) + QLatin1Char('"');
}
} // namespace

QString limpaTexto(const QString &texto)
{
    return semCaracteres(texto, false);
}

QString limpaPosicao(const QString &posicao)
{
    return semCaracteres(posicao, true);
}

QString MontaLinhaCondicional(const QString &posicao, const Condicoes &condicoes)
{
    QString linha = QStringLiteral("2,") + limpaPosicao(posicao) + QLatin1Char(',');
    for (const Condicao &c : condicoes) {
        // The code keeps the blank of the number format: " 3".
        linha += strNum(c.codigo) + QLatin1Char(',') + entreAspas(c.limite) + QLatin1Char(',') + entreAspas(c.texto) +
                 QLatin1Char(',');
    }
    return linha;
}

QString MontaLinhaItem(qint16 forma, const QString &posicao, bool decimal, const QString &unidade,
                       const Condicoes &condicoes)
{
    switch (forma) {
    case qint16(FormaItem::Literal):
        return QStringLiteral("0,") + limpaPosicao(posicao) + QLatin1Char(',') + entreAspas(unidade);
    case qint16(FormaItem::Formatado):
        return QStringLiteral("1,") + limpaPosicao(posicao) +
               (decimal ? QStringLiteral(",1,") : QStringLiteral(",0,")) + entreAspas(unidade);
    case qint16(FormaItem::Condicional):
        return MontaLinhaCondicional(posicao, condicoes);
    default:
        return QString();
    }
}

QString MontaLinhaItem(const PartesItem &partes)
{
    // Any nonzero format builds ",1,": a format read as 2 is written back as 1.
    return MontaLinhaItem(partes.forma, partes.posicao, partes.formato != 0, partes.unidade, partes.condicoes);
}

PartesItem LeLinhaItem(const QString &linha)
{
    PartesItem p;
    // LeCampo numbers the fields of the display line from 1, the kind being field 1.
    p.forma = inteiroInicial(LeCampo(linha, 1));
    p.posicao = LeCampo(linha, 2);
    switch (p.forma) {
    case qint16(FormaItem::Literal):
        p.unidade = LeCampo(linha, 3);
        break;
    case qint16(FormaItem::Formatado):
        // The integer read is kept as it is, not reduced to 0 or 1.
        p.formato = inteiroInicial(LeCampo(linha, 3));
        p.unidade = LeCampo(linha, 4);
        break;
    case qint16(FormaItem::Condicional):
        for (int j = 1; j <= kCondicoes; ++j) {
            Condicao &c = p.condicoes[j - 1];
            c.codigo = inteiroInicial(LeCampo(linha, 3 * j));
            c.limite = LeCampo(linha, 3 * j + 1);
            c.texto = LeCampo(linha, 3 * j + 2);
        }
        break;
    // Any other kind keeps only its number and position; MontaLinhaItem then builds an empty line
    // for it.
    default:
        break;
    }
    return p;
}

QString MontaLinhaArmazenada(const QString &titulo, const QString &linhaItem)
{
    return entreAspas(titulo) + QLatin1Char(',') + linhaItem;
}
