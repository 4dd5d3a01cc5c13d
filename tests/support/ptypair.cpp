/*
 * Drives the master side of a pseudo-terminal for tests. The master is opened non-blocking and a
 * socket notifier calls readMaster whenever it is readable. Each read is stored with the
 * milliseconds since construction, announced through arrived and passed to the responder, and
 * received joins all the stored blocks. write pushes bytes into the master and runs the event loop
 * while the queue is full, so a reader in this thread can drain it.
 */
#include "ptypair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <unistd.h>

PtyPair::PtyPair(QObject *parent) : QObject(parent)
{
    m_clock.start();
    if (!m_pty.abre(PtyCru::Mestre::NaoBloqueante, &m_error))
        return;
    m_notifier = new QSocketNotifier(m_pty.mestre(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyPair::readMaster);
}

PtyPair::~PtyPair()
{
    closeMaster();
}

// The notifier is deleted before the descriptor is closed, so it never watches a closed
// descriptor.
void PtyPair::closeMaster()
{
    delete m_notifier;
    m_notifier = nullptr;
    m_pty.fecha();
}

bool PtyPair::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    const QDeadlineTimer limit(10000);
    while (m_pty.aberto() && done < bytes.size()) {
        const ssize_t n = ::write(m_pty.mestre(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // EAGAIN means the pty queue is full and the write is retried; any other error fails at
        // once.
        if (n < 0 && errno != EAGAIN)
            return false;
        // The retries give up once the 10 s deadline set above has passed.
        if (limit.hasExpired())
            return false;
        // The reader has not drained the queue yet: let it run.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (m_pty.aberto() && done < bytes.size())
            QThread::usleep(200);
    }
    // The loop also stops when the master is closed partway through, and then the answer is false.
    return done == bytes.size();
}

QByteArray PtyPair::received() const
{
    QByteArray all;
    for (const Chunk &c : m_chunks)
        all += c.bytes;
    return all;
}

void PtyPair::readMaster()
{
    char block[4096];
    const ssize_t n = ::read(m_pty.mestre(), block, sizeof block);
    // EAGAIN only means nothing is left to read. End of file or any other error turns the notifier
    // off so it stops firing on a dead master.
    if (n <= 0) {
        if (n < 0 && errno == EAGAIN)
            return;
        m_notifier->setEnabled(false);
        return;
    }
    const QByteArray bytes(block, n);
    m_chunks.append({m_clock.elapsed(), bytes});
    Q_EMIT arrived(bytes);
    if (m_responder)
        m_responder(bytes);
}
