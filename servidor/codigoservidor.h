#pragma once
// Codes of stations and display items on the readings server. They do not depend on any
// program's local ids: a station is its station file's base name (case folded, as on the file
// systems the files travel between), its letter and its identifier; an item is its station and
// its stored line. A code is the first 8 bytes of the SHA-1 of those texts, a signed 64-bit
// number, so that two programs that never met give one station one code. Core layer (QtCore).

#include "leituras/registros.h"

#include <QString>
#include <QtGlobal>

// "C:\\dados\\Poco 3.DAT" and "/home/x/POCO 3.dat" name one station file: "poco 3".
QString nomeBaseEstacao(const QString &arquivo);
qint64 codigoEstacao(const ChaveEstacao &estacao);
qint64 codigoItem(qint64 estacao, const QString &linha);
