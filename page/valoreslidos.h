#pragma once
// A block reading as values to keep: for each display item its title, unit, kind, block
// position and stored line of section #2#, the block field at its position as received, the
// text its row shows, and its number when it has one. The same rules as the page's shown values
// (valorItem). Core layer (QtCore only).

#include "page/itenspagina.h"

#include <QList>
#include <QString>

#include <optional>

struct ValorBloco
{
    QString titulo;
    QString unidade;
    int forma = 0;   // the item's kind: 0 literal, 1 formatted, 2 conditional (-1 any other)
    int posicao = 0; // the block position it reads (0: none)
    QString linha;   // the stored line of section #2#, unchanged
    QString bruto;   // the field at the item's position, as the prepared record holds it; empty past the block
    QString texto;   // the shown text ("Sem Registro" past the block)
    // Formatted and conditional items: the number they show or compare (a field with no number
    // reads 0, as on the page). Literal items: the field when it is a number and nothing else.
    // None past the block.
    std::optional<double> numero;
};

QList<ValorBloco> valoresLidos(const ItensPagina &itens, const RespostaPreparada &bloco, QChar separador);
