#pragma once
// The program-wide state the windows share: one value of each for the whole run. Plain values,
// owned by the main window and passed by reference to the windows that need them, so that a
// test can build its own. The layers below report what happened (error numbers, signals) and
// the application keeps it here. Application layer.

#include <QString>

struct AppState
{
    qint16 NumErro = 0;          // last failed file or port operation, 0 when it succeeded
    QString ArquivoAtual;        // path of the current station file
    int TelaInicial = 0;         // 0 terminal view, 1 custom page
    bool TerminalAberto = false; // the terminal view is the active view
    QString CfgSerial;           // eight-digit serial settings string
    bool ModoModem = false;      // the serial settings select the modem
    bool Conectado = false;      // a dial connected
    QString PrefixoDiscagem = QStringLiteral("ATDT");

    // For operations that only answer their failures (a table that would overflow): a success
    // leaves the last failure's number in place.
    void registraFalha(qint16 numErro)
    {
        if (numErro != 0)
            NumErro = numErro;
    }
};
