#pragma once
// Windows code page 1252: one byte per character, both ways. Core layer.

#include <QByteArray>
#include <QString>

namespace Cp1252 {
QString decode(QByteArrayView bytes);
// Characters outside the code page become "?".
QByteArray encode(QStringView text);
// encode() of text, appended to bytes.
void encodeAppend(QStringView text, QByteArray &bytes);
} // namespace Cp1252
