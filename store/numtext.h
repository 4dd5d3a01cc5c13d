#pragma once
// Numbers inside texts, as every stored record and station answer writes them. Core layer.

#include <QString>

// The number a text starts with: blanks are skipped wherever they stand, "." is the decimal
// point in every locale, a sign is allowed; 0 when the text starts with no number.
double numeroInicial(const QString &texto);
// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
qint32 arredonda(double valor);
// numeroInicial rounded as above, saturated to the 16-bit range.
qint16 inteiroInicial(const QString &texto);
// A whole number as text with the sign place: " 1", " 0", "-1".
QString strNum(qint64 valor);
