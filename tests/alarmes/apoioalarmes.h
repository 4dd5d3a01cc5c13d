#pragma once
// A run's alarms over a real SQLite file in a temporary folder: readings stored with the alarms
// they begin or end, as the program does; the shared fixture of the alarm tests.

#include "alarmes/centralalarmes.h"
#include "leituras/bancoleituras.h"
#include "sessao/troca.h"
#include "../leituras/apoioleituras.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

inline const ChaveEstacao kNorte{QStringLiteral("/srv/NORTE.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
inline const ChaveEstacao kSul{QStringLiteral("/srv/SUL.DAT"), QStringLiteral("C"), QStringLiteral("0002")};
inline const ChaveEstacao kLeste{QStringLiteral("/srv/LESTE.DAT"), QStringLiteral("D"), QStringLiteral("0003")};
inline const ChaveEstacao kOeste{QStringLiteral("/srv/OESTE.DAT"), QStringLiteral("E"), QStringLiteral("0004")};

inline ValorItem itemNivel(const QString &texto)
{
    ValorItem v;
    v.titulo = QStringLiteral("Situação do nível");
    v.forma = 2;
    v.posicao = 1;
    v.linha = QStringLiteral("\"Situação do nível\",2,1,\"\"");
    v.bruto = QStringLiteral("1");
    v.texto = texto;
    return v;
}

inline Troca trocaEstacao(const ChaveEstacao &e, Desfecho desfecho, qint64 instante,
                          TipoTroca tipo = TipoTroca::Variaveis)
{
    Troca t;
    t.tipo = tipo;
    t.desfecho = desfecho;
    t.arquivo = e.arquivo;
    t.letra = e.letra;
    t.ident = e.ident;
    t.inicioUtcMs = instante;
    return t;
}

struct ExecucaoAlarmes
{
    explicit ExecucaoAlarmes(int semResposta = 2)
    {
        leituras.abre(pasta.filePath(kArquivoLeituras));
        banco.setConexao(leituras.conexao());
        config.textos = {QStringLiteral("Baixo"), QStringLiteral("Alto")};
        config.semResposta = semResposta;
        central.emplace(banco, config);
    }

    // An answered reading of the level showing `texto`: the exchange, then the reading stored
    // with its alarms, as the program does.
    qint64 le(const ChaveEstacao &e, qint64 instante, const QString &texto)
    {
        central->troca(trocaEstacao(e, Desfecho::Respondida, instante));
        return central->gravaLeitura(leituras, {e, instante, {itemNivel(texto)}}).value_or(-1);
    }
    void falha(const ChaveEstacao &e, qint64 instante, Desfecho d, TipoTroca tipo = TipoTroca::Variaveis)
    {
        central->troca(trocaEstacao(e, d, instante, tipo));
    }

    QTemporaryDir pasta;
    BancoLeituras leituras;
    AlarmesBanco banco;
    ConfigAlarmes config;
    std::optional<CentralAlarmes> central;
};
