#pragma once
// A collection round's settings: the station files in their order, what to read at each, the
// tries and the pause between them, when it starts, and the texts that count as an alarm. Kept
// in the preferences file ("QLM-preferencias.ini") under its own group; the station files are
// named by path, never copied. Core layer (QtCore only).

#include <QStringList>
#include <QTime>

class QSettings;

// What a round reads at each station, as the manual commands read it.
enum class LeituraRonda {
    Variaveis, // "Leitura": the block of variables
    Geral,     // "Geral": the variables, the pause (kPausaGeral), the parameters
    Relatorio, // "Relatório": the report
};

struct Agenda
{
    enum class Quando {
        Agora,     // once, at the press of "Iniciar"
        Diaria,    // every day at `hora`, local time
        CadaHoras, // every `horas` hours from the press of "Iniciar"
    };
    Quando quando = Quando::Agora;
    QTime hora{6, 0};
    int horas = 6;
    // A start that passed while no program ran is run once at the next start of the program.
    bool executarPerdida = false;

    friend bool operator==(const Agenda &, const Agenda &) = default;
};

struct ConfigRonda
{
    QStringList arquivos;
    LeituraRonda leitura = LeituraRonda::Variaveis;
    int tentativas = 3;     // 1 .. kMaxTentativas
    int pausaSegundos = 60; // between two tries at one station
    Agenda agenda;
    QStringList textosAlarme; // shown texts of conditional items that count as an alarm

    static constexpr int kMaxTentativas = 9;
    static constexpr int kMaxPausaSegundos = 3600;
    static constexpr int kMaxHoras = 168;

    friend bool operator==(const ConfigRonda &, const ConfigRonda &) = default;
};

inline const QString kGrupoRonda = QStringLiteral("Ronda");

// Missing or damaged keys give the defaults above; numbers out of range are brought into it.
ConfigRonda leConfigRonda(QSettings &preferencias);
void gravaConfigRonda(QSettings &preferencias, const ConfigRonda &config);
