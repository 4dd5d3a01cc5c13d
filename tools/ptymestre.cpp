/*
 * Drives the master side of a PtyCru for the simulators. Incoming bytes are read when a
 * QSocketNotifier fires and re-emitted through recebido; outgoing bytes queue in m_fila and
 * descarrega writes them, either as fast as the slave takes them or paced to a bit rate by
 * m_ritmo. cria must succeed before envia, as descarrega uses the write notifier cria makes. Links
 * to the slave are kept in fixed global storage so the exit hook and the signal handler can unlink
 * them.
 */
#include "ptymestre.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTime>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Paths of links to remove at exit. Fixed storage so the signal handler needs no allocation.
constexpr int kMaxLinks = 4;
char g_links[kMaxLinks][1024];
int g_numLinks = 0;

void removeLinks()
{
    for (int i = 0; i < g_numLinks; ++i)
        ::unlink(g_links[i]);
}

void aoSinal(int)
{
    // _exit ends the process at once, without atexit handlers, so removeLinks runs only here.
    removeLinks();
    ::_exit(0);
}

// "AT\r" reads as "AT<CR>"; byte 0xFF reads as "<ff>".
QString legivel(const QByteArray &bytes)
{
    static const char *const nomes[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                          "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                          "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    QString s;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32)
            s += QLatin1Char('<') + QLatin1String(nomes[u]) + QLatin1Char('>');
        else if (u >= 127)
            s += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0'));
        else
            s += QLatin1Char(c);
    }
    return s;
}

} // namespace

void instalaLimpezaLinks()
{
    // atexit covers a normal return from main; the handlers cover the three termination signals.
    std::atexit(removeLinks);
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
    std::signal(SIGHUP, aoSinal);
}

PtyMestre::PtyMestre(QObject *parent) : QObject(parent)
{
    m_relogio.start();
    m_ritmo.setTimerType(Qt::PreciseTimer);
    connect(&m_ritmo, &QTimer::timeout, this, &PtyMestre::descarrega);
}

PtyMestre::~PtyMestre() = default;

bool PtyMestre::cria(QString *erro)
{
    if (!m_pty.abre(PtyCru::Mestre::NaoBloqueante, erro))
        return false;

    // Both notifiers watch the same master descriptor; the write one stays off until a write has
    // to wait.
    m_leitura = new QSocketNotifier(m_pty.mestre(), QSocketNotifier::Read, this);
    connect(m_leitura, &QSocketNotifier::activated, this, &PtyMestre::aoLer);
    m_escrita = new QSocketNotifier(m_pty.mestre(), QSocketNotifier::Write, this);
    m_escrita->setEnabled(false);
    connect(m_escrita, &QSocketNotifier::activated, this, &PtyMestre::descarrega);
    return true;
}

bool PtyMestre::criaLink(const QString &caminho, QString *erro)
{
    const QByteArray nativo = QFile::encodeName(caminho);
    // The limit leaves room for the terminating NUL, which memcpy copies with the path.
    if (g_numLinks >= kMaxLinks || nativo.size() >= 1024) {
        *erro = QStringLiteral("caminho longo demais");
        return false;
    }
    ::unlink(nativo.constData()); // a stale link from an earlier run
    if (::symlink(QFile::encodeName(m_pty.caminhoEscravo()).constData(), nativo.constData()) != 0) {
        *erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    std::memcpy(g_links[g_numLinks], nativo.constData(), static_cast<size_t>(nativo.size()) + 1);
    ++g_numLinks;
    return true;
}

void PtyMestre::anota(const QString &texto)
{
    if (!m_verbose)
        return;
    std::fprintf(stderr, "%s +%.3f  %s\n", qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                 double(m_relogio.elapsed()) / 1000.0, qPrintable(texto));
    std::fflush(stderr);
}

void PtyMestre::registra(const char *sentido, const QByteArray &bytes)
{
    if (m_verbose)
        anota(QLatin1String(sentido) + QLatin1Char(' ') + legivel(bytes));
}

void PtyMestre::aoLer()
{
    char bloco[4096];
    // One read of at most 4096 bytes per activation; more pending input fires the notifier again.
    const ssize_t n = ::read(m_pty.mestre(), bloco, sizeof bloco);
    if (n <= 0) {
        if (n < 0 && errno == EAGAIN)
            return;
        // Cannot happen while we hold the slave open; stop listening instead of spinning.
        m_leitura->setEnabled(false);
        return;
    }
    const QByteArray bytes(bloco, n);
    registra("<-", bytes);
    Q_EMIT recebido(bytes);
}

void PtyMestre::envia(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // A burst starts only when the queue is empty, so pacing is counted from the first byte of an
    // unbroken stream.
    if (m_fila.isEmpty()) {
        m_rajada.start();
        m_enviadosRajada = 0;
    }
    m_fila.append(bytes);
    descarrega();
}

void PtyMestre::descarrega()
{
    m_escrita->setEnabled(false);
    if (m_fila.isEmpty()) {
        m_ritmo.stop();
        return;
    }
    qsizetype quantos = m_fila.size();
    if (m_baud > 0) {
        // 10 bits a character: start, 8 data, stop.
        const qint64 devidos = m_rajada.nsecsElapsed() * m_baud / 10 / 1000000000 + 1;
        quantos = qMin<qsizetype>(quantos, qMax<qint64>(0, devidos - m_enviadosRajada));
    }
    if (quantos > 0) {
        // A non-blocking write may take only part of the queue; the rest stays for the next call.
        const ssize_t n = ::write(m_pty.mestre(), m_fila.constData(), static_cast<size_t>(quantos));
        if (n > 0) {
            registra("->", m_fila.left(n));
            m_fila.remove(0, n);
            m_enviadosRajada += n;
        } else if (n < 0 && errno != EAGAIN) {
            // On an error other than EAGAIN the queue is dropped.
            m_fila.clear();
            return;
        } else {
            m_escrita->setEnabled(true); // the slave's input queue is full: wait until it drains
            return;
        }
    }
    if (m_fila.isEmpty()) {
        m_ritmo.stop();
    } else if (m_baud > 0) {
        // One character every 10000/baud ms; ticks of at least 1 ms send what fell due.
        m_ritmo.start(qMax(1, 10000 / m_baud));
    } else {
        // Unpaced output waits for the master to be writable instead of looping.
        m_escrita->setEnabled(true);
    }
}
