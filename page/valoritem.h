#pragma once
// The display rules of the custom page: the text a display item (ItemTela, display/itemtela.h)
// shows for the block value at its position, and the comparison and number forms they use.
// Core layer (QtCore only).

#include "display/itemtela.h"
#include "page/resposta.h"

#include <QString>

// Comparison of a block value with a limit by the codes 0 to 5 (0 "N.U." and unknown codes are
// never true). The value is the left operand; "=" is exact.
bool AvaliaCondicao(double valor, qint16 codigo, double limite);

// Largest whole number not above v, with a leading blank when 0 or more (" 25", "-3").
QString formaInteira(double valor);
// "#####.#": nearest tenth, no digit that carries no value (12 -> "12,", 0.5 -> ",5", 0 -> ",").
QString formaDecimal(double valor, QChar separador);

inline const QString kSemRegistro = QStringLiteral("Sem Registro");

// The text the item shows for the block read. Every item gives exactly one text: a position that
// is no number, below 1, too large for the station's 16-bit counts, or past the block shows
// "Sem Registro"; a kind no dialog writes shows the value as the station sent it.
QString valorItem(const ItemTela &item, const RespostaPreparada &bloco, QChar separador);

// The decimal separator the items show: the locale's, "." when it has none.
QChar separadorDecimal();
