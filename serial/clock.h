#pragma once
// Where the core reads the time and asks for timers: the waits and the quiet timer of the
// serial link, the modem's rotation and the date panel. The program passes a SystemClock; a
// test passes a virtual clock that moves only when the test advances it or the code under test
// waits, so protocol timings are exact and take no real time. Core layer (QtCore).

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

// A single-shot timer from a Clock.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(int ms) = 0; // restarts when already running
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0; // ms of the last start

Q_SIGNALS:
    void timeout();
};

class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic time in ns from an arbitrary origin: never jumps with the wall clock.
    virtual qint64 nsecsElapsed() const = 0;
    // Local wall-clock time, for what shows a date.
    virtual QDateTime currentDateTime() const = 0;
    // Serves events until the monotonic time reaches ns, sleeping in between; never spins.
    virtual void waitUntil(qint64 ns) = 0;
    virtual ClockTimer *createTimer(QObject *parent) = 0;

    void wait(int ms) { waitUntil(nsecsElapsed() + qint64(ms) * 1000000); }
};

class SystemClock : public Clock
{
public:
    SystemClock() { m_origem.start(); }

    qint64 nsecsElapsed() const override { return m_origem.nsecsElapsed(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    void waitUntil(qint64 ns) override;
    ClockTimer *createTimer(QObject *parent) override;

private:
    QElapsedTimer m_origem;
};
