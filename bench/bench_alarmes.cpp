// The work alarms add to a reading: a page of 200 items, 50 of them conditional, read 1,000 times
// as the program keeps them, into two readings databases side by side: one as a program without
// alarms does (the exchange, then the reading, each its own transaction), one as the run does
// (the same records, each with the alarms it begins or ends in its own transaction, after the
// evaluation). Prints, per reading, the store alone and the alarms' share (the difference), for a
// quiet station (nothing begins or ends) and for a busy one (one item enters or leaves alarm every
// 5th reading, another station falls silent now and then). Target: the alarms' share <= 0.2 ms
// per reading. Both as the thread's CPU time (the work itself, which a machine busy with other
// programs does not inflate) and as wall time. Run in Release: build/release/bench/bench_alarmes.

#include "alarmes/centralalarmes.h"
#include "leituras/bancoleituras.h"
#include "sessao/troca.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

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

// An exchange of the station as the session ends it, and as the journal keeps it.
struct TrocaMedida
{
    Troca troca;
    RegistroTroca registro;

    TrocaMedida(const ChaveEstacao &e, Desfecho desfecho)
    {
        troca.arquivo = registro.estacao.arquivo = e.arquivo;
        troca.letra = registro.estacao.letra = e.letra;
        troca.ident = registro.estacao.ident = e.ident;
        setDesfecho(desfecho);
        registro.comando = QStringLiteral("3,3,3,3");
        registro.enviado = "\x05" + e.letra.toLatin1() + e.ident.toLatin1() + "\r3,3,3,3\r";
        registro.duracao = 600;
    }
    void setDesfecho(Desfecho d)
    {
        troca.desfecho = d;
        registro.resultado = d == Desfecho::Respondida ? ResultadoTroca::Respondida : ResultadoTroca::Silenciosa;
        registro.recebido = d == Desfecho::Respondida ? QByteArray("/1/2/3\r\n") : QByteArray();
    }
    void setInstante(qint64 t) { troca.inicioUtcMs = registro.instante = t; }
};

// This thread's CPU time and the wall time, ns.
struct Instante
{
    qint64 cpu = 0, parede = 0;
    static Instante agora()
    {
        timespec c{}, p{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
        clock_gettime(CLOCK_MONOTONIC, &p);
        return {qint64(c.tv_sec) * 1000000000 + c.tv_nsec, qint64(p.tv_sec) * 1000000000 + p.tv_nsec};
    }
};

struct Soma
{
    qint64 cpu = 0, parede = 0;
    void conta(const Instante &de)
    {
        const Instante ate = Instante::agora();
        cpu += ate.cpu - de.cpu;
        parede += ate.parede - de.parede;
    }
};

struct Medida
{
    double gravaMs = 0, gravaParedeMs = 0;     // the store alone, per reading (CPU, wall)
    double alarmesMs = 0, alarmesParedeMs = 0; // what the alarms add to it, per reading
    int alarmes = 0;                           // rows of alarms at the end
};

Medida mede(bool agitada)
{
    QTemporaryDir pasta;
    BancoLeituras sem, com;
    sem.abre(pasta.filePath(QStringLiteral("sem.db")));
    com.abre(pasta.filePath(QStringLiteral("com.db")));
    AlarmesBanco banco;
    banco.setConexao(com.conexao());
    ConfigAlarmes config;
    config.textos = {QStringLiteral("Baixo"), QStringLiteral("Alto"), QStringLiteral("Falha")};
    CentralAlarmes central(banco, config);
    LeituraVariaveis l = pagina();
    TrocaMedida t(kEstacao, Desfecho::Respondida);
    TrocaMedida muda(kOutra, Desfecho::Silenciosa);
    Soma semAlarmes, comAlarmes;
    for (int k = 0; k < kLeituras; ++k) {
        l.instante = kInicio + k * 5000;
        t.setInstante(l.instante);
        if (agitada && k % 5 == 0)
            l.valores[0].texto = (k / 5) % 2 ? QStringLiteral("Baixo") : QStringLiteral("Normal");
        const bool silencio = agitada && k % 50 < 3;
        if (silencio) {
            muda.setInstante(l.instante);
            muda.setDesfecho(k % 50 == 2 ? Desfecho::Respondida : Desfecho::Silenciosa);
        }
        Instante inicio = Instante::agora();
        sem.gravaTroca(t.registro);
        sem.gravaLeitura(l);
        if (silencio)
            sem.gravaTroca(muda.registro);
        semAlarmes.conta(inicio);
        inicio = Instante::agora();
        central.gravaTroca(com, t.registro, t.troca);
        central.gravaLeitura(com, l);
        if (silencio)
            central.gravaTroca(com, muda.registro, muda.troca);
        comAlarmes.conta(inicio);
    }
    const auto ms = [](qint64 ns) { return ns / 1e6 / kLeituras; };
    return {ms(semAlarmes.cpu), ms(semAlarmes.parede), ms(comAlarmes.cpu - semAlarmes.cpu),
            ms(comAlarmes.parede - semAlarmes.parede), int(banco.alarmes(1 << 30).size())};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%d readings of %d items (%d conditional) with their exchanges, one transaction each; "
                "median of 3 runs\n",
                kLeituras, kItens, kItens / 4);
    for (const bool agitada : {false, true}) {
        Medida m[3];
        for (Medida &x : m) {
            x = mede(agitada);
            std::printf("  run: store %.3f ms, alarms +%.4f ms (wall: store %.3f ms, alarms +%.4f ms)\n", x.gravaMs,
                        x.alarmesMs, x.gravaParedeMs, x.alarmesParedeMs);
            std::fflush(stdout);
        }
        std::sort(std::begin(m), std::end(m),
                  [](const Medida &a, const Medida &b) { return a.alarmesMs < b.alarmesMs; });
        std::printf("%-6s station: store %.3f ms/reading, alarms +%.4f ms/reading of CPU (target <= 0.2); "
                    "wall +%.4f ms; %d alarm rows\n",
                    agitada ? "busy" : "quiet", m[1].gravaMs, m[1].alarmesMs, m[1].alarmesParedeMs, m[1].alarmes);
    }
    std::fflush(stdout);
    return 0;
}
