#pragma once
// Another process as the benchmarks that start the program watch it, from /proc: its CPU time and
// its resident memory.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

// utime + stime, in seconds; -1 when the process is gone.
inline double cpuProcesso(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray linha = f.readAll();
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the line; the list starts at field 3.
    return double(campos.value(11).toLongLong() + campos.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// VmRSS in kB; -1 when the process is gone.
inline long rssProcessoKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n')) {
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
