#pragma once
// The fixed-pitch font of the terminal and report text boxes: "Courier New" 8.25 pt, or the
// closest monospaced face the machine has (fontconfig maps it to a metric-compatible one).

#include <QFont>

inline QFont fonteCourier()
{
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    fonte.setPointSizeF(8.25);
    return fonte;
}
