#include "serial/clock.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

class SystemTimer : public ClockTimer
{
public:
    explicit SystemTimer(QObject *parent) : ClockTimer(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

} // namespace

void SystemClock::waitUntil(qint64 ns)
{
    QEventLoop loop;
    QTimer despertador;
    despertador.setSingleShot(true);
    despertador.setTimerType(Qt::PreciseTimer);
    QObject::connect(&despertador, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The monotonic clock: a wait across midnight or a clock change still ends on time.
    for (qint64 resta = ns - nsecsElapsed(); resta > 0; resta = ns - nsecsElapsed()) {
        despertador.start(int(std::min<qint64>((resta + 999999) / 1000000, 1 << 30)));
        // exec() sleeps in the event dispatcher until an event or the timer; it answers -1 only
        // when the application is already quitting, and then there is nothing left to wait for.
        if (loop.exec() < 0)
            return;
    }
}

ClockTimer *SystemClock::createTimer(QObject *parent)
{
    return new SystemTimer(parent);
}
