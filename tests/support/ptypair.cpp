#include "ptypair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
    m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slave >= 0) {
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyPair::readMaster);
}

PtyPair::~PtyPair()
{
    if (m_slave >= 0)
        ::close(m_slave);
    closeMaster();
}

void PtyPair::closeMaster()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

bool PtyPair::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    const QDeadlineTimer limit(10000);
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN)
            return false;
        if (limit.hasExpired())
            return false;
        // The reader has not drained the queue yet: let it run.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (m_master >= 0 && done < bytes.size())
            QThread::usleep(200);
    }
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
    const ssize_t n = ::read(m_master, block, sizeof block);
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
