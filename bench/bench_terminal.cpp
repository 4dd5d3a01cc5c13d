// Terminal view under load. A child process writes into the master side of a pseudo-terminal;
// the program's own serial line reads the slave, and the receive path hands the input to an
// open terminal window, as in the terminal view.
//
//   bench_terminal [--stream-seconds S] [--full-seconds F] [--baud B] [--chunk-ms M] [--burst-mb N]
//                  [--flood-seconds R] [--flood-kb K]
//                  [--skip-stream] [--skip-full] [--skip-burst] [--skip-flood] [--stream-probes]
//                  [--hidden] [--no-terminal] [--screenshot file.png]
//   bench_terminal --programa build/release/app/qlm [--stream-seconds S] [--baud B]
//
// Stream: B baud, 10 bits per character, written every M ms for S seconds into an empty
// terminal. Prints the CPU time the program spent as a share of one core, and whether the
// terminal shows every byte (the input probes below run only with --stream-probes, as they cost
// CPU of their own).
// Full: the same stream for F seconds into a terminal that already holds its most lines.
// Burst: N MiB as fast as the pty takes them. Prints the time until the terminal shows all of
// it, whether it is complete, and the event loop's answer time to input while it streams:
// another thread posts a key event to the text box every 20 ms and times until the box gets
// it, and a 20 ms timer records how late it fires.
// Flood: random bytes at K KiB/s for R seconds, a station spilling noise. The terminal keeps
// the newest of it within its byte bound; the text it holds must be the end of the stream.
// Every case prints the process's resident memory before it starts and its peak during it (run
// one case per process for memory figures: memory freed by one case stays with the process).
// --programa: the whole program instead, at rest and under the stream (programaterminal.h); run
// it under Xvfb (xvfb-run -a) for the X server's share.

#include "benchpty.h"
#include "programaterminal.h"
#include "protocol/terminaltext.h"
#include "protocol/ui/frmterminal.h"
#include "serial/clock.h"
#include "serial/qserialline.h"
#include "serial/seriallink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// For comparison runs: the terminal view off (the receive path alone), or its window not shown.
bool g_semTerminal = false;
bool g_oculta = false;
QString g_imagem; // --screenshot: the window as it looks at the end of each case

struct Opcoes
{
    int segundos = 60;
    int baud = 19200;
    int passoMs = 10;
    int megas = 5;
    int segundosCheio = 20;
    int segundosEnxurrada = 60;
    int kbEnxurrada = 1024;
    bool fluxo = true;
    bool cheio = true;
    bool rajada = true;
    bool enxurrada = true;
    bool sondasFluxo = false; // the probes cost CPU of their own; off for the CPU figure
};

// Station-like text: numbered lines of 80 bytes ending in CR LF.
QByteArray dados(qint64 tamanho)
{
    QByteArray saida;
    saida.reserve(tamanho);
    for (qint64 n = 0; saida.size() < tamanho; ++n) {
        QByteArray linha = QByteArray::number(n).rightJustified(8, '0');
        linha += " MTQ B0001 V/123/4567/89/1011/-12/ 13.5/ 0/ 1/ 255/ Relé ok; \xE7\xE3o\t|~";
        linha = linha.leftJustified(78, '.', true) + "\r\n";
        saida += linha;
    }
    saida.truncate(tamanho);
    return saida;
}

// Random bytes, the same every run.
QByteArray ruido(qint64 tamanho)
{
    QRandomGenerator gerador(12);
    QByteArray saida(tamanho, Qt::Uninitialized);
    for (qint64 i = 0; i < tamanho; ++i)
        saida[i] = char(gerador.bounded(256));
    return saida;
}

