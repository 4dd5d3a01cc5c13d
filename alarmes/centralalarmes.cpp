/*
 * Stands between the evaluator and the alarm store. Each reading or exchange goes through
 * AvaliadorAlarmes, the resulting events are written through AlarmesBanco, begun alarms are
 * emitted as alarmeComecou with their new row ids, and ends go out as alarmeTerminou. The grava
 * methods also store the reading or exchange record itself, sharing one transaction with the alarm
 * rows when both use the same connection. Stored active alarms are loaded into the evaluator at
 * construction and again on retoma.
 */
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

std::optional<qint64> CentralAlarmes::gravaLeitura(BancoLeituras &leituras, const LeituraVariaveis &leitura)
{
    return gravaCom(leituras, m_avaliador.leitura(leitura), true,
                    [&](const BancoLeituras::EscritaJunta &junto) { return leituras.gravaLeitura(leitura, junto); });
}

std::optional<qint64> CentralAlarmes::gravaTroca(BancoLeituras &leituras, const RegistroTroca &registro,
                                                 const Troca &troca)
{
    return gravaCom(leituras, m_avaliador.troca(troca), false,
                    [&](const BancoLeituras::EscritaJunta &junto) { return leituras.gravaTroca(registro, junto); });
}

std::optional<qint64>
CentralAlarmes::gravaCom(const BancoLeituras &leituras, const QList<EventoAlarme> &eventos, bool daLeitura,
                         const std::function<std::optional<qint64>(const BancoLeituras::EscritaJunta &)> &grava)
{
    // With no alarm change, the record is written alone, with an empty joined write.
    if (eventos.isEmpty())
        return grava({});
    // Separate connections cannot share a transaction, so the record is written first and the
    // events after it. Only a reading's events carry the record's id.
    if (!m_banco.usa(leituras.conexao())) {
        const auto id = grava({});
        registra(eventos, daLeitura ? id : std::nullopt);
        return id;
    }
    std::optional<QList<qint64>> ids;
    // Runs inside the record's write with its new id; the returned flag reports whether the alarm
    // rows were written.
    const auto id = grava([&](qint64 id, QSqlError *erro) {
        ids = m_banco.escreve(eventos, daLeitura ? std::optional<qint64>(id) : std::nullopt, erro);
        return ids.has_value();
    });
    // Commits only when both the record and the alarm rows succeeded. Otherwise both are rolled
    // back, and the events are still announced but without row ids, so begun alarms go out with id
    // 0.
    if (id && ids) {
        m_banco.confirma();
    } else {
        m_banco.desfaz();
        ids.reset();
    }
    anuncia(eventos, ids, daLeitura ? id : std::nullopt);
    return id;
}

void CentralAlarmes::registra(const QList<EventoAlarme> &eventos, std::optional<qint64> id)
{
    if (eventos.isEmpty())
        return;
    // Announced even when the database is closed: the technician still has to know.
    anuncia(eventos, m_banco.registra(eventos, id), id);
}

void CentralAlarmes::anuncia(const QList<EventoAlarme> &eventos, const std::optional<QList<qint64>> &ids,
                             std::optional<qint64> id)
{
    qsizetype novo = 0;
    for (const EventoAlarme &ev : eventos) {
        if (ev.evento == EventoAlarme::Tipo::Fim) {
            Q_EMIT alarmeTerminou(ev);
            continue;
        }
        AlarmeGravado a;
        // ids holds one id per begun event, in order, so novo counts only Inicio events. For
        // events Fim, Inicio, Inicio, the two begun alarms take ids[0] and ids[1]. Without ids, or
        // past their end, the id is 0.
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
