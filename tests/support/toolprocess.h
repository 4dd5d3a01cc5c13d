#pragma once
// Runs one of the simulators from QLM_TOOLS_DIR and waits for the pty path it prints.

#include <QProcess>
#include <QStringList>

class ToolProcess
{
public:
    ToolProcess() = default;
    ~ToolProcess(); // terminates the tool and waits for it
    ToolProcess(const ToolProcess &) = delete;
    ToolProcess &operator=(const ToolProcess &) = delete;

    // "qlm-estacao" or "qlm-modem"; false (with errorString) when it did not start.
    bool start(const QString &tool, const QStringList &arguments);
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    QByteArray log(); // what it wrote on stderr so far (--verbose)
    void stop();

    static QString toolsDir();

private:
    QProcess m_process;
    QString m_path;
    QString m_error;
    QByteArray m_log;
};

// Records the boxes MostraErro would show.
#include "store/errors.h"

#include <QList>

class RecordingErrorView : public ErrorView
{
public:
    void mostraCaixa(const CaixaErro &caixa) override { boxes << caixa; }
    QList<CaixaErro> boxes;
};
