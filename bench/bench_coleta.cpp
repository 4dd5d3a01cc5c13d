// The collector as a process. Idle: qlm-coleta with a daily round armed for later, its CPU (share
// of one core) and resident memory sampled from /proc over the run. Round: qlm-coleta --agora on
// 20 simulated stations through the simulated modem on a pseudo-terminal, the round's wall time
// (its report rows) beside the sum of its exchanges' own durations (its journal).
//   bench_coleta [--curto] [segundos ociosos] [estações]   (defaults: 600 s, 20; --curto: 30 s)

#include "arquivoestacao.h"
#include "processo.h"
#include "toolprocess.h"

#include "app/preferencias.h"
#include "ronda/configronda.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {
// Writes the round settings into the preferences INI that the collector reads from the folder it
// gets with --pasta; QSettings writes them out when preferencias goes out of scope.
void grava(const QString &pasta, const ConfigRonda &config)
{
    QSettings preferencias(caminhoPreferencias(pasta), QSettings::IniFormat);
    gravaConfigRonda(preferencias, config);
}

// Starts qlm-coleta on a folder whose round is armed but not due, then measures its CPU share and
// its largest resident memory over the given number of seconds.
int ocioso(int segundos)
{
    QTemporaryDir dir;
    ConfigRonda config;
    config.arquivos = {dir.filePath(QStringLiteral("e1.dat"))};
    // Armed, but not due during the run.
    config.agenda = Agenda{Agenda::Quando::Diaria, QTime::currentTime().addSecs(-3600), 6, false};
    grava(dir.path(), config);
    QProcess p;
    p.start(QStringLiteral(QLM_COLETA), {QStringLiteral("--pasta"), dir.path()});
    // The collector's first output counts as its start; with no output within 30 s the bench stops
    // and returns 1.
    if (!p.waitForStarted() || !p.waitForReadyRead(30000)) {
        std::fprintf(stderr, "qlm-coleta não começou\n");
        return 1;
    }
    QThread::sleep(2); // past its start
    const qint64 pid = p.processId();
    // CPU before the idle span, taken after the two-second pause, so start-up work is not counted;
    // cpuProcesso's result is printed as seconds, so 0.6 s over 600 s prints 0.1000 % of a core.
    const double cpu0 = cpuProcesso(pid);
    long rssMax = 0;
    QElapsedTimer t;
    t.start();
    // RSS is sampled once a second and only the largest sample is kept.
    while (t.elapsed() < qint64(segundos) * 1000) {
        QThread::msleep(1000);
        rssMax = qMax(rssMax, rssProcessoKb(pid));
    }
    const double usado = cpuProcesso(pid) - cpu0;
    const double parede = double(t.elapsed()) / 1000.0;
    std::printf("idle collector, %.0f s: CPU %.3f s = %.4f %% of a core; RSS max %.1f MB\n", parede, usado,
                100.0 * usado / parede, double(rssMax) / 1024.0);
    // The collector is asked to end and given up to 30 s; its exit status is not checked.
    p.terminate();
    p.waitForFinished(30000);
    return 0;
}

// Builds n station files and, for each one, a --numero argument so the simulated modem answers
// that phone number as letter B with that ident and those variables.
int ronda(int n)
{
    QTemporaryDir dir;
    QStringList argumentos = {QStringLiteral("--atraso"), QStringLiteral("0")};
    ConfigRonda config;
    const QStringList itens = {QStringLiteral(R"("Temperatura",1,2, 1,"C")"),
                               QStringLiteral(R"("Pressão",2,1, 1,"bar")")};
    for (int i = 0; i < n; ++i) {
        // For i = 0 the phone is "5510000" and the ident "0001"; for i = 11 they are "5510011" and
        // "0012".
        const QString fone = QStringLiteral("55%1").arg(10000 + i);
        const QString ident = QStringLiteral("%1").arg(i + 1, 4, 10, QChar(u'0'));
        argumentos << QStringLiteral("--numero")
                   << QStringLiteral("%1=;letra=B;ident=%2;variaveis=7,21.5,9").arg(fone, ident);
        config.arquivos << escreveArquivo(dir.path(), QStringLiteral("e%1.dat").arg(i + 1),
                                          arquivoEstacao(QStringLiteral("02010111"),
                                                         QStringLiteral(R"( 0,"%1","%2", 1,"ATDT")").arg(ident, fone),
                                                         itens));
    }
    // Each station is tried only once.
    config.tentativas = 1;
    grava(dir.path(), config);
    ToolProcess modem;
    if (!modem.start(QStringLiteral("qlm-modem"), argumentos)) {
        std::fprintf(stderr, "qlm-modem: %s\n", qPrintable(modem.errorString()));
        return 1;
    }
    // Points COM1 at the simulated modem's pseudo-terminal, so the collector dials through it.
    QFile ini(dir.filePath(QStringLiteral("QLM.INI")));
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("\x04#9#\r\nCOM1=" + modem.path().toLocal8Bit() + "\r\n\x05\r\n") < 0)
        return 1;
    ini.close();
    QProcess p;
    p.start(QStringLiteral(QLM_COLETA), {QStringLiteral("--agora"), QStringLiteral("--pasta"), dir.path()});
    // Allows two minutes per station (20 stations: 2,400,000 ms); a timeout or a nonzero exit code
    // fails the bench and prints the collector's stderr.
    if (!p.waitForFinished(n * 120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "qlm-coleta --agora: %d\n%s", p.exitCode(), p.readAllStandardError().constData());
        return 1;
    }
    // The wall time is the last round end minus the first round start; the exchanges' time is the
    // sum of their journalled durations.
    qint64 paredeMs = 0, trocasMs = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dir.filePath(QStringLiteral("QLM-leituras.db")));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT max(fim) - min(inicio) FROM ronda")) && q.next())
                paredeMs = q.value(0).toLongLong();
            if (q.exec(QStringLiteral("SELECT sum(duracao) FROM troca")) && q.next())
                trocasMs = q.value(0).toLongLong();
        }
    }
    // Called after the block closes, once db and q are destroyed, so Qt does not report the
    // connection as still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    std::printf("collector round of %d stations: wall %lld ms, exchanges' own %lld ms, beyond them %lld ms "
                "(%.2f %%, %.0f ms a station: port configuration and the round's bookkeeping)\n",
                n, static_cast<long long>(paredeMs), static_cast<long long>(trocasMs),
                static_cast<long long>(paredeMs - trocasMs), 100.0 * double(paredeMs - trocasMs) / double(trocasMs),
                double(paredeMs - trocasMs) / n);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --curto is taken from anywhere on the line; the remaining arguments are idle seconds and
    // then stations, so "--curto" alone gives 30 s and 20 stations.
    const bool curto = args.removeAll(QStringLiteral("--curto")) > 0;
    const int segundos = args.value(0, QString::number(curto ? 30 : 600)).toInt();
    const int estacoes = args.value(1, QStringLiteral("20")).toInt();
    // The round runs only when the idle measure succeeded.
    if (ocioso(segundos) != 0)
        return 1;
    return ronda(estacoes);
}
