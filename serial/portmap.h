#pragma once
// Which device each COM number opens. "QLM.INI" may hold a section #9# with lines such as
// "COM1=/dev/ttyUSB0"; ports it does not name keep their default (/dev/ttyS0../dev/ttyS3 on Linux,
// COM1..COM4 on Windows). Core layer.

#include <QMap>
#include <QString>

class LineStore;

// Section number of the port map in the settings table. The program looks up "\x04#1" without
// its closing "#" in that table, so no section from 10 to 19 may be used here.
constexpr int kSecaoPortas = 9;

using MapaPortas = QMap<int, QString>; // port number (1..) -> device path or name

// The platform's default device for a port number; empty when there is none.
QString dispositivoPadrao(int porta);
// Parses "COMn=device" lines (case-insensitive "COM", blanks around both sides ignored).
// Malformed lines are skipped.
MapaPortas leMapaPortas(const QStringList &linhas);
// Reads section #9# of the settings table (table 2).
MapaPortas mapaPortas(const LineStore &store);
// Puts the map in section #9# of the settings table, one "COMn=device" line per port, in place
// of the section that was there; the other sections stay as they are. An empty map removes it.
void gravaMapaPortas(LineStore &store, const MapaPortas &mapa);
