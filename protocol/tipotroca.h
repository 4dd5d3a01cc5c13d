#pragma once
// What one exchange over the line was: the station's own requests, then the console's and the
// modem's. The line, the session's journal, the readings database and the server share it. Core
// layer (QtCore).

#include <QMetaType>

// The numbers of the first seven are kept in the readings database and sent to the server:
// they never change.
enum class TipoTroca : int {
    Variaveis = 0,      // "Leitura": the block; ENQ first
    Parametros = 1,     // "Parâmetros": ENQ first, "0" CR after the command
    Relatorio = 2,      // "Relatório": "&" first
    Console = 3,        // a command composed on the console's "Transmite"
    ComandoModem = 4,   // any other modem command ("ate0", the "+" escape, ...)
    Discagem = 5,       // "Discar"
    Desligamento = 6,   // "Desligar Modem"
    EnvioParametro = 7, // a new value for one parameter: journaled as a console command
};

Q_DECLARE_METATYPE(TipoTroca)
