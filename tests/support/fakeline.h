#pragma once
// A scripted serial line: records every call in order, can be told to fail any of them, and
// delivers input or a bare notification when the test says so. On a virtual clock it also
// records when each write went out and empties its transmit buffer at 9600 baud.

#include "serial/serialline.h"

#include <QHash>
#include <QStringList>

#include <functional>

class VirtualClock;

class FakeLine : public SerialLine
{
    Q_OBJECT
public:
    using SerialLine::SerialLine;
    // On a virtual clock: a write notifies its emptied transmit buffer
    // kMsPorByte per byte later, as a port at 9600 baud does (about 1.04 ms a character).
    explicit FakeLine(VirtualClock &clock, QObject *parent = nullptr);
    static constexpr int kMsPorByte = 1;

    // "open", "setPortNumber", "setSettings", "setThresholds", "write": answer this number.
    void failOn(const QString &operation, qint16 error) { m_failures.insert(operation, error); }
    // Queues input and notifies, as one notification with one read.
    void deliver(const QByteArray &bytes);
    // A notification that brings no data (the transmit buffer emptied).
    void notifyOnly() { Q_EMIT notificada(); }
    void lose(qint16 error);

    QStringList calls;         // "setPortNumber 2", "setSettings 9600,N,8,1", "open", "write ate0\r"...
    QList<QByteArray> writes;  // the bytes of every successful write
    QList<qint64> writeMs;     // on a virtual clock: when each of them went out (ms)
    bool notifyOnWrite = true; // a write also notifies, like an emptied transmit buffer
    // Called after every successful write with its bytes: the far end's script.
    std::function<void(const QByteArray &)> responder;

    bool isOpen() const override { return m_open; }
    qint16 setPortNumber(int porta) override;
    qint16 setSettings(const QString &texto) override;
    qint16 open() override;
    void close() override;
    qint16 setThresholds(int recepcao, int envio) override;
    qint16 write(const QByteArray &bytes) override;
    QByteArray readAll() override;

private:
    qint16 failure(const QString &operation) const { return m_failures.value(operation, 0); }

    VirtualClock *m_clock = nullptr;
    QHash<QString, qint16> m_failures;
    QByteArray m_pending;
    bool m_open = false;
};
