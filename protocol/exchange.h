#pragma once
// One request/answer exchange with a station: ENQ or "&", the letter, the identifier with CR,
// the command with CR (and "0" CR for parameters), each followed by its wait; the answer is the
// whole receive buffer. Core layer.

#include "protocol/tipotroca.h"

#include <QString>

class SerialLink;

struct RespostaEstacao
{
    bool recusada = false; // another exchange or modem command held the line: nothing was sent
    QString texto;         // every character received during the exchange (code page 1252)
    qint16 numErro = 0;    // the write that failed and ended the exchange early, 0 when none did
    // The station did not answer: nothing came back, or the port was lost on the way. Set by
    // whoever knows the exchange's outcome (the session); such an answer is no reading.
    bool semResposta = false;
};

RespostaEstacao ComunicaEstacao(SerialLink &link, TipoTroca tipo, const QString &letra, const QString &ident,
                                const QString &comando);
