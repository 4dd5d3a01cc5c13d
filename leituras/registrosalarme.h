#pragma once
// An alarm as values: what an evaluator of readings answers (an alarm begun or ended) and what the
// readings database keeps and gives back (alarmesbanco.h). Core layer (QtCore only).

#include "leituras/registros.h"

#include <QMetaType>
#include <QString>

#include <optional>

enum class TipoAlarme : int {
    Item = 0,          // a conditional item shows one of the alarm texts
    SemResposta = 1,   // the station did not answer N readings in a row
    FalhaDiscagem = 2, // a dial to the station did not connect
};

inline const QString kTextoSemResposta = QStringLiteral("sem resposta");
inline const QString kTextoFalhaDiscagem = QStringLiteral("falha na discagem");

struct EventoAlarme
{
    enum class Tipo { Inicio, Fim };
    Tipo evento = Tipo::Inicio;
    TipoAlarme tipo = TipoAlarme::Item;
    ChaveEstacao estacao;
    QString titulo;      // the item's title; empty for a station's alarm
    QString linha;       // the item's stored line (its identity in the readings); empty for a station's alarm
    QString texto;       // the text shown, or kTextoSemResposta / kTextoFalhaDiscagem
    qint64 instante = 0; // UTC ms of the reading or exchange that began or ended it

    bool operator==(const EventoAlarme &) const = default;
};

struct AlarmeGravado
{
    qint64 id = 0;
    ChaveEstacao estacao;
    TipoAlarme tipo = TipoAlarme::Item;
    std::optional<qint64> item; // the readings' item row
    QString titulo;
    QString linha;
    QString texto;
    qint64 inicio = 0; // UTC ms
    std::optional<qint64> fim;
    std::optional<qint64> reconhecido;   // UTC ms
    QString reconhecidoPor;              // the system user
    std::optional<qint64> leituraInicio; // the reading that began it, when one did
    std::optional<qint64> leituraFim;

    bool ativo() const { return !fim.has_value(); }
};

// A station at a glance.
enum class EstadoEstacao {
    NuncaLida,   // known (dialled, silent) but never read
    EmOrdem,     // read, nothing active
    EmAlarme,    // `ativos` alarms active
    SemResposta, // its "sem resposta" alarm is active
};

struct SituacaoEstacao
{
    ChaveEstacao estacao;
    std::optional<qint64> ultimaLeitura; // UTC ms of its newest reading
    EstadoEstacao estado = EstadoEstacao::NuncaLida;
    int ativos = 0; // active alarms of any kind
};

Q_DECLARE_METATYPE(EventoAlarme)
Q_DECLARE_METATYPE(AlarmeGravado)
