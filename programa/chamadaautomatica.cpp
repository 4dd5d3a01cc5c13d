/*
 * Tracks whether the call that is up was dialled by a timed reading, and hangs up only such a
 * call. tique detects the dial by comparing the connection state before and after the reading.
 * desligaSeDiscou defers a hang-up while the line is busy by setting m_aguardando. The session's
 * signals then finish that pending hang-up, or clear the flag when the call drops.
 */
#include "programa/chamadaautomatica.h"

#include "sessao/sessaoestacao.h"

ChamadaAutomatica::ChamadaAutomatica(SessaoEstacao &sessao, LeituraAutomatica &automatica, QObject *parent)
    : QObject(parent), m_sessao(sessao), m_automatica(automatica)
{
    connect(&m_automatica, &LeituraAutomatica::estadoMudou, this, [this] {
        if (!m_automatica.ligada())
            desligaSeDiscou();
    });
    // A call that dropped, or that the user hung up, is no longer ours.
    connect(&m_sessao, &SessaoEstacao::chamadaMudou, this, [this](bool conectado) {
        if (!conectado)
            m_discou = false;
    });
    connect(&m_sessao, &SessaoEstacao::ocupacaoMudou, this, [this](bool ocupada) {
        if (!ocupada && m_aguardando) {
            m_aguardando = false;
            desligaSeDiscou();
        }
    });
}

LeituraAutomatica::Resultado ChamadaAutomatica::tique(const std::function<LeituraAutomatica::Resultado()> &leitura)
{
    const bool antes = m_sessao.conectado();
    const LeituraAutomatica::Resultado r = leitura();
    // A call already up before the reading belongs to the user, so only a change from down to up
    // counts as dialled.
    if (!antes && m_sessao.conectado())
        m_discou = true;
    // Hangs up after every tick once the interval reaches the per-call threshold, or once timed
    // reading is off.
    if (m_automatica.intervalo() >= m_porChamada || !m_automatica.ligada())
        desligaSeDiscou();
    return r;
}

void ChamadaAutomatica::desligaSeDiscou()
{
    if (!m_discou)
        return;
    // The line is already down, so there is nothing to hang up; only the flag is cleared.
    if (!m_sessao.conectado()) {
        m_discou = false;
        return;
    }
    // A reading still on the line ends first; the hang-up follows it.
    if (m_sessao.ocupada()) {
        m_aguardando = true;
        return;
    }
    m_discou = false;
    m_sessao.desliga();
}
