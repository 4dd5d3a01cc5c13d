#pragma once
// The alarms' settings in the preferences file ("QLM-preferencias.ini"), group "Alarmes": the
// shown texts of conditional items that count as an alarm (one list for the page, timed reading
// and the round), how many unanswered readings in a row make a station "sem resposta", and
// whether a desktop notification announces an alarm. Core layer (QtCore only).

#include <QStringList>

class QSettings;

struct ConfigAlarmes
{
    QStringList textos;  // shown texts of conditional items that count as an alarm
    int semResposta = 2; // readings in a row not answered before "sem resposta"
    bool notificacoes = true;

    static constexpr int kMaxSemResposta = 99;

    friend bool operator==(const ConfigAlarmes &, const ConfigAlarmes &) = default;
};

inline const QString kGrupoAlarmes = QStringLiteral("Alarmes");

// Missing or damaged keys give the defaults above. Before the list had its own group the round
// kept it (group "Ronda", key "alarmes"): that list is read while the new key is absent. Called
// outside any group (the keys are full).
ConfigAlarmes leConfigAlarmes(QSettings &preferencias);
void gravaConfigAlarmes(QSettings &preferencias, const ConfigAlarmes &config);

// The list alone, for whoever edits only it (the round's window).
QStringList leTextosAlarme(QSettings &preferencias);
void gravaTextosAlarme(QSettings &preferencias, const QStringList &textos);
