#pragma once
// The station a command acts on, as a value. Core layer (QtCore).

#include <QString>

// A station as the commands need it: from the main window's boxes, or from a station file that
// a collection round reads without loading it into the window.
struct Estacao
{
    QString arquivo; // path of the station file
    QString letra;   // "B".."Z", maybe empty
    QString ident;   // four-digit identifier
    QString fone;    // phone number to dial
    QString prefixo = QStringLiteral("ATDT");
    QString cfgSerial; // eight-digit serial settings string

    bool operator==(const Estacao &) const = default;
};
