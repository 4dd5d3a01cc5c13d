#include "alarmes/centralalarmes.h"

CentralAlarmes::CentralAlarmes(AlarmesBanco &banco, const ConfigAlarmes &config, QObject *parent)
    : QObject(parent), m_banco(banco), m_config(config), m_avaliador(config)
{
    retoma();
}

void CentralAlarmes::retoma()
{
    m_avaliador.retoma(m_banco.ativos());
}

void CentralAlarmes::setConfig(const ConfigAlarmes &config)
{
    m_config = config;
    m_avaliador.setConfig(config);
}

void CentralAlarmes::leitura(const LeituraVariaveis &leitura, std::optional<qint64> id)
{
    registra(m_avaliador.leitura(leitura), id);
}

void CentralAlarmes::troca(const Troca &troca)
{
    registra(m_avaliador.troca(troca), std::nullopt);
}

void CentralAlarmes::registra(const QList<EventoAlarme> &eventos, std::optional<qint64> id)
{
    if (eventos.isEmpty())
        return;
    // Announced even when the database is closed: the technician still has to know.
    const auto ids = m_banco.registra(eventos, id);
    qsizetype novo = 0;
    for (const EventoAlarme &ev : eventos) {
        if (ev.evento == EventoAlarme::Tipo::Fim) {
            Q_EMIT alarmeTerminou(ev);
            continue;
        }
        AlarmeGravado a;
        a.id = ids && novo < ids->size() ? ids->at(novo) : 0;
        ++novo;
        a.estacao = ev.estacao;
        a.tipo = ev.tipo;
        a.titulo = ev.titulo;
        a.linha = ev.linha;
        a.texto = ev.texto;
        a.inicio = ev.instante;
        a.leituraInicio = id;
        Q_EMIT alarmeComecou(a);
    }
}
