#pragma once
// A serial link on a real port object opened on a device path (a PtyPair's slave or a
// simulator's pty), at 9600,N,8,1 with the thresholds the configuration sets, on the real
// clock. numErro is kept from the link's failures as the program keeps it.

#include "serial/clock.h"
#include "serial/qserialline.h"
#include "serial/seriallink.h"

struct PtyLink
{
    SystemClock clock;
    QSerialLine line;
    SerialLink link{line, clock};
    qint16 numErro = 0;

    PtyLink()
    {
        QObject::connect(&link, &SerialLink::falhaEscrita, &link,
                         [this](qint16 n) { numErro = numErroAposEscrita(numErro, n, line.isOpen()); });
        QObject::connect(&link, &SerialLink::linhaPerdida, &link, [this](qint16 n) { numErro = n; });
    }
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    bool open(const QString &path)
    {
        line.setMapaPortas({{1, path}});
        return line.setPortNumber(1) == 0 && line.setSettings(QStringLiteral("9600,N,8,1")) == 0 && line.open() == 0 &&
               line.setThresholds(1, 1) == 0;
    }
};
