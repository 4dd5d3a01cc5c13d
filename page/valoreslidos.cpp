#include "page/valoreslidos.h"

#include "store/numtext.h"

#include <QLocale>

QList<ValorLido> valoresLidos(const ItensPagina &itens, const RespostaPreparada &bloco, QChar separador)
{
    QList<ValorLido> valores;
    valores.reserve(itens.tamanho());
    for (int i = 0; i < itens.tamanho(); ++i) {
        const ItemTela &item = itens.item(i);
        ValorLido v;
        v.titulo = item.titulo;
        v.tipo = item.tipo;
        v.texto = item.valor(bloco, separador);
        // The page's test: position p has a value when p + 1 <= the count of "/".
        if (item.posicao >= 1 && item.posicao + 1 <= bloco.barras) {
            v.bruto = bloco.campo(item.posicao + 1);
            if (item.tipo == 1 || item.tipo == 2) {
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
