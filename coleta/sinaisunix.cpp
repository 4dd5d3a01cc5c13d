/*
 * Turns SIGTERM, SIGINT and SIGHUP into Qt signals through a pipe: the handler writes the signal's
 * number as one byte, the notifier wakes aoLer in the event loop, and aoLer drains every byte,
 * emitting releitura for SIGHUP and termino for the rest. The destructor puts the default actions
 * back before closing the pipe.
 */
#include "coleta/sinaisunix.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_tubo[2] = {-1, -1};

void aoSinal(int numero)
{
    const int erro = errno; // the interrupted code may be looking at it
    const char byte = char(numero);
    [[maybe_unused]] const ssize_t n = ::write(g_tubo[1], &byte, 1);
    errno = erro;
}
} // namespace

SinaisUnix::SinaisUnix(QObject *parent) : QObject(parent)
{
    // If the pipe fails nothing is installed, and the three signals keep their default actions.
    if (::pipe(g_tubo) != 0)
        return;
    for (int fd : g_tubo) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notificador = new QSocketNotifier(g_tubo[0], QSocketNotifier::Read, this);
    connect(m_notificador, &QSocketNotifier::activated, this, &SinaisUnix::aoLer);
    struct sigaction acao = {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &acao, nullptr);
}

SinaisUnix::~SinaisUnix()
{
    struct sigaction padrao = {};
    padrao.sa_handler = SIG_DFL;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &padrao, nullptr);
    for (int &fd : g_tubo) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SinaisUnix::aoLer()
{
    char bytes[16];
    ssize_t n;
    while ((n = ::read(g_tubo[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == SIGHUP)
                Q_EMIT releitura();
            else
                Q_EMIT termino();
        }
    }
}
