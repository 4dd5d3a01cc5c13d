#pragma once
// Which alarms begin and end, from a run's readings and exchanges fed in the order they happened.
// An item alarm begins at the first reading whose conditional item shows an alarm text and ends at
// the first reading of that station that no longer shows it (another alarm text ends it and begins
// the new one); an exchange that did not happen (silent, refused, port lost) touches no item.
// Per station, N silent station requests in a row begin "sem resposta" and a dial that did not
// connect begins "falha na discagem"; the next answer from the station ends both. Core layer.

#include "alarmes/configalarmes.h"
#include "leituras/registrosalarme.h"

#include <QHash>
#include <QList>
#include <QSet>

struct Troca;

// A display item of kind 2 whose shown text is one of the alarm texts.
inline bool itemEmAlarme(int forma, const QString &texto, const QSet<QString> &textos)
{
    return forma == 2 && !texto.isEmpty() && textos.contains(texto);
}

class AvaliadorAlarmes
{
public:
    explicit AvaliadorAlarmes(const ConfigAlarmes &config = {});

    void setConfig(const ConfigAlarmes &config);
    const QSet<QString> &textos() const { return m_textos; }

    // A variables reading the station answered.
    QList<EventoAlarme> leitura(const LeituraVariaveis &leitura);
    // Any finished exchange; only station requests and dials matter.
    QList<EventoAlarme> troca(const Troca &troca);
    // The alarms a previous run left active, so that they are not begun twice.
    void retoma(const QList<AlarmeGravado> &ativos);

    bool ativo(const ChaveEstacao &estacao, TipoAlarme tipo, const QString &linha = {}) const;

private:
    struct Estado
    {
        ChaveEstacao estacao;
        struct Item
        {
            QString texto;
            QString titulo; // kept: the reading that ends it may no longer have the item
        };
        QHash<QString, Item> itens; // active item alarms by line
        int silencios = 0;
        bool semResposta = false;
        bool falhaDiscagem = false;
    };
    Estado &estado(const ChaveEstacao &estacao);
    void respondeu(Estado &e, qint64 instante, QList<EventoAlarme> &eventos);
    void fimFalhaDiscagem(Estado &e, qint64 instante, QList<EventoAlarme> &eventos);

    QSet<QString> m_textos;
    int m_limite = 2;
    QHash<QString, Estado> m_estados; // by the station's key in one string
};
