#include "serial/reabertura.h"

#include "serial/clock.h"
#include "serial/serialline.h"
#include "serial/seriallink.h"

#include <QFileInfo>

ReaberturaPorta::ReaberturaPorta(SerialLink &link, std::function<QString()> dispositivo, QObject *parent)
    : QObject(parent), m_link(link), m_caminho(std::move(dispositivo)), m_timer(link.clock().createTimer(this))
{
    connect(m_timer, &ClockTimer::timeout, this, &ReaberturaPorta::verifica);
    connect(&m_link, &SerialLink::linhaPerdida, this, &ReaberturaPorta::aguarda);
}

void ReaberturaPorta::aguarda()
{
    if (m_aguardando)
        return;
    m_aguardando = true;
    m_dispositivo = m_caminho();
    m_timer->start(kIntervalo);
    Q_EMIT aguardandoDispositivo(m_dispositivo);
}

void ReaberturaPorta::verifica()
{
    if (!m_aguardando)
        return;
    // Looks again later unless this look ends the wait (termina stops it).
    m_timer->start(kIntervalo);
    // The port's number may have been given another device meanwhile: wait for that one.
    m_dispositivo = m_caminho();
    if (m_link.line().isOpen()) { // a port configuration opened it meanwhile
        termina();
        return;
    }
    // An exchange ending with what it had, or a port configuration, holds the line: not now.
    if (m_link.ocupado())
        return;
    if (m_dispositivo.isEmpty() || !QFileInfo::exists(m_dispositivo))
        return;
    ReservaLinha reserva(m_link, SerialLink::Detentor::Configuracao);
    if (!reserva.obtida())
        return;
    // A device that has just appeared may refuse for a moment (its rights are set after it
    // appears): the next look tries again.
    if (m_link.line().open() != 0)
        return;
    termina();
}

void ReaberturaPorta::termina()
{
    m_timer->stop();
    m_aguardando = false;
    Q_EMIT portaReaberta(m_dispositivo);
}
