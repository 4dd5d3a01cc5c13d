#pragma once
// Readings of the demo station written straight into a readings database, with the values the
// moving simulated station would have answered at each instant (valoresOnda): for the trend
// window's tests, its benchmark and its screenshots.

#include "estacaosimulada.h"
#include "leituras/bancoleituras.h"
#include "onda.h"

#include <functional>

// The demo station file's first items: the level (conditional), flow, pressure, mains voltage and
// pump current.
inline const QStringList kLinhasDemo = {
    QStringLiteral("\"Situação do nível\",2,1, 2,\"1\",\"Baixo\", 5,\"1\",\"Normal\", 3,\"4.5\",\"Alto\", "
                   "0,\"\",\"\", 0,\"\",\"\","),
    QStringLiteral("\"Vazão de saída\",1,2,1,\" l/s\""),
    QStringLiteral("\"Pressão de recalque\",1,3,1,\" bar\""),
    QStringLiteral("\"Tensão da rede\",1,4,0,\" V\""),
    QStringLiteral("\"Corrente da bomba 1\",1,5,1,\" A\""),
};

struct PlanoLeituras
{
    ChaveEstacao estacao{QStringLiteral("/tmp/Demo.dat"), QStringLiteral("B"), QStringLiteral("0001")};
    qint64 inicio = 0;   // UTC ms of the first reading
    qint64 passo = 5000; // ms between readings
    qint64 quantas = 0;
    int itens = 1; // the first items of kLinhasDemo
    Onda onda{true, 1, 3 * 3600.0, 1, 0.4, 5.2};
    std::function<bool(qint64)> semResposta; // reading i found the station silent ("Sem Registro")
    std::function<qint64(qint64)> atraso;    // ms added to reading i's instant (a silence before it)
};

// Reading i of the plan.
inline LeituraVariaveis leituraOnda(const PlanoLeituras &plano, qint64 i)
{
    static const QStringList base = EstacaoSimulada::variaveisDemo();
    const qint64 instante = plano.inicio + i * plano.passo + (plano.atraso ? plano.atraso(i) : 0);
    const bool silencio = plano.semResposta && plano.semResposta(i);
    const QStringList valores = valoresOnda(base, plano.onda, instante - plano.inicio);
    LeituraVariaveis leitura{plano.estacao, instante, {}};
    for (int k = 0; k < plano.itens; ++k) {
        const QString &linha = kLinhasDemo[k];
        ValorItem v;
        v.titulo = linha.section(u'"', 1, 1);
        v.forma = linha.section(u',', 1, 1).toInt();
        v.posicao = linha.section(u',', 2, 2).toInt();
        v.unidade = v.forma == 1 ? linha.section(u'"', 3, 3) : QString();
        v.linha = linha;
        v.bruto = silencio ? QString() : valores.value(v.posicao - 1);
        v.texto = silencio ? QStringLiteral("Sem Registro") : v.bruto + v.unidade;
        leitura.valores << v;
    }
    return leitura;
}

// In batches of one transaction each; false when the database refused one.
inline bool gravaLeiturasOnda(BancoLeituras &banco, const PlanoLeituras &plano)
{
    constexpr qint64 kLote = 20000;
    for (qint64 primeira = 0; primeira < plano.quantas; primeira += kLote) {
        QList<LeituraVariaveis> lote;
        for (qint64 i = primeira; i < std::min(plano.quantas, primeira + kLote); ++i)
            lote << leituraOnda(plano, i);
        if (!banco.gravaLeituras(lote))
            return false;
    }
    return true;
}
