#pragma once
// A display item (a line of section #2#: "<title>",<kind>,<position>,...) read once into its
// parts, and the display rules that turn the block value at its position into the text its row
// shows. Core layer (QtCore only).

#include "page/resposta.h"

#include <QString>

#include <array>

// Comparison of a block value with a limit by the codes 0 to 5 (0 "N.U." and unknown codes are
// never true). The value is the left operand; "=" is exact.
bool AvaliaCondicao(double valor, qint16 codigo, double limite);

// Largest whole number not above v, with a leading blank when 0 or more (" 25", "-3").
QString formaInteira(double valor);
// "#####.#": nearest tenth, no digit that carries no value (12 -> "12,", 0.5 -> ",5", 0 -> ",").
QString formaDecimal(double valor, QChar separador);

inline const QString kSemRegistro = QStringLiteral("Sem Registro");

struct CondicaoItem
{
    qint16 codigo = 0;
    double limite = 0;
    QString texto;
};

struct ItemTela
{
    QString titulo;
    QString linha;   // the stored line, unchanged
    double tipo = 0; // 0 literal, 1 formatted, 2 conditional; anything else is shown raw
    int posicao = 0; // 1..32766, or 0 when the stored position is no usable block position
    bool decimal = false;
    QString unidade;
    std::array<CondicaoItem, 5> condicoes{};

    static ItemTela le(const QString &linha);

    // The text this item shows for the block read. Every item gives exactly one text: a position
    // that is no number, below 1, too large for the station's 16-bit counts, or past the block
    // shows "Sem Registro".
    QString valor(const RespostaPreparada &bloco, QChar separador) const;
};
