/*
 * Builds one ValorBloco per display item, in item order. Each entry gets the item's fields, its
 * stored line, and the text valorItem shows. When the position lies within the block, it also gets
 * the raw field and a number.
 */
#include "page/valoreslidos.h"

#include "store/numtext.h"

#include <QLocale>

QList<ValorBloco> valoresLidos(const ItensPagina &itens, const RespostaPreparada &bloco, QChar separador)
{
    QList<ValorBloco> valores;
    valores.reserve(itens.tamanho());
    for (int i = 0; i < itens.tamanho(); ++i) {
        const ItemTela &item = itens.item(i);
        ValorBloco v;
        v.titulo = item.titulo;
        v.unidade = item.unidade;
        v.forma = int(item.forma);
        v.posicao = item.posicaoBloco();
        // value() yields an empty string when there is no stored line at index i.
        v.linha = itens.linhas().value(i);
        v.texto = valorItem(item, bloco, separador);
        // The page's test: position p has a value when p + 1 <= the count of "/".
        if (v.posicao >= 1 && v.posicao + 1 <= bloco.barras) {
            v.bruto = bloco.campo(v.posicao + 1);
            // Formatted and conditional items read the leading number, as the page does. A literal
            // item's number comes only from a whole field that parses in the C locale, so a field
            // such as "3 V" leaves numero empty.
            if (item.forma == FormaItem::Formatado || item.forma == FormaItem::Condicional) {
                v.numero = numeroInicial(v.bruto);
            } else {
                bool ok = false;
                const double n = QLocale::c().toDouble(v.bruto, &ok);
                if (ok)
                    v.numero = n;
            }
        }
        valores.append(std::move(v));
    }
    return valores;
}
