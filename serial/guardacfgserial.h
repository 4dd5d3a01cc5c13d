#pragma once
// What the serial settings dialog's "OK" keeps, done by whoever opened it once the dialog has
// answered: the settings string in the station file and the port map in "QLM.INI". Core layer.

#include <QString>

class LineStore;

// The string at offset 1 of the station table's section #1#, the station file written in `pasta`
// (when gravaArquivo: a file that could not be loaded whole is never written over), its name at
// offset 1 of "QLM.INI"'s section #1#, and "QLM.INI" written when the port map changed (the
// program does not write it when it closes). Answers the station file's write error number, 0
// when none.
qint16 guardaCfgSerial(LineStore &store, const QString &pasta, const QString &arquivo, const QString &cfgSerial,
                       bool gravaArquivo, bool mapaMudou);
