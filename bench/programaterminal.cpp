/*
 * Measures the running program's resident memory at rest and its CPU share, and the X server's,
 * while text streams into its serial port. Each run writes a temporary folder with the station
 * file and a QLM.INI whose COM1 is the slave of a fresh BenchPty. It starts qlm on that folder and
 * lets it settle. It then writes lines to the pty's master at the baud's pace and samples /proc
 * before and after. Per-run figures are printed, then their medians.
 */
#include "programaterminal.h"

#include "benchpty.h"
#include "processo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {
constexpr int kRodadas = 3;
constexpr int kRepousoMs = 15000; // start-up done and settled: the splash, the window, the port
constexpr int kPassoMs = 20;      // a station's writes come in small pieces

// The X server of DISPLAY, from its lock file; 0 when unknown.
qint64 servidorX()
{
    const QByteArray tela = qgetenv("DISPLAY");
    const qsizetype doisPontos = tela.indexOf(':');
    if (doisPontos < 0)
        return 0;
    QFile trava(QStringLiteral("/tmp/.X%1-lock").arg(QString::fromLatin1(tela.mid(doisPontos + 1).split('.').first())));
    return trava.open(QIODevice::ReadOnly) ? trava.readAll().trimmed().toLongLong() : 0;
}

// Takes its copy by value to sort it; index size / 2 is the middle one of the 3 runs.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Station-like lines of 80 bytes.
QByteArray linhas(qint64 tamanho)
{
    QByteArray saida;
    for (qint64 n = 0; saida.size() < tamanho; ++n)
        saida += (QByteArray::number(n).rightJustified(8, '0') + " MTQ B0001 V/123/4567/89/1011/-12/ 13.5/ 0/ 1/ 255")
                     .leftJustified(78, '.', true) +
                 "\r\n";
    saida.truncate(tamanho);
    return saida;
}
} // namespace

int medeProgramaTerminal(const QString &qlm, const QString &estacaoModelo, int baud, int segundos)
{
    QFile modelo(estacaoModelo);
    if (!modelo.open(QIODevice::ReadOnly)) {
        std::printf("program: no station file %s\n", qPrintable(estacaoModelo));
        return 1;
    }
    // The demo station with the terminal as its view.
    QByteArray estacao = modelo.readAll();
    // If the pattern is not found, the file is written unchanged.
    estacao.replace(" 0,\"0001\",\"\", 1,\"ATDT\"", " 0,\"0001\",\"\", 0,\"ATDT\"");
    const qint64 x = servidorX();
    std::vector<double> repousos, cpus, cpusX;
    for (int rodada = 1; rodada <= kRodadas; ++rodada) {
        BenchPty pty;
        QTemporaryDir pasta;
        QFile arquivo(pasta.filePath(QStringLiteral("Terminal.dat")));
        QFile ini(pasta.filePath(QStringLiteral("QLM.INI")));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(estacao) != estacao.size() ||
            !ini.open(QIODevice::WriteOnly) ||
            ini.write("\x04#1#\r\nTerminal.dat\r\n\x05\r\n\x04#9#\r\nCOM1=" + pty.caminhoEscravo().toLocal8Bit() +
                      "\r\n\x05\r\n") < 0) {
            std::printf("program: the folder could not be written\n");
            return 1;
        }
        arquivo.close();
        ini.close();
        QProcess programa;
        programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programa.start(qlm, {QStringLiteral("--pasta"), pasta.path()});
        if (!programa.waitForStarted()) {
            std::printf("program: %s did not start\n", qPrintable(qlm));
            return 1;
        }
        const qint64 pid = programa.processId();
        QThread::msleep(kRepousoMs);
        const double repouso = rssProcessoKb(pid) / 1024.0;
        // The stream: baud / 10 characters a second, in pieces every kPassoMs.
        const QByteArray texto = linhas(qint64(baud) / 10 * segundos);
        // At 9600 baud this is 960 * 20 / 1000 = 19 bytes a step, a little under the nominal 19.2;
        // at 300 baud it would be 0, hence the floor of 1.
        const qint64 porPasso = std::max<qint64>(1, qint64(baud) / 10 * kPassoMs / 1000);
        const double c0 = cpuProcesso(pid), x0 = x ? cpuProcesso(x) : 0;
        const auto inicio = std::chrono::steady_clock::now();
        qint64 enviado = 0;
        for (int passo = 1; enviado < texto.size(); ++passo) {
            const qint64 n = std::min(porPasso, texto.size() - enviado);
            if (::write(pty.mestre(), texto.constData() + enviado, size_t(n)) != n)
                break;
            enviado += n;
            // Deadlines count from inicio, so the time spent writing does not add up as drift.
            std::this_thread::sleep_until(inicio + std::chrono::milliseconds(passo * kPassoMs));
        }
        const double duracao = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        // CPU seconds over wall seconds, as a percentage of one core.
        const double cpu = 100 * (cpuProcesso(pid) - c0) / duracao;
        const double cpuX = x ? 100 * (cpuProcesso(x) - x0) / duracao : -1;
        std::printf("program (run %d): %.1f MB resident at rest; %lld bytes at %d baud over %.0f s: CPU %.2f %%, X "
                    "server %.2f %%\n",
                    rodada, repouso, enviado, baud, duracao, cpu, cpuX);
        repousos.push_back(repouso);
        cpus.push_back(cpu);
        cpusX.push_back(cpuX);
        // A process that ignores terminate for 10 s is killed, so the next run starts alone.
        programa.terminate();
        if (!programa.waitForFinished(10000)) {
            programa.kill();
            programa.waitForFinished();
        }
    }
    std::printf("program: median of %d runs: %.1f MB at rest (target <= 45), CPU %.2f %% at %d baud (target <= 1.0), "
                "X server %.2f %% (target <= 0.75)\n",
                kRodadas, mediana(repousos), mediana(cpus), baud, mediana(cpusX));
    return 0;
}
