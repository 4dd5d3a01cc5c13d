#include "serial/reabertura.h"

#include "serial/serialline.h"
#include "serial/seriallink.h"
#include "store/appstate.h"

#include <QFileInfo>

ReaberturaPorta::ReaberturaPorta(SerialLink &link, std::function<QString()> dispositivo, QObject *parent)
    : QObject(parent), m_link(link), m_caminho(std::move(dispositivo))
{
    m_timer.setInterval(kIntervalo);
    connect(&m_timer, &QTimer::timeout, this, &ReaberturaPorta::verifica);
    connect(&m_link, &SerialLink::linhaPerdida, this, &ReaberturaPorta::aguarda);
}

void ReaberturaPorta::aguarda()
{
    if (m_aguardando)
        return;
    m_aguardando = true;
    m_dispositivo = m_caminho();
    m_timer.start();
    Q_EMIT aguardandoDispositivo(m_dispositivo);
}

void ReaberturaPorta::verifica()
{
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
    ReservaLinha reserva(m_link);
    if (!reserva.obtida())
        return;
    // A device that has just appeared may refuse for a moment (its rights are set after it
    // appears): the next look tries again.
    if (m_link.line().open() != 0)
        return;
    m_link.state().NumErro = 0;
    termina();
}

void ReaberturaPorta::termina()
{
    m_timer.stop();
    m_aguardando = false;
    Q_EMIT portaReaberta(m_dispositivo);
}
