// The work alarms add to a reading: a page of 200 items, 50 of them conditional, read 1,000 times
// into the readings database as the program stores them (one transaction per reading), each reading
// then given to the run's alarms (evaluate, and store what began or ended). Prints, per reading, the
// store alone and the alarms' share, for a quiet station (nothing begins or ends) and for a busy one
// (one item enters or leaves alarm every 5th reading, another station falls silent now and then).
// Target: the alarms' share <= 0.2 ms per reading. Run in Release: build/release/bench/bench_alarmes.

#include "alarmes/centralalarmes.h"
#include "leituras/bancoleituras.h"
#include "sessao/troca.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kItens = 200;
constexpr int kLeituras = 1000;
constexpr qint64 kInicio = 1767225600000; // 2026-01-01 00:00 UTC
const ChaveEstacao kEstacao{QStringLiteral("/srv/NORTE.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
const ChaveEstacao kOutra{QStringLiteral("/srv/SUL.DAT"), QStringLiteral("C"), QStringLiteral("0002")};

// Every fourth item conditional; the others formatted numbers.
LeituraVariaveis pagina()
{
    LeituraVariaveis l;
    l.estacao = kEstacao;
    for (int i = 0; i < kItens; ++i) {
        ValorItem v;
        v.forma = i % 4 == 0 ? 2 : 1;
        v.posicao = i + 1;
        v.titulo = QStringLiteral("Item %1").arg(i + 1);
        v.linha = QStringLiteral("\"%1\",%2,%3").arg(v.titulo).arg(v.forma).arg(i + 1);
        v.bruto = QString::number(i * 1.5, 'f', 1);
        v.texto = v.forma == 2 ? QStringLiteral("Normal") : v.bruto;
        l.valores.append(v);
    }
    return l;
}

struct Medida
{
    double gravaMs = 0;   // the store alone, per reading
    double alarmesMs = 0; // evaluate + store of the alarms, per reading
    int alarmes = 0;      // rows of alarms at the end
};

Medida mede(bool agitada)
{
    QTemporaryDir pasta;
    BancoLeituras leituras;
    leituras.abre(pasta.filePath(kArquivoLeituras));
    AlarmesBanco banco;
    banco.setConexao(leituras.conexao());
    ConfigAlarmes config;
    config.textos = {QStringLiteral("Baixo"), QStringLiteral("Alto"), QStringLiteral("Falha")};
    CentralAlarmes central(banco, config);
    LeituraVariaveis l = pagina();
    Troca t;
    t.arquivo = kEstacao.arquivo;
    t.letra = kEstacao.letra;
    t.ident = kEstacao.ident;
    t.desfecho = Desfecho::Respondida;
    Troca muda = t;
    muda.arquivo = kOutra.arquivo;
    muda.letra = kOutra.letra;
    muda.ident = kOutra.ident;
    muda.desfecho = Desfecho::Silenciosa;
    qint64 grava = 0;
    qint64 alarmes = 0;
    QElapsedTimer relogio;
    for (int k = 0; k < kLeituras; ++k) {
        l.instante = kInicio + k * 5000;
        t.inicioUtcMs = l.instante;
        if (agitada && k % 5 == 0)
            l.valores[0].texto = (k / 5) % 2 ? QStringLiteral("Baixo") : QStringLiteral("Normal");
        relogio.start();
        const auto id = leituras.gravaLeitura(l);
        grava += relogio.nsecsElapsed();
        relogio.start();
        central.troca(t);
        central.leitura(l, id);
        if (agitada && k % 50 < 3) {
            muda.inicioUtcMs = l.instante;
            muda.desfecho = k % 50 == 2 ? Desfecho::Respondida : Desfecho::Silenciosa;
            central.troca(muda);
        }
        alarmes += relogio.nsecsElapsed();
    }
    return {grava / 1e6 / kLeituras, alarmes / 1e6 / kLeituras, int(banco.alarmes(1 << 30).size())};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%d readings of %d items (%d conditional), one transaction each; median of 3 runs\n", kLeituras, kItens,
                kItens / 4);
    for (const bool agitada : {false, true}) {
        Medida m[3];
        for (Medida &x : m) {
            x = mede(agitada);
            std::printf("  run: store %.3f ms, alarms +%.4f ms\n", x.gravaMs, x.alarmesMs);
            std::fflush(stdout);
        }
        std::sort(std::begin(m), std::end(m),
                  [](const Medida &a, const Medida &b) { return a.alarmesMs < b.alarmesMs; });
        std::printf("%-6s station: store %.3f ms/reading, alarms +%.4f ms/reading (target <= 0.2), %d alarm rows\n",
                    agitada ? "busy" : "quiet", m[1].gravaMs, m[1].alarmesMs, m[1].alarmes);
    }
    std::fflush(stdout);
    return 0;
}
