#pragma once
// The round's schedule across runs: whether it is armed and its next start are kept in the
// preferences as the schedule changes, so that the next run arms it again at start. A start that
// passed while no program ran is not run late, unless the user chose so ("Executar ao iniciar se
// perdida"): then it runs once, at start. Core layer (QtCore only).

#include <QObject>

class Clock;
class QSettings;
class Ronda;

class RetomadaAgenda : public QObject
{
    Q_OBJECT
public:
    RetomadaAgenda(Ronda &ronda, QSettings &preferencias, Clock &clock, QObject *parent = nullptr);

    enum class Retomada {
        Nada,           // no schedule was armed (or the settings no longer name a time or a station)
        Armada,         // armed again; its next start as the schedule says
        PerdidaIniciada // armed again, and a start missed while closed running now
    };
    // Arms the schedule again when the last run left it armed.
    Retomada retoma();
    // The run is ending: the schedule it disarms stays armed for the next run.
    void encerrando() { m_encerrando = true; }

private:
    void guarda(const QDateTime &proximo);

    Ronda &m_ronda;
    QSettings &m_preferencias;
    Clock &m_clock;
    bool m_encerrando = false;
};
