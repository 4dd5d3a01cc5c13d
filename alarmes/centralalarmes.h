#pragma once
// The alarms of a run: readings and exchanges go in as they happen (after the reading was stored),
// the evaluator says what began and ended, the readings database keeps it, and what began is
// announced with its row. The alarms a previous run left active are taken up at the start.
// Core layer (QtCore + QtSql).

#include "alarmes/avaliadoralarmes.h"
#include "leituras/alarmesbanco.h"
#include "leituras/bancoleituras.h"

#include <QObject>

#include <functional>
#include <optional>

class CentralAlarmes : public QObject
{
    Q_OBJECT
public:
    CentralAlarmes(AlarmesBanco &banco, const ConfigAlarmes &config, QObject *parent = nullptr);

    void setConfig(const ConfigAlarmes &config);
    const ConfigAlarmes &config() const { return m_config; }
    AlarmesBanco &banco() const { return m_banco; }
    // Takes up the alarms the database holds as active (a database opened after construction).
    void retoma();
    bool ativo(const ChaveEstacao &estacao, TipoAlarme tipo, const QString &linha = {}) const
    {
        return m_avaliador.ativo(estacao, tipo, linha);
    }
    const QSet<QString> &textos() const { return m_avaliador.textos(); }

    // A variables reading the station answered; `id`: its row in the readings, when it was stored.
    void leitura(const LeituraVariaveis &leitura, std::optional<qint64> id);
    // Any finished exchange (the session's trocaConcluida).
    void troca(const Troca &troca);
    // The same, stored in `leituras` with the alarm rows they begin or end in one transaction
    // (when this run's alarms write through that database's connection; else one after the
    // other). The stored row's id.
    std::optional<qint64> gravaLeitura(BancoLeituras &leituras, const LeituraVariaveis &leitura);
    std::optional<qint64> gravaTroca(BancoLeituras &leituras, const RegistroTroca &registro, const Troca &troca);

Q_SIGNALS:
    void alarmeComecou(const AlarmeGravado &alarme);
    void alarmeTerminou(const EventoAlarme &fim);

private:
    void registra(const QList<EventoAlarme> &eventos, std::optional<qint64> id);
    // Writes the record through `grava` with the events in its transaction, then announces them.
    std::optional<qint64>
    gravaCom(const BancoLeituras &leituras, const QList<EventoAlarme> &eventos, bool daLeitura,
             const std::function<std::optional<qint64>(const BancoLeituras::EscritaJunta &)> &grava);
    void anuncia(const QList<EventoAlarme> &eventos, const std::optional<QList<qint64>> &ids,
                 std::optional<qint64> leitura);

    AlarmesBanco &m_banco;
    ConfigAlarmes m_config;
    AvaliadorAlarmes m_avaliador;
};
