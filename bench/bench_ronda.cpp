// A collection round of 20 simulated stations through the station session, against the simulated
// modem on a pseudo-terminal at its own speed: the round's wall time beside the sum of its
// exchanges' own durations (dial, quiet waits, hang-up guard), the process CPU during the round,
// and the resident memory after each station.
//   bench_ronda [stations]

#include "arquivoestacao.h"
#include "ronda/executorsessao.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "serial/qserialline.h"
#include "sessao/sessaoestacao.h"
#include "toolprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// Sums the CPU time of every thread in the process, in seconds, so work done off the main thread
// during the round is counted too; only the difference against the reading taken before the round
// is reported.
double cpuProcesso()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Resident set in KB, from /proc/self/statm.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> campos = f.readAll().split(' ');
    // The second field of statm is the resident page count; it is scaled by the page size in KB,
    // e.g. 1,500 pages of 4,096 bytes give 1,500 × 4 = 6,000 KB. An unreadable file or a line with
    // fewer than two fields gives -1.
    return campos.size() > 1 ? campos[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which is raised to 1 station.
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QStringList argumentos = {"--atraso-discagem", "200", "--atraso", "0"};
    QTemporaryDir dir;
    ConfigRonda config;
    const QStringList itens = {QStringLiteral(R"("Temperatura",1,2, 1,"C")"),
                               QStringLiteral(R"("Pressão",2,1, 1,"bar")")};
    for (int i = 0; i < n; ++i) {
        // For i = 0 the phone is "5510000" and the ident "0001". Both go into the modem's --numero
        // entry and into that station's file, so each file has a matching modem entry.
        const QString fone = QStringLiteral("55%1").arg(10000 + i);
        const QString ident = QStringLiteral("%1").arg(i + 1, 4, 10, QChar(u'0'));
        argumentos << QStringLiteral("--numero")
                   << QStringLiteral("%1=;letra=B;ident=%2;variaveis=7,21.5,9").arg(fone, ident);
        config.arquivos << escreveArquivo(dir.path(), QStringLiteral("e%1.dat").arg(i + 1),
                                          arquivoEstacao(QStringLiteral("02010111"),
                                                         QStringLiteral(R"( 0,"%1","%2", 1,"ATDT")").arg(ident, fone),
                                                         itens));
    }
    config.tentativas = 1;

    ToolProcess modem;
    // Without the simulated modem no station can be dialled, so the benchmark stops here.
    if (!modem.start(QStringLiteral("qlm-modem"), argumentos)) {
        std::fprintf(stderr, "qlm-modem: %s\n", qPrintable(modem.errorString()));
        return 1;
    }
    QSerialLine linha;
    // Port 1 in the station files is mapped to the path the modem process reports.
    linha.setMapaPortas({{1, modem.path()}});
    SystemClock relogio;
    SessaoEstacao sessao(linha, relogio);
    ExecutorSessao executor(sessao);
    Ronda ronda(executor, relogio);

    qint64 somaTrocasMs = 0;
    QObject::connect(&sessao, &SessaoEstacao::trocaConcluida,
                     [&somaTrocasMs](const Troca &t) { somaTrocasMs += t.duracaoMs; });
    // The port configuration is no exchange of the journal: its "ate0" and the wait for the
    // modem's answer are timed from its progress to the next step's.
    qint64 somaPortaMs = 0;
    QElapsedTimer porta;
    QObject::connect(&ronda, &Ronda::progresso, [&](const QString &texto) {
        // The running timer is stopped before a new one can start. This way a port-configuration
        // message that directly follows another still closes the earlier interval first.
        if (porta.isValid()) {
            somaPortaMs += porta.elapsed();
            porta.invalidate();
        }
        if (texto.contains(QStringLiteral("configurando a porta")))
            porta.start();
    });
    QList<long> rss;
    // One sample is taken per finished station, so the list's length is the number of stations
    // completed.
    QObject::connect(&ronda, &Ronda::estacaoConcluida, [&rss](const EstacaoRonda &) { rss << rssKb(); });
    QEventLoop fim;
    // The event loop at 348 returns only on this signal. That is why a failed start must return
    // before reaching it.
    QObject::connect(&ronda, &Ronda::terminada, &fim, &QEventLoop::quit);

    QElapsedTimer parede;
    // The CPU reading is taken before inicia, so the round's own setup is included.
    const double cpu0 = cpuProcesso();
    parede.start();
    if (!ronda.inicia(config)) {
        std::fprintf(stderr, "the round did not start\n");
        return 1;
    }
    fim.exec();
    const qint64 paredeMs = parede.elapsed();
    const double cpu = cpuProcesso() - cpu0;

    std::printf("stations: %d, read: %d\n", n, ronda.relatorio().lidas());
    std::printf("round wall time:            %lld ms\n", static_cast<long long>(paredeMs));
    const qint64 somaMs = somaTrocasMs + somaPortaMs;
    std::printf("sum of the exchanges' own:  %lld ms (dial, quiet waits, hang-up guard)\n",
                static_cast<long long>(somaTrocasMs));
    std::printf("port configurations:        %lld ms (\"ate0\" and the modem's answer)\n",
                static_cast<long long>(somaPortaMs));
    // With a wall time of 41,000 ms and a sum of 40,000 ms, this prints 1,000 ms (2.50 %).
    std::printf("beyond both:                %lld ms (%.2f %%)\n", static_cast<long long>(paredeMs - somaMs),
                100.0 * double(paredeMs - somaMs) / double(somaMs));
    // Converts CPU seconds to ms over the wall ms, e.g. 0.2 s over 40,000 ms gives 0.50 % of one
    // core.
    std::printf("process CPU during round:   %.3f s (%.2f %% of one core)\n", cpu,
                100.0 * cpu * 1000.0 / double(paredeMs));
    if (!rss.isEmpty()) {
        // Readings of 10,000 and 10,380 KB over 20 stations give 380 / 19 = 20.0 KB per station.
        std::printf("RSS after station 1: %ld KB, after station %d: %ld KB (%.1f KB per station)\n", rss.first(),
                    int(rss.size()), rss.last(),
                    rss.size() > 1 ? double(rss.last() - rss.first()) / double(rss.size() - 1) : 0.0);
    }
    // The exit code is 0 only if every station was read.
    return ronda.relatorio().lidas() == n ? 0 : 1;
}
