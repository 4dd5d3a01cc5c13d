// Waiting on the line: process CPU while exchanges wait on a silent station, and the duration of
// each request kind against what the waits imply, for a station that answers at once and for a
// silent one. Runs on a real pseudo-terminal.
//   bench_serial_wait [repeats]

#include "bench/benchpty.h"
#include "protocol/exchange.h"
#include "serial/clock.h"
#include "serial/qserialline.h"
#include "serial/seriallink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The station end: silent, or answering as soon as the request is complete.
struct Station
{
    BenchPty pty;
    bool answers = false;
    QByteArray seen;
    QSocketNotifier *notifier = nullptr;

    Station()
    {
        notifier = new QSocketNotifier(pty.mestre(), QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, [this] {
            char b[256];
            const ssize_t n = ::read(pty.mestre(), b, sizeof b);
            if (n <= 0)
                return;
            seen.append(b, n);
            if (!answers)
                return;
            // Kinds 0 and 2 answer after the command line, kind 1 after its confirmation.
            const bool complete = seen.endsWith("3,3,3,3\r") || seen.endsWith("\r0\r");
            if (complete) {
                const QByteArray reply = seen.startsWith('&') ? QByteArray("RELATORIO\r\nlinha 2\r\nlinha 3\r\n")
                                                              : QByteArray("V/10/20/30/\r\n");
                (void)!::write(pty.mestre(), reply.constData(), size_t(reply.size()));
                seen.clear();
            }
        });
    }
    ~Station() { delete notifier; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? qMax(1, atoi(argv[1])) : 2;

    Station station;
    QSerialLine line;
    SystemClock clock;
    SerialLink link(line, clock);
    line.setMapaPortas({{1, station.pty.caminhoEscravo()}});
    line.setSettings(QStringLiteral("9600,N,8,1"));
    if (line.open() != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(station.pty.caminhoEscravo()));
        return 1;
    }

    struct Kind
    {
        TipoTroca tipo;
        const char *comando;
        int impliedMs; // silent or instant: 500 + 500 + quiet waits of 1000 after each write, 500 after none
    };
    const Kind kinds[] = {{TipoTroca::Variaveis, "3,3,3,3", 4500},
                          {TipoTroca::Parametros, "7,7,7,7", 5000},
                          {TipoTroca::Relatorio, "3,3,3,3", 4500}};

    std::printf("%-8s %-5s %10s %10s %8s %8s\n", "station", "kind", "implied", "measured", "dev%", "cpu%");
    double worstCpu = 0;
    double worstDev = 0;
    for (const bool answers : {false, true}) {
        station.answers = answers;
        for (const Kind &k : kinds) {
            for (int r = 0; r < repeats; ++r) {
                station.seen.clear();
                QElapsedTimer wall;
                const double cpu0 = processCpuSeconds();
                wall.start();
                const RespostaEstacao resp = ComunicaEstacao(link, k.tipo, QStringLiteral("B"), QStringLiteral("0001"),
                                                             QString::fromLatin1(k.comando));
                const double ms = double(wall.nsecsElapsed()) / 1e6;
                const double cpu = (processCpuSeconds() - cpu0) * 1000.0 / ms * 100.0;
                const double dev = (ms - k.impliedMs) / k.impliedMs * 100.0;
                if (answers == resp.texto.isEmpty())
                    std::fprintf(stderr, "unexpected answer: \"%s\"\n", qPrintable(resp.texto));
                std::printf("%-8s %-5d %10d %10.1f %+8.2f %8.3f\n", answers ? "instant" : "silent", int(k.tipo),
                            k.impliedMs, ms, dev, cpu);
                worstDev = qMax(worstDev, qAbs(dev));
                if (!answers)
                    worstCpu = qMax(worstCpu, cpu);
            }
        }
    }
    std::printf("worst deviation from implied: %.2f%% (limit 3%%)\n", worstDev);
    std::printf("worst CPU while waiting on a silent station: %.3f%% of one core (limit 1%%)\n", worstCpu);
    return 0;
}
