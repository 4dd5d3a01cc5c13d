#pragma once
// The serial line as the rest of the program sees it: a small interface so that exchanges and
// modem commands can run on a real port, a pseudo-terminal or a scripted fake.
// Core layer (QtCore). Every operation that can fail answers 0 or an error number (8000-8020
// for the port's own failures, see store/errors.h).

#include <QByteArray>
#include <QObject>
#include <QString>

class SerialLine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    virtual qint16 setPortNumber(int porta) = 0;          // 1..4 for the dialog's ports
    virtual qint16 setSettings(const QString &texto) = 0; // "9600,N,8,1"
    virtual qint16 open() = 0;                            // DTR and RTS up, no flow control
    virtual void close() = 0;
    virtual qint16 setThresholds(int recepcao, int envio) = 0;
    virtual qint16 write(const QByteArray &bytes) = 0; // 8012 when not open
    virtual QByteArray readAll() = 0;                  // all pending input, maybe empty
    // While suspended the device is not read: what arrives waits in it (on a line without flow
    // control, until its buffer is full). For a reader that cannot keep up with a fast source.
    virtual void setRecepcaoSuspensa(bool suspensa) { Q_UNUSED(suspensa); }

Q_SIGNALS:
    // Data arrived, the transmit buffer emptied, a modem status line changed or a line error:
    // one notification, the receive path does not tell them apart.
    void notificada();
    // The device went away (USB adapter pulled, pty master closed). Emitted once; the line is
    // closed by then.
    void linhaPerdida(qint16 numErro);
};
