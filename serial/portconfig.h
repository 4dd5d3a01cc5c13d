#pragma once
// Configures and opens the port from a settings string and sets the modem echo in modem mode,
// holding the line as its configuration (what arrives meanwhile is the modem's answer to the
// echo: see SerialLink::Detentor). Answers the failure's number; the caller keeps it and shows
// it. Core layer.

#include <QString>

class SerialLink;

enum class Resultado { Feito, Recusado }; // Recusado: the line is held by another command

struct ResultadoPorta
{
    Resultado resultado = Resultado::Feito;
    qint16 numErro = 0;      // the first failed step, 0 when the port is configured (or refused)
    QString prefixoDiscagem; // the settings' dial prefix once the port opened; empty before
};

ResultadoPorta ConfiguraPorta(SerialLink &link, const QString &cfg);
