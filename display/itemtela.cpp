/*
 * Reads and builds the display item lines of section #2# for ItemTela. Both readers split the line
 * with camposRegistro and hand the fields to leCampos, and differ only in where the display line
 * starts; the builders strip each field through semCaracteres and quote texts with entreAspas.
 * posicaoBloco turns the typed position into the block position.
 */
#include "display/itemtela.h"

#include "store/fields.h"
#include "store/numtext.h"

#include <limits>

namespace {
QString semCaracteres(const QString &texto, bool virgula)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        // Drops every double quote and each character caractereControle accepts, and commas too
        // when virgula is set.
        if (c == u'"' || caractereControle(c) || (virgula && c == u','))
            continue;
        r.append(c);
    }
    return r;
}

QString entreAspas(const QString &texto)
{
    return QLatin1Char('"') + limpaTexto(texto) + QLatin1Char('"');
}

FormaItem formaLida(const QString &campo)
{
    // Any number other than 0, 1 or 2 gives Outra, so the kind read is never forced onto a known
    // one.
    switch (inteiroInicial(campo)) {
    case qint16(FormaItem::Literal):
        return FormaItem::Literal;
    case qint16(FormaItem::Formatado):
        return FormaItem::Formatado;
    case qint16(FormaItem::Condicional):
        return FormaItem::Condicional;
    default:
        return FormaItem::Outra;
    }
}

// The display line's fields start at `primeiro` of `campos` (1 for a display line alone, 2 for a
// stored line), numbered as LeCampo numbers them.
ItemTela leCampos(const QStringList &campos, int primeiro)
{
    auto campo = [&](int n) {
        // Field n is index primeiro + n - 2: on a stored line (primeiro 2) field 1 is campos[1],
        // after the title in campos[0]; on a display line alone (primeiro 1) it is campos[0]. An
        // index out of range reads an empty text.
        const qsizetype i = qsizetype(primeiro) + n - 2;
        return i >= 0 && i < campos.size() ? campos[i] : QString();
    };
    ItemTela item;
    item.forma = formaLida(campo(1));
    item.posicao = campo(2);
    switch (item.forma) {
    case FormaItem::Literal:
        item.unidade = campo(3);
        break;
    case FormaItem::Formatado:
        // Only a value of exactly 1 is Decimal: "1" gives Decimal, "2" gives Inteiro.
        item.formato = numeroInicial(campo(3)) == 1.0 ? FormatoItem::Decimal : FormatoItem::Inteiro;
        item.unidade = campo(4);
        break;
    case FormaItem::Condicional:
        // Condition j takes fields 3j to 3j + 2: condition 1 fields 3 to 5, condition 5 fields 15
        // to 17.
        for (int j = 1; j <= kCondicoes; ++j) {
            Condicao &c = item.condicoes[size_t(j - 1)];
            c.codigo = inteiroInicial(campo(3 * j));
            c.limite = campo(3 * j + 1);
            c.texto = campo(3 * j + 2);
        }
        break;
    case FormaItem::Outra:
        break;
    }
    return item;
}

// The 16-bit counts of the station and the page: a position p must leave room for p + 1.
constexpr int kMaiorPosicao = std::numeric_limits<qint16>::max() - 1;
} // namespace

ItemTela ItemTela::le(const QString &linhaArmazenada)
{
    const QStringList campos = camposRegistro(linhaArmazenada);
    ItemTela item = leCampos(campos, 2);
    item.titulo = campos.value(0);
    return item;
}

ItemTela LeLinhaItem(const QString &linhaItem)
{
    return leCampos(camposRegistro(linhaItem), 1);
}

int ItemTela::posicaoBloco() const
{
    // Rounded first, as every number field is read: "0.7" is position 1.
    const double v = numeroInicial(posicao);
    // The range is tested first, so arredonda only sees values near a valid position; the negated
    // form also turns a NaN into 0.
    if (!(v >= 0.5 && v <= double(kMaiorPosicao) + 0.5))
        return 0;
    const qint32 p = arredonda(v);
    // A value that passes the range test may still round to 0 or past kMaiorPosicao at its edges,
    // so the result is checked again.
    return p >= 1 && p <= kMaiorPosicao ? p : 0;
}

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

QString MontaLinhaItem(FormaItem forma, const QString &posicao, FormatoItem formato, const QString &unidade,
                       const Condicoes &condicoes)
{
    switch (forma) {
    case FormaItem::Literal:
        // Position "3" and unit "kW" give 0,3,"kW"; formatted as Decimal they give 1,3,1,"kW".
        return QStringLiteral("0,") + limpaPosicao(posicao) + QLatin1Char(',') + entreAspas(unidade);
    case FormaItem::Formatado:
        return QStringLiteral("1,") + limpaPosicao(posicao) +
               (formato == FormatoItem::Decimal ? QStringLiteral(",1,") : QStringLiteral(",0,")) + entreAspas(unidade);
    case FormaItem::Condicional:
        return MontaLinhaCondicional(posicao, condicoes);
    case FormaItem::Outra:
        break;
    }
    return QString();
}

QString MontaLinhaItem(const ItemTela &item)
{
    return MontaLinhaItem(item.forma, item.posicao, item.formato, item.unidade, item.condicoes);
}

QString MontaLinhaArmazenada(const QString &titulo, const QString &linhaItem)
{
    // Only the title is cleaned here; linhaItem goes in as it is, relying on it having been built
    // by the builders above.
    return entreAspas(titulo) + QLatin1Char(',') + linhaItem;
}
