// Timed reading every 5 s through the run's core object (Programa, no window) against the
// simulated station (its own process) on a pseudo-terminal: the program's CPU beyond the exchanges themselves (target
// at most 0.5 % of a core) and its memory, sampled each minute (target: flat, no growth per reading). The exchanges'
// own cost is the CPU spent while the session holds the line.
//   cmake --build build/release --target bench_automatica qlm-estacao
//   QLM_TOOLS_DIR=$PWD/build/release/tools build/release/bench/bench_automatica [seconds, 600]

#include "toolprocess.h"

#include "programa/programa.h"
#include "serial/clock.h"
#include "serial/qserialline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <malloc.h>
#include <sqlite3.h>

#include <unistd.h>

namespace {
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double rssKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = f.readAll().split(' ');
    return campos.size() > 1 ? campos[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0 : 0;
}

// RSS by kind (/proc/self/status): anonymous memory (the heap, stacks) apart from mapped files
// (libraries' pages touched for the first time, SQLite's shared WAL index).
QString rssPorTipo()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList partes;
    for (const QByteArray &linha : f.readAll().split('\n')) {
        if (linha.startsWith("RssAnon:") || linha.startsWith("RssFile:") || linha.startsWith("RssShmem:"))
            partes << QString::fromLatin1(linha.simplified());
    }
    return partes.join(QStringLiteral(", "));
}

// Bytes the allocator has handed out and not had back: growth here is something kept per
// reading; growth of RSS alone is the allocator's or a cache's.
double heapKiB()
{
    return double(mallinfo2().uordblks) / 1024.0;
}

// SQLite's share of it: the page cache (capped by the database's cache_size) and statements.
double sqliteKiB()
{
    return double(sqlite3_memory_used()) / 1024.0;
}

void espera(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int segundos = argc > 1 ? std::max(30, atoi(argv[1])) : 600;

    ToolProcess sim;
    if (!sim.start(QStringLiteral("qlm-estacao"), {"--onda", "--atraso", "20"})) {
        std::fprintf(stderr, "simulated station: %s (set QLM_TOOLS_DIR)\n", qPrintable(sim.errorString()));
        return 1;
    }
    QTemporaryDir pasta;
    QByteArray estacao = "\x04#1#\r\n02010000\r\n 0,\"0001\",\"\", 1,\"ATDT\"\r\n\x05\r\n\x04#2#\r\n";
    for (int i = 0; i < 40; ++i)
        estacao += QStringLiteral(R"("Medida %1",1,%2,1," bar")").arg(i).arg(i % 8 + 1).toUtf8() + "\r\n";
    estacao += "\x05\r\n";
    const QString arquivo = pasta.filePath(QStringLiteral("B.dat"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(estacao) != estacao.size())
        return 1;
    f.close();
    QSerialLine linha;
    linha.setMapaPortas({{1, sim.path()}});
    SystemClock relogio;
    Programa w(pasta.path(), linha, relogio);
    w.inicia();
    w.carregaTabela(arquivo, Tabela::Estacao);
    w.sessao().setEstacao(Estacao{arquivo, QStringLiteral("B"), QStringLiteral("0001"), QString(),
                                  QStringLiteral("ATDT"), QStringLiteral("02010000")});
    if (w.sessao().configuraPorta().numErro != 0 || !linha.isOpen() || !w.banco().aberto()) {
        std::fprintf(stderr, "the program did not open the station's port or its database\n");
        return 1;
    }

    // CPU while the line is held: the exchanges' own cost.
    double naLinha = 0, inicioLinha = 0;
    QObject::connect(&w.sessao(), &SessaoEstacao::ocupacaoMudou, &w, [&](bool ocupada) {
        if (ocupada)
            inicioLinha = cpuMs();
        else
            naLinha += cpuMs() - inicioLinha;
    });

    w.mudaIntervalo(LeituraAutomatica::kIntervaloMinimo);
    LeituraAutomatica &automatica = w.automatica();
    automatica.liga();

    // Warm-up: the first readings fill the caches and the database's pages.
    espera(12'000);
    const int lidasAntes = automatica.lidas();
    const double rss0 = rssKiB();
    const double cpu0 = cpuMs();
    const double linha0 = naLinha;
    const double heap0 = heapKiB();
    std::printf("  start: RSS %.0f KiB (%s)\n", rss0, qPrintable(rssPorTipo()));
    const double sqlite0 = sqliteKiB();
    QElapsedTimer t;
    t.start();
    // A sample a minute, to tell a cache filling up to its cap from growth per reading.
    QTimer amostra;
    QObject::connect(&amostra, &QTimer::timeout, &w, [&] {
        const struct mallinfo2 m = mallinfo2();
        std::printf("  %4.0f s: %d readings, RSS %.0f KiB (%s), heap in use %.0f KiB, of which SQLite %.0f KiB; "
                    "the allocator's arenas %zu KiB (%zu free), mapped blocks %zu KiB\n",
                    double(t.elapsed()) / 1000, automatica.lidas() - lidasAntes, rssKiB(), qPrintable(rssPorTipo()),
                    heapKiB(), sqliteKiB(), m.arena / 1024, m.fordblks / 1024, m.hblkhd / 1024);
        std::fflush(stdout);
    });
    amostra.start(60'000);
    espera(segundos * 1000);
    amostra.stop();
    const double parede = double(t.elapsed());
    const double cpu = cpuMs() - cpu0;
    const double exchanges = naLinha - linha0;
    const double rss1 = rssKiB();
    const double heap1 = heapKiB();
    const double sqlite1 = sqliteKiB();
    const int lidas = automatica.lidas() - lidasAntes;

    std::printf("timed reading every %d s for %.0f s: %d readings, %d skipped\n", automatica.intervalo(), parede / 1000,
                lidas, automatica.saltadas());
    std::printf("CPU total %.1f ms (%.3f %% of a core), during the exchanges %.1f ms\n", cpu, 100 * cpu / parede,
                exchanges);
    std::printf("CPU beyond the exchanges: %.1f ms = %.3f %% of a core (target <= 0.5 %%), %.2f ms a reading\n",
                cpu - exchanges, 100 * (cpu - exchanges) / parede, lidas ? (cpu - exchanges) / lidas : 0.0);
    std::printf("RSS at start %.0f KiB, at end %.0f KiB: %+.0f KiB, %+.2f KiB a reading\n", rss0, rss1, rss1 - rss0,
                lidas ? (rss1 - rss0) / lidas : 0.0);
    std::printf("heap in use at start %.0f KiB, at end %.0f KiB: %+.0f KiB; SQLite's %+.0f KiB, the rest %+.0f KiB\n",
                heap0, heap1, heap1 - heap0, sqlite1 - sqlite0, (heap1 - heap0) - (sqlite1 - sqlite0));
    std::fflush(stdout);
    return 0;
}
