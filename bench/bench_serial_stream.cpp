// Streams through a pseudo-terminal into the receive path. A writer thread plays the far end;
// the sink counts and checksums every byte the receive path hands on (the terminal copy), and
// the CPU of the receiving thread is measured on its own.
// The paced stream is written in bursts of 8 characters, as a 16550 UART with its receive FIFO
// trigger at 8 hands them on; a second run paces character by character, the worst case (a pty
// offers every single character on its own, which no real port does at this speed; the line's
// pause after a small read keeps that from waking the program for each).
//   bench_serial_stream [megabytes=10] [paced-seconds=60] [worst-case-seconds=20]

#include "bench/benchpty.h"
#include "serial/clock.h"
#include "serial/qserialline.h"
#include "serial/seriallink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

quint64 fnv(quint64 h, const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

constexpr quint64 kFnvStart = 1469598103934665603ULL;

// Deterministic bytes covering every value, \377 included (the parity-mark path).
QByteArray pattern(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 24);
    }
    return data;
}

struct Sink
{
    qint64 count = 0;
    quint64 hash = kFnvStart;
};

struct Result
{
    qint64 count;
    bool hashOk;
    double wallS;
    double cpuS;
};

// bytesPerSecond 0: as fast as it goes; otherwise bursts of `burst` bytes at that mean rate.
Result run(const QByteArray &data, double bytesPerSecond, int burst = 1)
{
    BenchPty pty;
    QSerialLine line;
    SystemClock clock;
    SerialLink link(line, clock);
    line.setMapaPortas({{1, pty.caminhoEscravo()}});
    line.setSettings(QStringLiteral("19200,N,8,1"));
    if (line.open() != 0)
        return {0, false, 0, 0};

    Sink sink;
    QEventLoop loop;
    // The report of each read is the sink: exactly what each read brought.
    QObject::connect(&link, &SerialLink::recebido, [&](const QByteArray &bytes) {
        sink.count += bytes.size();
        sink.hash = fnv(sink.hash, bytes.constData(), bytes.size());
        if (sink.count >= data.size())
            loop.quit();
    });

    const int fd = pty.mestre();
    std::thread writer([&data, fd, bytesPerSecond, burst] {
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const long stepNs = bytesPerSecond > 0 ? long(1e9 * burst / bytesPerSecond) : 0;
        qsizetype done = 0;
        while (done < data.size()) {
            const qsizetype chunk = qMin<qsizetype>(stepNs > 0 ? burst : 4096, data.size() - done);
            const ssize_t n = ::write(fd, data.constData() + done, size_t(chunk));
            if (n <= 0)
                return;
            done += n;
            if (stepNs > 0) {
                next.tv_nsec += stepNs;
                while (next.tv_nsec >= 1000000000L) {
                    next.tv_nsec -= 1000000000L;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
        }
    });

    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(bytesPerSecond > 0 ? int(data.size() / bytesPerSecond * 1000) + 10000 : 120000);

    QElapsedTimer wall;
    wall.start();
    const double cpu0 = threadCpuSeconds();
    loop.exec();
    const double cpu = threadCpuSeconds() - cpu0;
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    writer.join();
    return {sink.count, sink.hash == fnv(kFnvStart, data.constData(), data.size()), wallS, cpu};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double megabytes = argc > 1 ? atof(argv[1]) : 10.0;
    const double pacedSeconds = argc > 2 ? atof(argv[2]) : 60.0;

    const QByteArray bulk = pattern(qsizetype(megabytes * 1024 * 1024));
    const Result a = run(bulk, 0);
    const double mb = double(bulk.size()) / (1024.0 * 1024.0);
    std::printf("bulk: %lld of %lld bytes, checksum %s, %.2f s wall, %.3f CPU s, %.4f CPU s/MB, %.1f MB/s\n",
                static_cast<long long>(a.count), static_cast<long long>(bulk.size()), a.hashOk ? "ok" : "MISMATCH",
                a.wallS, a.cpuS, a.cpuS / mb, mb / a.wallS);

    const double worstSeconds = argc > 3 ? atof(argv[3]) : 20.0;
    const double rate = 19200.0 / 10.0; // 10 bits a character
    bool ok = a.hashOk;
    for (const auto &[burst, seconds] : {std::pair{8, pacedSeconds}, std::pair{1, worstSeconds}}) {
        if (seconds <= 0)
            continue;
        const QByteArray paced = pattern(qsizetype(rate * seconds));
        const Result b = run(paced, rate, burst);
        std::printf("19200 baud paced, %d-character bursts: %lld of %lld bytes, checksum %s, %.1f s wall, %.3f CPU s, "
                    "%.3f%% of one core%s\n",
                    burst, static_cast<long long>(b.count), static_cast<long long>(paced.size()),
                    b.hashOk ? "ok" : "MISMATCH", b.wallS, b.cpuS, b.cpuS / b.wallS * 100.0,
                    burst == 8 ? " (limit 2%)" : " (worst case, limit 2%)");
        ok = ok && b.hashOk && b.cpuS / b.wallS <= 0.02;
    }
    return ok ? 0 : 1;
}
