#pragma once
// A raw pseudo-terminal for the benchmarks: the program under test opens `path` as its port,
// the benchmark plays the far end on `master`. The slave stays open so the master never sees a
// hang-up while the program closes and reopens its port.

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

struct BenchPty
{
    int master = -1;
    int slave = -1;
    QString path;

    BenchPty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        path = QString::fromLocal8Bit(ptsname(master));
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    ~BenchPty()
    {
        ::close(slave); // slave before master
        ::close(master);
    }
    BenchPty(const BenchPty &) = delete;
    BenchPty &operator=(const BenchPty &) = delete;
};
