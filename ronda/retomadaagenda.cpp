/*
 * Keeps the round's schedule in the preferences each time Ronda announces a next start, and at
 * start reads it back to arm the round again. guarda writes the armed flag and the next start in
 * UTC milliseconds, or removes the time when disarmed; after encerrando it writes nothing, so
 * disarming at shutdown keeps the saved state.
 */
#include "ronda/retomadaagenda.h"

#include "ronda/configronda.h"
#include "ronda/ronda.h"
#include "serial/clock.h"

#include <QSettings>

namespace {
const QString kAgendada = kGrupoRonda + QStringLiteral("/agendada");
const QString kProximo = kGrupoRonda + QStringLiteral("/proximo"); // UTC ms
} // namespace

RetomadaAgenda::RetomadaAgenda(Ronda &ronda, QSettings &preferencias, Clock &clock, QObject *parent)
    : QObject(parent), m_ronda(ronda), m_preferencias(preferencias), m_clock(clock)
{
    connect(&m_ronda, &Ronda::agendamento, this, &RetomadaAgenda::guarda);
}

void RetomadaAgenda::guarda(const QDateTime &proximo)
{
    if (m_encerrando)
        return;
    m_preferencias.setValue(kAgendada, proximo.isValid());
    if (proximo.isValid())
        m_preferencias.setValue(kProximo, proximo.toMSecsSinceEpoch());
    else
        m_preferencias.remove(kProximo);
}

RetomadaAgenda::Retomada RetomadaAgenda::retoma()
{
    if (!m_preferencias.value(kAgendada).toBool())
        return Retomada::Nada;
    const ConfigRonda config = leConfigRonda(m_preferencias);
    if (config.agenda.quando == Agenda::Quando::Agora || config.arquivos.isEmpty())
        return Retomada::Nada;
    bool temPrevisto = false;
    const qint64 previsto = m_preferencias.value(kProximo).toLongLong(&temPrevisto);
    // A missing or unreadable time never counts as missed; a time equal to now does.
    const bool perdida = temPrevisto && previsto <= m_clock.currentDateTime().toMSecsSinceEpoch();
    // The schedule is armed before any late start, so guarda records the next start; if inicia
    // then refuses, the missed start is dropped and the answer is Armada.
    m_ronda.agenda(config);
    if (perdida && config.agenda.executarPerdida && m_ronda.inicia(config))
        return Retomada::PerdidaIniciada;
    return Retomada::Armada;
}
