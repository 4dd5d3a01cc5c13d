/*
 * Virtual timers register with the clock when created. The clock fires due timers in order, moving
 * its nanosecond counter to each one's instant, so nothing waits on real time. Timers made by at()
 * hang under a hidden parent that the clock deletes. Other timers may outlive the clock; they are
 * then cut loose so their destructors skip its list.
 */
#include "virtualclock.h"

#include <QCoreApplication>

#include <algorithm>

class VirtualTimer : public ClockTimer
{
public:
    VirtualTimer(VirtualClock *clock, QObject *parent) : ClockTimer(parent), m_clock(clock)
    {
        m_clock->m_timers.append(this);
    }
    ~VirtualTimer() override
    {
        if (m_clock)
            m_clock->m_timers.removeOne(this);
    }
    void start(int ms) override
    {
        m_interval = ms;
        // A negative interval counts as zero. For example, start(500) at 2 ms of virtual time sets
        // the due time to 502 000 000 ns.
        m_vence = m_clock->m_agora + qint64(std::max(ms, 0)) * 1000000;
        // This number breaks ties between timers due at the same instant.
        m_ordem = ++m_clock->m_sequencia;
    }
    void stop() override { m_vence = -1; }
    bool isActive() const override { return m_vence >= 0; }
    int interval() const override { return m_interval; }

    VirtualClock *m_clock;
    qint64 m_vence = -1; // ns, -1 when stopped
    quint64 m_ordem = 0;
    int m_interval = 0;
};

VirtualClock::VirtualClock(const QDateTime &inicio) : m_inicio(inicio), m_dono(new QObject) {}

VirtualClock::~VirtualClock()
{
    delete m_dono;
    for (VirtualTimer *t : std::as_const(m_timers))
        t->m_clock = nullptr;
}

ClockTimer *VirtualClock::createTimer(QObject *parent)
{
    return new VirtualTimer(this, parent);
}

void VirtualClock::at(int ms, std::function<void()> action)
{
    auto *t = new VirtualTimer(this, m_dono);
    QObject::connect(t, &ClockTimer::timeout, t, std::move(action));
    t->start(ms);
}

void VirtualClock::avancaAte(qint64 ns)
{
    const auto serve = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    serve();
    for (;;) {
        VirtualTimer *proximo = nullptr;
        for (VirtualTimer *t : std::as_const(m_timers)) {
            if (t->m_vence < 0 || t->m_vence > ns)
                continue;
            // The earliest due time wins; if two are equal, the timer armed first wins.
            if (!proximo || t->m_vence < proximo->m_vence ||
                (t->m_vence == proximo->m_vence && t->m_ordem < proximo->m_ordem))
                proximo = t;
        }
        if (!proximo)
            break;
        m_agora = std::max(m_agora, proximo->m_vence);
        // The timer is cleared before it emits, so it fires once, and a slot that restarts it arms
        // it anew.
        proximo->m_vence = -1;
        Q_EMIT proximo->timeout();
        // Events posted by the slot are served before the next timer is picked, so timers they arm
        // within the target also fire in this call.
        serve();
    }
    // Time ends exactly at the target even when no timer was due.
    m_agora = std::max(m_agora, ns);
}
