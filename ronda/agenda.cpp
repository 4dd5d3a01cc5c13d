/*
 * Computes when a scheduled round next starts, from its Agenda, the current time and the last
 * start. Daily schedules walk day by day from the day before agora's date, passing over days at or
 * before the last start's day, and take the first day's hora later than agora. horaDoDia settles
 * days whose clocks skip or repeat that hora. Periodic schedules add whole periods of real seconds
 * to the last start, and each result is given in agora's zone or time spec.
 */
#include "ronda/agenda.h"

#include <QTimeZone>

namespace {
// The zone agora carries, or the system zone when it is in another time spec; its transitions are
// what horaDoDia looks up.
QTimeZone zonaDe(const QDateTime &t)
{
    return t.timeSpec() == Qt::TimeZone ? t.timeZone() : QTimeZone::systemTimeZone();
}

QDateTime naZona(const QDateTime &t, const QTimeZone &zona, Qt::TimeSpec tipoHora)
{
    return tipoHora == Qt::TimeZone ? t.toTimeZone(zona) : t.toLocalTime();
}

// hora on day d in zona; the end of the gap when the clocks skip it that day, the first of the
// two when they pass it twice.
QDateTime horaDoDia(QDate d, QTime hora, const QTimeZone &zona, Qt::TimeSpec tipoHora)
{
    // A time the clocks skip does not come back with the same date and time, so it goes to the gap
    // branch below. recuo is the offset before the last transition minus the one after, and it is
    // positive when clocks went back. Example: going from +2h to +1h gives 3600, and if t minus an
    // hour still reads hora that day, the earlier instant is used.
    const QDateTime t = tipoHora == Qt::TimeZone ? QDateTime(d, hora, zona) : QDateTime(d, hora, tipoHora);
    if (t.isValid() && t.date() == d && t.time() == hora) {
        const QTimeZone::OffsetData antes = zona.previousTransition(t);
        if (antes.atUtc.isValid()) {
            const int recuo = zona.offsetFromUtc(antes.atUtc.addSecs(-1)) - antes.offsetFromUtc;
            const QDateTime primeira = naZona(t.addSecs(-recuo), zona, tipoHora);
            if (recuo > 0 && primeira.date() == d && primeira.time() == hora)
                return primeira;
        }
        return t;
    }
    // In the gap: the first instant after the transition that opened it.
    const QDateTime meiaNoite =
        tipoHora == Qt::TimeZone ? QDateTime(d, QTime(0, 0), zona) : QDateTime(d, QTime(0, 0), tipoHora);
    // Searching from one second before midnight finds the day's first transition, which is taken
    // as the one that opened the gap.
    const QTimeZone::OffsetData transicao = zona.nextTransition(meiaNoite.addSecs(-1));
    if (!transicao.atUtc.isValid())
        return t;
    return naZona(transicao.atUtc, zona, tipoHora);
}
} // namespace

QDateTime proximoInicio(const Agenda &agenda, const QDateTime &agora, const QDateTime &ultimo)
{
    switch (agenda.quando) {
    case Agenda::Quando::Agora:
        return agora;
    case Agenda::Quando::Diaria: {
        const QTimeZone zona = zonaDe(agora);
        const Qt::TimeSpec tipoHora = agora.timeSpec() == Qt::TimeZone ? Qt::TimeZone : Qt::LocalTime;
        const QDate diaUltimo = ultimo.isValid()
                                    ? (tipoHora == Qt::TimeZone ? ultimo.toTimeZone(zona) : ultimo.toLocalTime()).date()
                                    : QDate();
        // There is no end test: the loop returns at the first day whose time is later than agora,
        // and days at or before the last start's day never count.
        for (QDate d = agora.date().addDays(-1);; d = d.addDays(1)) {
            if (diaUltimo.isValid() && d <= diaUltimo)
                continue;
            const QDateTime t = horaDoDia(d, agenda.hora, zona, tipoHora);
            if (t > agora)
                return t;
        }
    }
    case Agenda::Quando::CadaHoras: {
        // A horas below 1 counts as 1. Example: ultimo 08:00, agora 21:30, 6 hours: 13.5 hours
        // have passed, so 3 periods, giving 02:00 the next day. A ultimo later than agora gives
        // ultimo plus one period.
        const qint64 periodo = qint64(qMax(1, agenda.horas)) * 3600;
        if (!ultimo.isValid())
            return agora.addSecs(periodo);
        const qint64 passados = ultimo.secsTo(agora);
        const qint64 periodos = passados < 0 ? 1 : passados / periodo + 1;
        const QDateTime t = ultimo.addSecs(periodos * periodo);
        return agora.timeSpec() == Qt::TimeZone ? t.toTimeZone(agora.timeZone()) : t.toTimeSpec(agora.timeSpec());
    }
    }
    return agora;
}
