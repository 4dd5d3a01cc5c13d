#include "serial/seriallink.h"

#include "serial/serialline.h"
#include "store/appstate.h"
#include "store/errors.h"

#include <QDeadlineTimer>
#include <QEventLoop>

SerialLink::SerialLink(SerialLine &line, AppState &state, QObject *parent)
    : QObject(parent), m_line(line), m_state(state)
{
    m_relogio.start();
    m_quiet.setSingleShot(true);
    m_quiet.setTimerType(Qt::PreciseTimer);
    m_quiet.setInterval(kIntervaloSilencio);
    connect(&m_quiet, &QTimer::timeout, this, &SerialLink::aoSilenciar);
    connect(&m_line, &SerialLine::notified, this, &SerialLink::aoNotificar);
    connect(&m_line, &SerialLine::lineLost, this, &SerialLink::aoPerderLinha);
    // Running from the start, like the hidden form's timer: its first tick only clears Recebendo.
    m_quiet.start();
}

void SerialLink::aoNotificar()
{
    // Restarting the quiet timer at every notification would re-register a timer per received
    // character; the running timer instead re-arms itself for what is left of the 500 ms after
    // the last notification (aoSilenciar), which fires at the same moment.
    m_recebendo = true;
    m_ultimaNotificacao = m_relogio.nsecsElapsed();
    const bool rearmar = !m_quiet.isActive();
    const QByteArray novos = m_line.readAll();
    if (!novos.isEmpty()) {
        m_buffer.append(novos);
        Q_EMIT atividade();
        if (m_buffer.size() >= kLimiteBuffer) {
            m_buffer.remove(0, kCorteBuffer);
            Q_EMIT atividade();
        }
        // Only what was just read goes to the terminal, never the trimmed buffer.
        if (m_state.TerminalAberto)
            Q_EMIT textoTerminal(novos);
    }
    if (rearmar)
        m_quiet.start(kIntervaloSilencio);
}

void SerialLink::aoSilenciar()
{
    if (m_ultimaNotificacao >= 0) {
        const qint64 restaNs = m_ultimaNotificacao + qint64(kIntervaloSilencio) * 1000000 - m_relogio.nsecsElapsed();
        if (restaNs > 0) {
            m_quiet.start(int((restaNs + 999999) / 1000000));
            return;
        }
    }
    m_recebendo = false;
}

void SerialLink::aoPerderLinha(qint16 numErro)
{
    m_state.NumErro = numErro;
    Q_EMIT linhaPerdida(numErro);
}

void SerialLink::clearBuffer()
{
    if (m_buffer.isEmpty())
        return;
    m_buffer.clear();
    Q_EMIT atividade();
}

qint16 SerialLink::write(const QByteArray &bytes)
{
    const qint16 erro = m_line.write(bytes);
    if (erro != 0) {
        // A closed line keeps the number of what closed it (a failed configuration, a lost
        // device); only a first failure is recorded as such.
        if (m_state.NumErro == 0 || m_line.isOpen())
            m_state.NumErro = erro;
        Q_EMIT escritaFalhou(erro);
    }
    return erro;
}

void SerialLink::Espera(int ms)
{
    if (ms <= 0)
        return;
    // Monotonic deadline: a wait across midnight or a clock change still ends on time.
    const QDeadlineTimer prazo(ms, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer despertador;
    despertador.setSingleShot(true);
    despertador.setTimerType(Qt::PreciseTimer);
    connect(&despertador, &QTimer::timeout, &loop, &QEventLoop::quit);
    do {
        const qint64 ns = prazo.remainingTimeNSecs();
        despertador.start(static_cast<int>((std::max<qint64>(ns, 0) + 999999) / 1000000));
        // exec() sleeps in the event dispatcher until an event or the timer; it answers -1 only
        // when the application is already quitting, and then there is nothing left to wait for.
        if (loop.exec() < 0)
            return;
    } while (!prazo.hasExpired());
}

bool SerialLink::EsperaSilencio()
{
    const QDeadlineTimer limite(m_limiteSilencio, Qt::PreciseTimer);
    constexpr qint64 intervaloNs = qint64(kIntervaloSilencio) * 1000000;
    do {
        const qint64 fimPasso = m_relogio.nsecsElapsed() + intervaloNs;
        Espera(kIntervaloSilencio);
        // Recebendo as of the end of the step, as a wait that polls the clock would see it. The
        // quiet timer of a notification that came just after the step began (the emptied
        // transmit buffer of the write before this wait) is due a moment after the step's end,
        // but the dispatcher may fire both in the same pass.
        const bool ativo = m_recebendo || (m_ultimaNotificacao >= 0 && m_ultimaNotificacao + intervaloNs > fimPasso);
        if (!ativo)
            return true;
    } while (!limite.hasExpired());
    return false;
}

bool SerialLink::reserva()
{
    if (m_ocupado)
        return false;
    m_ocupado = true;
    return true;
}

void SerialLink::libera()
{
    m_ocupado = false;
}
