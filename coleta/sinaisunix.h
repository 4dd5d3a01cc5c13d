#pragma once
// SIGTERM, SIGINT and SIGHUP turned into Qt signals: the handler only writes the signal's number
// into a pipe, whose reading end a QSocketNotifier watches in the event loop. One instance per
// process. Core layer (QtCore only, POSIX).

#include <QObject>

class QSocketNotifier;

class SinaisUnix : public QObject
{
    Q_OBJECT
public:
    explicit SinaisUnix(QObject *parent = nullptr);
    ~SinaisUnix() override;

Q_SIGNALS:
    void termino();   // SIGTERM or SIGINT
    void releitura(); // SIGHUP

private:
    void aoLer();
    QSocketNotifier *m_notificador = nullptr;
};
