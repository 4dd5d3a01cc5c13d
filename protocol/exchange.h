#pragma once
// One request/answer exchange with a station: ENQ or "&", the letter, the identifier with CR,
// the command with CR (and "0" CR for kind 1), each followed by its wait; the answer is the
// whole receive buffer. Core layer.

#include <QString>

class SerialLink;

struct RespostaEstacao
{
    bool recusada = false; // another exchange or modem command held the line: nothing was sent
    QString texto;         // every character received during the exchange (code page 1252)
};

RespostaEstacao ComunicaEstacao(SerialLink &link, int tipo, const QString &letra, const QString &ident,
                                const QString &comando);
