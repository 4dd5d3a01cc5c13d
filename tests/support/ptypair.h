#pragma once
// The far end of a serial line for tests: a pseudo-terminal whose slave the code under test opens
// as its port, while the test reads and writes the master. Every chunk that arrives is kept with
// its arrival time, so a test can check the bytes, their order and the gaps between writes.

#include "ptycru.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

class PtyPair : public QObject
{
    Q_OBJECT
public:
    struct Chunk
    {
        qint64 ms; // since the pair was made
        QByteArray bytes;
    };

    explicit PtyPair(QObject *parent = nullptr);
    ~PtyPair() override;

    bool isValid() const { return m_pty.aberto(); }
    QString error() const { return m_error; } // why the pair could not be made
    QString slavePath() const { return m_pty.caminhoEscravo(); }

    // Writes all of it, waiting while the slave's input queue is full (events keep running).
    bool write(const QByteArray &bytes);
    // Simulates a vanished device: the program's open slave starts failing.
    void closeMaster();

    const QList<Chunk> &chunks() const { return m_chunks; }
    QByteArray received() const;
    void clearReceived() { m_chunks.clear(); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    // Called for every chunk that arrives, after it is recorded.
    void setResponder(std::function<void(const QByteArray &)> responder) { m_responder = std::move(responder); }

Q_SIGNALS:
    void arrived(const QByteArray &bytes);

private:
    void readMaster();

    PtyCru m_pty; // its slave held so the master never sees a hang-up while the program closes its port
    QString m_error;
    QSocketNotifier *m_notifier = nullptr;
    QElapsedTimer m_clock;
    QList<Chunk> m_chunks;
    std::function<void(const QByteArray &)> m_responder;
};
