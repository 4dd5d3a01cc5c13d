#pragma once
// The call that timed reading dials itself. When timed reading stops (its button, the page
// closed, another station file, the end of the run) a call it dialled is hung up: a paid line is
// never left off-hook. With an interval long enough for a call per reading (kept in the
// preferences, 10 minutes by default) it hangs up after each reading, so every tick dials, reads
// and hangs up. A call the user dialled is the user's to hang up. Core layer (QtCore).

#include "page/leituraautomatica.h"

#include <QObject>

#include <functional>

class SessaoEstacao;

class ChamadaAutomatica : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervaloPorChamadaPadrao = 600; // s

    ChamadaAutomatica(SessaoEstacao &sessao, LeituraAutomatica &automatica, QObject *parent = nullptr);

    // From this interval (s) on, each tick is a call of its own.
    void setIntervaloPorChamada(int segundos) { m_porChamada = segundos; }
    int intervaloPorChamada() const { return m_porChamada; }
    bool discou() const { return m_discou; }

    // One tick: the reading, and the hang-up of a call per reading.
    LeituraAutomatica::Resultado tique(const std::function<LeituraAutomatica::Resultado()> &leitura);

private:
    void desligaSeDiscou();

    SessaoEstacao &m_sessao;
    LeituraAutomatica &m_automatica;
    int m_porChamada = kIntervaloPorChamadaPadrao;
    bool m_discou = false;     // the call that is up was dialled by a tick
    bool m_aguardando = false; // a hang-up waits for the line
};

// Where the interval for a call per reading is kept in the preferences file.
inline const QString kChaveIntervaloPorChamada = QStringLiteral("Automatica/intervaloPorChamada");
