#pragma once
// Bytes of the line as readable text: control characters by their names between angle brackets
// ("<ENQ>", "<CR>", "<LF>", "<ETX>", "<DEL>"), everything else in code page 1252. Core layer.

#include <QByteArrayView>
#include <QString>

QString mostraControles(QByteArrayView bytes);
