#pragma once
// The serial devices that exist now, as the serial settings dialog offers them: the stable
// /dev/serial/by-id links first (they name the same adapter whichever socket it is in), then
// every port the system lists (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*...). Core layer.

#include <QList>
#include <QString>

#include <functional>

struct DispositivoSerial
{
    QString caminho;
    QString descricao;  // "FT232R USB UART"; empty when unknown
    QString fabricante; // "FTDI"; empty when unknown
};

using FonteDispositivos = std::function<QList<DispositivoSerial>()>;

// QSerialPortInfo's ports and the by-id links that point at them.
QList<DispositivoSerial> dispositivosSeriais();
// "/dev/ttyUSB0 — FT232R USB UART (FTDI)", or the path alone.
QString rotuloDispositivo(const DispositivoSerial &d);
