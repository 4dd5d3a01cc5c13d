#pragma once
// Configures and opens the port from a settings string, sets the modem echo in modem mode and
// shows the failure through MostraErro. Core layer.

#include <QString>

class SerialLink;
class ErrorView;

enum class Resultado { Feito, Recusado }; // Recusado: the line is held by another command

Resultado ConfiguraPorta(SerialLink &link, const QString &cfg, ErrorView &erros);