// Resident memory now and its peak since the last reset, in MB.
double memoriaMb(const char *campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> linhas = status.readAll().split('\n');
    for (const QByteArray &linha : linhas) {
        if (linha.startsWith(campo))
            return linha.mid(qstrlen(campo)).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void zeraPicoMemoria()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double agoraSeg()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double cpuSeg()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// The writer: waits for one byte on `go`, then writes `bytes` to the master, paced when
// bytesPorSeg > 0 (in steps of passoMs), and waits for `go` to close before it exits.
[[noreturn]] void escritor(int mestre, int go, const QByteArray &bytes, double bytesPorSeg, int passoMs)
{
    char c = 0;
    if (::read(go, &c, 1) != 1)
        ::_exit(1);
    const double inicio = agoraSeg();
    qint64 enviados = 0;
    timespec proximo{};
    clock_gettime(CLOCK_MONOTONIC, &proximo);
    while (enviados < bytes.size()) {
        qint64 devidos = bytes.size();
        if (bytesPorSeg > 0) {
            proximo.tv_nsec += long(passoMs) * 1000000L;
            while (proximo.tv_nsec >= 1000000000L) {
                proximo.tv_nsec -= 1000000000L;
                ++proximo.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &proximo, nullptr);
            devidos = std::min<qint64>(bytes.size(), qint64((agoraSeg() - inicio) * bytesPorSeg));
        }
        while (enviados < devidos) {
            const ssize_t n = ::write(mestre, bytes.constData() + enviados, size_t(devidos - enviados));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(2);
            enviados += n;
        }
    }
    while (::read(go, &c, 1) > 0) {
    }
    ::_exit(0);
}

struct Resultado
{
    double segundos = 0;
    double cpu = 0;
    bool completo = false;
    qint64 mostrados = 0;
    qint64 esperados = 0;
    double maxRespostaMs = 0;
    double medRespostaMs = 0;
    double p99RespostaMs = 0;
    double maxCpuRespostaMs = 0; // the window thread's CPU time while a probe waited, at most
    double maxAtrasoTimerMs = 0;
    int amostras = 0;
    double memoriaAntes = 0;
    double memoriaPico = 0;
    int linhas = 0;
};

// Input as a user gives it, at any moment: a thread posts a key event to the text box every
// 20 ms (when the last one was handled) and the window times how long it waited. Filtered out
// after timing, so the text stays as received.
class Sonda : public QObject
{
public:
    std::vector<double> respostas;
    std::vector<double> cpuRespostas;
    std::atomic<double> postado{0};
    std::atomic<double> cpuPostado{0};
    clockid_t relogioJanela = CLOCK_THREAD_CPUTIME_ID; // the window thread's CPU clock
    std::atomic<bool> pendente{false};
    std::atomic<bool> ativa{false};
    QObject *alvo = nullptr;
    const QInputDevice *teclado = nullptr; // taken on the window thread: the lookup creates it

    void inicia()
    {
        ativa = true;
        m_fio = std::thread([this] {
            while (ativa) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (!ativa || pendente.exchange(true))
                    continue;
                timespec ts{};
                clock_gettime(relogioJanela, &ts);
                cpuPostado = double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
                postado = agoraSeg();
                QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, Qt::Key_F35, Qt::NoModifier, 0, 0, 0,
                                                                QString(), false, 1, teclado));
            }
        });
    }
    void para()
    {
        ativa = false;
        if (m_fio.joinable())
            m_fio.join();
    }
    ~Sonda() override { para(); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F35) {
            respostas.push_back((agoraSeg() - postado) * 1000.0);
            timespec ts{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            cpuRespostas.push_back((double(ts.tv_sec) + double(ts.tv_nsec) / 1e9 - cpuPostado) * 1000.0);
            pendente = false;
            return true;
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::thread m_fio;
};

// cauda: the terminal holds the end of the stream only (a full terminal, or a flood beyond the
// byte bound); it must show that end exactly. The stream comes from `gera`, called again for the
// comparison at the end, so that the benchmark's own copy of it is not counted in the memory.
Resultado corre(const std::function<QByteArray()> &gera, double bytesPorSeg, int passoMs, double limiteSeg, bool sondas,
                bool cheio = false, bool cauda = false)
{
    cauda = cauda || cheio;
    QByteArray bytes = gera();
    BenchPty pty;
    int canal[2];
    if (::pipe(canal) != 0)
        std::exit(1);
    std::fflush(stdout);
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[1]);
        escritor(pty.mestre(), canal[0], bytes, bytesPorSeg, passoMs);
    }
    ::close(canal[0]);

    const QString arquivo;
    QSerialLine linha;
    linha.setMapaPortas({{1, pty.caminhoEscravo()}});
    linha.setPortNumber(1);
    linha.setSettings(QStringLiteral("%1,N,8,1").arg(bytesPorSeg > 0 ? int(bytesPorSeg * 10) : 115200));
    if (linha.open() != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(pty.caminhoEscravo()));
        std::exit(1);
    }
    SystemClock sistema;
    SerialLink link(linha, sistema);
    FrmTerminal janela(arquivo, sistema);
    if (!g_semTerminal) {
        QObject::connect(&link, &SerialLink::recebido, &janela, &FrmTerminal::insereRecebido);
        QObject::connect(&janela, &FrmTerminal::atrasado, &link, &SerialLink::setRecepcaoSuspensa);
    }
    janela.resize(1000, 700);
    if (!g_oculta)
        janela.show();
    janela.texto()->setFocus();

    // A terminal full of earlier lines, before the clock starts.
    if (cheio) {
        QByteArray linhas;
        for (int n = 0; n < TextoTerminal::kLinhasMaximas; ++n)
            linhas += "anterior " + QByteArray::number(n) + "\r\n";
        janela.insereRecebido(linhas);
        janela.descarrega();
    }

    // What the terminal must show when every byte has arrived: its last two lines tell, without
    // reading the whole text while the clock runs.
    QString ultima;
    QString penultima;
    qsizetype tamanhoEsperado = 0;
    {
        TextoTerminal conversor;
        const QString esperado = conversor.converte(bytes, 0);
        ultima = esperado.section(QLatin1Char('\n'), -1);
        penultima = esperado.section(QLatin1Char('\n'), -2, -2);
        tamanhoEsperado = esperado.size();
        // More than the terminal holds: it shows the end of it.
        const qsizetype linhas = esperado.count(QLatin1Char('\n'));
        cauda = cauda || linhas >= TextoTerminal::kLinhasMaximas ||
                tamanhoEsperado - linhas > LinhasTerminal::kBytesMaximos;
    }
    bytes = QByteArray();

    Sonda sonda;
    sonda.alvo = janela.texto();
    sonda.teclado = QInputDevice::primaryKeyboard();
    pthread_getcpuclockid(pthread_self(), &sonda.relogioJanela);
    janela.texto()->installEventFilter(&sonda);
    double maxAtraso = 0;
    double ultimoTique = 0;
    QTimer relogio;
    relogio.setTimerType(Qt::PreciseTimer);
    relogio.setInterval(20);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        const double t = agoraSeg();
        if (ultimoTique > 0)
            maxAtraso = std::max(maxAtraso, (t - ultimoTique) * 1000.0 - 20.0);
        ultimoTique = t;
    });

    QElapsedTimer pronto;
    QEventLoop loop;
    // The end check is the benchmark's own work, not the program's: a paced case, whose end comes
    // seconds away, checks once a second, so that its wake-ups do not weigh on the CPU figure.
    QTimer verifica;
    verifica.setInterval(bytesPorSeg > 0 ? 1000 : 100);
    qint64 mostrados = 0;
    QObject::connect(&verifica, &QTimer::timeout, [&] {
        const LinhasTerminal &linhas = janela.texto()->linhas();
        mostrados = linhas.caracteres();
        const bool fim = cauda
                             ? linhas.texto(linhas.ultima()) == ultima && linhas.texto(linhas.ultima() - 1) == penultima
                             : mostrados >= tamanhoEsperado;
        if (fim || pronto.elapsed() > qint64(limiteSeg * 1000))
            loop.quit();
    });

    // Settle, then go.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    Resultado r;
    ::malloc_trim(0); // the heap the setup freed goes back, as in a program at rest
    r.memoriaAntes = memoriaMb("VmRSS:");
    zeraPicoMemoria();
    const double cpu0 = cpuSeg();
    const double t0 = agoraSeg();
    pronto.start();
    if (sondas) {
        sonda.inicia();
        relogio.start();
    }
    verifica.start();
    if (::write(canal[1], "g", 1) != 1)
        std::exit(1);
    loop.exec();
    r.segundos = agoraSeg() - t0;
    r.cpu = cpuSeg() - cpu0;
    sonda.para();
    relogio.stop();
    verifica.stop();

    r.memoriaPico = memoriaMb("VmHWM:");
    if (!g_imagem.isEmpty()) {
        QApplication::processEvents();
        janela.grab().save(g_imagem);
    }
    const QString mostrado = janela.texto()->toPlainText();
    TextoTerminal conversor;
    const QString esperado = conversor.converte(gera(), 0);
    r.esperados = esperado.size();
    r.linhas = janela.texto()->linhas().quantas();
    if (cauda) {
        // The stream's characters at the end, behind what is left of the earlier lines.
        qsizetype iguais = 0;
        while (iguais < esperado.size() && iguais < mostrado.size() &&
               mostrado.at(mostrado.size() - 1 - iguais) == esperado.at(esperado.size() - 1 - iguais))
            ++iguais;
        r.mostrados = iguais;
        // All of it behind the earlier lines, or the end of a stream larger than the bound.
        r.completo = iguais == mostrado.size() ||
                     (cheio && iguais == esperado.size() && r.linhas == TextoTerminal::kLinhasMaximas);
    } else {
        r.mostrados = mostrado.size();
        r.completo = mostrado == esperado;
    }
    r.maxAtrasoTimerMs = maxAtraso;
    r.amostras = int(sonda.respostas.size());
    if (!sonda.respostas.empty()) {
        r.maxRespostaMs = *std::max_element(sonda.respostas.begin(), sonda.respostas.end());
        std::vector<double> ordenadas = sonda.respostas;
        std::sort(ordenadas.begin(), ordenadas.end());
        r.medRespostaMs = ordenadas[ordenadas.size() / 2];
        r.p99RespostaMs = ordenadas[std::min(ordenadas.size() - 1, ordenadas.size() * 99 / 100)];
        r.maxCpuRespostaMs = *std::max_element(sonda.cpuRespostas.begin(), sonda.cpuRespostas.end());
    }

    ::close(canal[1]);
    linha.close();
    ::waitpid(filho, nullptr, 0);
    return r;
}

