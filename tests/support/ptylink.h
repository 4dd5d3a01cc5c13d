#pragma once
// A serial link on a real port object opened on a device path (a PtyPair's slave or a
// simulator's pty), at 9600,N,8,1 with the thresholds the configuration sets.

#include "serial/qserialline.h"
#include "serial/seriallink.h"
#include "store/appstate.h"

struct PtyLink
{
    QSerialLine line;
    AppState state;
    SerialLink link{line, state};

    bool open(const QString &path)
    {
        line.setMapaPortas({{1, path}});
        return line.setPortNumber(1) == 0 && line.setSettings(QStringLiteral("9600,N,8,1")) == 0 && line.open() == 0 &&
               line.setThresholds(1, 1) == 0;
    }
};
