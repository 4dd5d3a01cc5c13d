#pragma once
// A scripted serial line: records every call in order, can be told to fail any of them, and
// delivers input or a bare notification when the test says so.

#include "serial/serialline.h"

#include <QHash>
#include <QStringList>

class FakeLine : public SerialLine
{
    Q_OBJECT
public:
    using SerialLine::SerialLine;

    // "open", "setPortNumber", "setSettings", "setThresholds", "write": answer this number.
    void failOn(const QString &operation, qint16 error) { m_failures.insert(operation, error); }
    // Queues input and notifies, as one notification with one read.
    void deliver(const QByteArray &bytes);
    // A notification that brings no data (the transmit buffer emptied).
    void notifyOnly() { Q_EMIT notified(); }
    void lose(qint16 error);

    QStringList calls;         // "setPortNumber 2", "setSettings 9600,N,8,1", "open", "write ate0\r"...
    QList<QByteArray> writes;  // the bytes of every successful write
    bool notifyOnWrite = true; // a write also notifies, like an emptied transmit buffer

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

    QHash<QString, qint16> m_failures;
    QByteArray m_pending;
    bool m_open = false;
};
