#pragma once
// Windows code page 1252: one byte per character, both ways. Core layer.

#include <QByteArray>
#include <QString>

namespace Cp1252 {
QString decode(QByteArrayView bytes);
// Characters outside the code page become "?".
QByteArray encode(QStringView text);
} // namespace Cp1252
