#pragma once
// When a scheduled round starts next. Pure function of the wall-clock time; the runner turns
// its answer into one timer on the clock seam. Core layer (QtCore only).

#include "ronda/configronda.h"

#include <QDateTime>

// The next start strictly after agora, in agora's time zone:
// - Agora: agora itself.
// - Diaria: the day's hora, today or later. A day whose clocks skip hora (the start of summer
//   time) starts when they reach the far side of the gap; a day that passes hora twice (its end)
//   starts once, at the first. A round already started on a day (ultimo) never starts again that
//   day.
// - CadaHoras: ultimo plus a whole number of periods, the first after agora (a round that ran
//   past a start skips it), counted in real hours so that a clock change shifts nothing; without
//   ultimo, agora plus one period.
QDateTime proximoInicio(const Agenda &agenda, const QDateTime &agora, const QDateTime &ultimo = {});
