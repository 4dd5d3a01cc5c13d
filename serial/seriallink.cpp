#include "serial/seriallink.h"

#include "serial/clock.h"
#include "serial/serialline.h"

SerialLink::SerialLink(SerialLine &line, Clock &clock, QObject *parent)
    : QObject(parent), m_line(line), m_clock(clock), m_quiet(clock.createTimer(this))
{
    connect(m_quiet, &ClockTimer::timeout, this, &SerialLink::aoSilenciar);
    connect(&m_line, &SerialLine::notificada, this, &SerialLink::aoNotificar);
    connect(&m_line, &SerialLine::linhaPerdida, this, &SerialLink::linhaPerdida);
    // Running from the start, like the hidden form's timer: its first tick only clears Recebendo.
    m_quiet->start(kIntervaloSilencio);
}

void SerialLink::aoNotificar()
{
    // Restarting the quiet timer at every notification would re-register a timer per received
    // character; the running timer instead re-arms itself for what is left of the 500 ms after
    // the last notification (aoSilenciar), which fires at the same moment.
    m_recebendo = true;
    m_ultimaNotificacao = m_clock.nsecsElapsed();
    const bool rearmar = !m_quiet->isActive();
    const QByteArray novos = m_line.readAll();
    if (!novos.isEmpty()) {
        m_buffer.append(novos);
        Q_EMIT atividade();
        if (m_buffer.size() >= kLimiteBuffer) {
            m_buffer.remove(0, kCorteBuffer);
            Q_EMIT atividade();
        }
        // What was just read, never the trimmed buffer.
        Q_EMIT recebido(novos);
    }
    if (rearmar)
        m_quiet->start(kIntervaloSilencio);
}

void SerialLink::aoSilenciar()
{
    if (m_ultimaNotificacao >= 0) {
        const qint64 restaNs = m_ultimaNotificacao + qint64(kIntervaloSilencio) * 1000000 - m_clock.nsecsElapsed();
        if (restaNs > 0) {
            m_quiet->start(int((restaNs + 999999) / 1000000));
            return;
        }
    }
    m_recebendo = false;
}

void SerialLink::setRecepcaoSuspensa(bool suspensa)
{
    m_line.setRecepcaoSuspensa(suspensa);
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
    if (erro != 0)
        Q_EMIT falhaEscrita(erro);
    else
        Q_EMIT escrito(bytes);
    return erro;
}

void SerialLink::Espera(int ms)
{
    if (ms > 0)
        m_clock.wait(ms);
}

bool SerialLink::EsperaSilencio()
{
    constexpr qint64 intervaloNs = qint64(kIntervaloSilencio) * 1000000;
    const qint64 limite = m_clock.nsecsElapsed() + qint64(m_limiteSilencio) * 1000000;
    do {
        const qint64 fimPasso = m_clock.nsecsElapsed() + intervaloNs;
        Espera(kIntervaloSilencio);
        // Recebendo as of the end of the step, as a wait that polls the clock would see it. The
        // quiet timer of a notification that came just after the step began (the emptied
        // transmit buffer of the write before this wait) is due a moment after the step's end,
        // but the dispatcher may fire both in the same pass.
        const bool ativo = m_recebendo || (m_ultimaNotificacao >= 0 && m_ultimaNotificacao + intervaloNs > fimPasso);
        if (!ativo)
            return true;
    } while (m_clock.nsecsElapsed() < limite);
    return false;
}

bool SerialLink::reserva(Detentor quem)
{
    if (ocupado() || quem == Detentor::Nenhum)
        return false;
    m_detentor = quem;
    Q_EMIT ocupacaoMudou(true);
    return true;
}

void SerialLink::libera()
{
    if (m_detentor == Detentor::Nenhum)
        return;
    m_detentor = Detentor::Nenhum;
    Q_EMIT ocupacaoMudou(false);
}
