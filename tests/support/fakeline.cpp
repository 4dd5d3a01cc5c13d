/*
 * A scripted SerialLine for tests. Every operation appends its name and arguments to calls and
 * then answers with the error set by failOn for it, or 0. open and close set the state that isOpen
 * reports. deliver queues input and signals it, and readAll returns the queue and empties it. A
 * successful write is recorded, its time is logged on a virtual clock, and it raises a later
 * notification like an emptied transmit buffer; afterwards the responder plays the far end.
 */
#include "fakeline.h"

#include "virtualclock.h"

#include <QTimer>

#include <utility>

FakeLine::FakeLine(VirtualClock &clock, QObject *parent) : SerialLine(parent), m_clock(&clock) {}

void FakeLine::deliver(const QByteArray &bytes)
{
    m_pending += bytes;
    Q_EMIT notificada();
}

// The line is marked closed before the signal, so handlers already see isOpen false.
void FakeLine::lose(qint16 error)
{
    m_open = false;
    Q_EMIT linhaPerdida(error);
}

qint16 FakeLine::setPortNumber(int porta)
{
    calls << QStringLiteral("setPortNumber %1").arg(porta);
    return failure(QStringLiteral("setPortNumber"));
}

qint16 FakeLine::setSettings(const QString &texto)
{
    calls << QStringLiteral("setSettings %1").arg(texto);
    return failure(QStringLiteral("setSettings"));
}

qint16 FakeLine::open()
{
    calls << QStringLiteral("open");
    if (const qint16 e = failure(QStringLiteral("open")))
        return e;
    m_open = true;
    return 0;
}

void FakeLine::close()
{
    calls << QStringLiteral("close");
    m_open = false;
}

qint16 FakeLine::setThresholds(int recepcao, int envio)
{
    calls << QStringLiteral("setThresholds %1 %2").arg(recepcao).arg(envio);
    return failure(QStringLiteral("setThresholds"));
}

qint16 FakeLine::write(const QByteArray &bytes)
{
    calls << QStringLiteral("write %1").arg(QString::fromLatin1(bytes));
    // A closed line answers 8012 before the failure table is consulted, and nothing is added to
    // writes.
    if (!m_open)
        return 8012;
    if (const qint16 e = failure(QStringLiteral("write")))
        return e;
    writes << bytes;
    if (m_clock)
        writeMs << m_clock->ms();
    if (notifyOnWrite) {
        // With a virtual clock the notification is scheduled at the byte count times kMsPorByte: 5
        // bytes notify 5 ms of virtual time later. Without a clock it fires on the next turn of
        // the event loop.
        if (m_clock)
            m_clock->at(int(bytes.size()) * kMsPorByte, [this] { Q_EMIT notificada(); });
        else
            QTimer::singleShot(0, this, [this] { Q_EMIT notificada(); });
    }
    // The responder runs after the write is recorded, so anything it delivers follows the write in
    // writes and writeMs.
    if (responder)
        responder(bytes);
    return 0;
}

QByteArray FakeLine::readAll()
{
    // Swapping in an empty array means each delivered byte is returned by exactly one readAll.
    return std::exchange(m_pending, {});
}
