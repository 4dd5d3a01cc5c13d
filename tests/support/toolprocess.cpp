/*
 * Starts a simulator from the tools folder and takes the first line it prints on stdout as its pty
 * path. It stops the simulator on request or on destruction. Whatever the simulator writes on
 * stderr is gathered into a log that keeps growing across calls to log().
 */
#include "toolprocess.h"

#include <QDeadlineTimer>
#include <QDir>

ToolProcess::~ToolProcess()
{
    stop();
}

QString ToolProcess::toolsDir()
{
    const QByteArray dir = qgetenv("QLM_TOOLS_DIR");
    // An unset or empty variable falls back to the current directory.
    return dir.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(dir);
}

bool ToolProcess::start(const QString &tool, const QStringList &arguments)
{
    m_process.setProgram(QDir(toolsDir()).filePath(tool));
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // The tool has 5 s to print a full line. Each pass waits up to 100 ms for output. The loop
    // gives up early if the process exits without printing, and puts its stderr in the error.
    const QDeadlineTimer limit(5000);
    while (!m_process.canReadLine()) {
        if (limit.hasExpired() || m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("no path printed: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        m_process.waitForReadyRead(100);
    }
    // Only the first line is used. Trimming drops the newline, so a blank line counts as a
    // failure.
    m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_path.isEmpty();
}

QByteArray ToolProcess::log()
{
    m_log += m_process.readAllStandardError();
    return m_log;
}

void ToolProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // The tool is asked to terminate first, and is killed only if it has not finished after 3 s.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}
