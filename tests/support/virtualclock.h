#pragma once
// A clock for tests: time stands still until the test calls advance() or the code under test
// waits; then it jumps from one due timer to the next, firing each at its exact instant and
// serving the events it posts, so a 500 ms gap measures 500 ms and costs no real time.

#include "serial/clock.h"

#include <QList>

#include <functional>

class VirtualTimer;

class VirtualClock : public Clock
{
public:
    explicit VirtualClock(const QDateTime &inicio = QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    ~VirtualClock() override;

    qint64 nsecsElapsed() const override { return m_agora; }
    QDateTime currentDateTime() const override { return m_inicio.addMSecs(m_agora / 1000000); }
    void waitUntil(qint64 ns) override { avancaAte(ns); }
    ClockTimer *createTimer(QObject *parent) override;

    qint64 ms() const { return m_agora / 1000000; }
    void advance(int ms) { avancaAte(m_agora + qint64(ms) * 1000000); }
    // Runs action at ms from now (virtual), like QTimer::singleShot.
    void at(int ms, std::function<void()> action);

private:
    friend class VirtualTimer;
    void avancaAte(qint64 ns);

    QDateTime m_inicio;
    qint64 m_agora = 0;
    quint64 m_sequencia = 0; // arming order: timers due at the same instant fire in it
    QList<VirtualTimer *> m_timers;
    QObject *m_dono; // parent of the timers made by at()
};
