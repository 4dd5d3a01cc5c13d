#pragma once
// The colour of an alarm on any window: a red tint over the palette's base, so that the text
// stays readable in a light or a dark theme. Never alone: a mark or a text says it too.
// Header only, for the ui libraries (QtGui).

#include <QColor>
#include <QPalette>

inline QColor corAlarme(const QPalette &paleta)
{
    const QColor base = paleta.color(QPalette::Base);
    constexpr float kPeso = 0.45f;
    return QColor::fromRgbF(base.redF() * (1 - kPeso) + kPeso, base.greenF() * (1 - kPeso), base.blueF() * (1 - kPeso));
}