Opcoes leOpcoes(const QStringList &args)
{
    Opcoes o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const int v = i + 1 < args.size() ? args[i + 1].toInt() : 0;
        if (a == QLatin1String("--stream-seconds"))
            o.segundos = v, ++i;
        else if (a == QLatin1String("--full-seconds"))
            o.segundosCheio = v, ++i;
        else if (a == QLatin1String("--skip-full"))
            o.cheio = false;
        else if (a == QLatin1String("--baud"))
            o.baud = v, ++i;
        else if (a == QLatin1String("--chunk-ms"))
            o.passoMs = std::max(1, v), ++i;
        else if (a == QLatin1String("--burst-mb"))
            o.megas = v, ++i;
        else if (a == QLatin1String("--skip-stream"))
            o.fluxo = false;
        else if (a == QLatin1String("--no-terminal"))
            g_semTerminal = true;
        else if (a == QLatin1String("--hidden"))
            g_oculta = true;
        else if (a == QLatin1String("--stream-probes"))
            o.sondasFluxo = true;
        else if (a == QLatin1String("--skip-burst"))
            o.rajada = false;
        else if (a == QLatin1String("--flood-seconds"))
            o.segundosEnxurrada = v, ++i;
        else if (a == QLatin1String("--flood-kb"))
            o.kbEnxurrada = std::max(1, v), ++i;
        else if (a == QLatin1String("--skip-flood"))
            o.enxurrada = false;
        else if (a == QLatin1String("--screenshot") && i + 1 < args.size())
            g_imagem = args[++i];
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    const Opcoes o = leOpcoes(app.arguments());
    if (const qsizetype i = app.arguments().indexOf(QStringLiteral("--programa")); i > 0 && i + 1 < argc)
        return medeProgramaTerminal(app.arguments()[i + 1], QStringLiteral(QLM_ESTACAO_DEMO), o.baud, o.segundos);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    int falhas = 0;

    const double bps = o.baud / 10.0;
    const auto memoria = [](const Resultado &r) {
        std::printf("  memory %.1f MB before, peak %.1f MB; %d lines held\n", r.memoriaAntes, r.memoriaPico, r.linhas);
        if (r.amostras > 0)
            std::printf("  input: 99%% answered within %.2f ms; the window thread ran at most %.2f ms while a key "
                        "waited (the rest of a longer wait is the machine's other load)\n",
                        r.p99RespostaMs, r.maxCpuRespostaMs);
    };
    // Into an empty terminal, and into one that already holds its most lines: a terminal left
    // open for a shift must cost the same then.
    for (const bool cheio : {false, true}) {
        const int segundos = cheio ? o.segundosCheio : o.segundos;
        if (!(cheio ? o.cheio : o.fluxo) || segundos <= 0)
            continue;
        const qint64 tamanho = qint64(bps * segundos);
        const Resultado r = corre([&] { return dados(tamanho); }, bps, o.passoMs, segundos + 3.0, o.sondasFluxo, cheio);
        const double share = 100.0 * r.cpu / r.segundos;
        std::printf("%s: %d baud, %d ms steps, %lld bytes in %.1f s; CPU %.2f s = %.2f%% of one core "
                    "(target <= 1%%); terminal shows %lld of %lld characters: %s; input answered in median "
                    "%.2f ms, max %.2f ms over %d probes; 20 ms timer at most %.2f ms late\n",
                    cheio ? "stream into a full terminal" : "stream", o.baud, o.passoMs,
                    static_cast<long long>(tamanho), r.segundos, r.cpu, share, static_cast<long long>(r.mostrados),
                    static_cast<long long>(r.esperados), r.completo ? "complete" : "INCOMPLETE", r.medRespostaMs,
                    r.maxRespostaMs, r.amostras, r.maxAtrasoTimerMs);
        memoria(r);
        falhas += (share > 1.0) + !r.completo;
    }
    if (o.rajada) {
        const qint64 tamanho = qint64(o.megas) * 1024 * 1024;
        const Resultado r = corre([&] { return dados(tamanho); }, 0, 0, 600.0, true);
        const double porMb = r.cpu / (double(tamanho) / 1048576.0);
        std::printf("burst: %lld bytes shown in %.2f s (%.2f MB/s), CPU %.2f s = %.3f s/MB (target <= 0.045); "
                    "terminal shows %lld of %lld characters: %s; input answered in median %.2f ms, max %.2f ms "
                    "over %d probes (target < 50 ms); 20 ms timer at most %.2f ms late\n",
                    static_cast<long long>(tamanho), r.segundos, double(tamanho) / r.segundos / 1048576.0, r.cpu, porMb,
                    static_cast<long long>(r.mostrados), static_cast<long long>(r.esperados),
                    r.completo ? "complete" : "INCOMPLETE", r.medRespostaMs, r.maxRespostaMs, r.amostras,
                    r.maxAtrasoTimerMs);
        memoria(r);
        falhas += (r.maxRespostaMs >= 50.0) + !r.completo;
    }
    if (o.enxurrada && o.segundosEnxurrada > 0) {
        const double taxa = o.kbEnxurrada * 1024.0;
        const qint64 tamanho = qint64(taxa * o.segundosEnxurrada);
        const Resultado r =
            corre([&] { return ruido(tamanho); }, taxa, o.passoMs, o.segundosEnxurrada + 10.0, true, false, true);
        std::printf("flood: random bytes at %d KiB/s for %d s, %lld bytes in %.1f s; CPU %.2f s = %.1f%% of one "
                    "core; terminal shows the last %lld characters of %lld: %s; input answered in median %.2f ms, "
                    "max %.2f ms over %d probes (target < 50 ms)\n",
                    o.kbEnxurrada, o.segundosEnxurrada, static_cast<long long>(tamanho), r.segundos, r.cpu,
                    100.0 * r.cpu / r.segundos, static_cast<long long>(r.mostrados),
                    static_cast<long long>(r.esperados), r.completo ? "end of the stream, exact" : "WRONG",
                    r.medRespostaMs, r.maxRespostaMs, r.amostras);
        memoria(r);
        falhas += (r.maxRespostaMs >= 50.0) + (r.memoriaPico >= 60.0) + !r.completo;
    }
    return falhas == 0 ? 0 : 1;
}
