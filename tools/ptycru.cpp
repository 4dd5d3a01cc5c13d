/*
 * Opens a pseudo-terminal pair with the POSIX calls in their needed order (posix_openpt, grantpt,
 * unlockpt, ptsname, then open of the slave), makes the slave raw and, if asked, the master
 * non-blocking. Each step runs only when the ones before it succeeded; the first failure's step
 * name and errno text become the error, and fecha releases whatever had been opened.
 */
#include "ptycru.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString falha(const char *passo)
{
    return QLatin1String(passo) + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool PtyCru::abre(Mestre modo, QString *erro)
{
    // A second abre first closes the pair already held.
    fecha();
    m_caminho.clear();
    QString motivo;
    // O_NOCTTY here and on the slave keeps the pty from becoming this process's controlling
    // terminal.
    m_mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_mestre < 0)
        motivo = falha("posix_openpt");
    else if (::grantpt(m_mestre) != 0)
        motivo = falha("grantpt");
    else if (::unlockpt(m_mestre) != 0)
        motivo = falha("unlockpt");
    if (motivo.isEmpty()) {
        const char *nome = ::ptsname(m_mestre);
        if (!nome) {
            motivo = falha("ptsname");
        } else {
            m_caminho = QString::fromLocal8Bit(nome);
            m_escravo = ::open(nome, O_RDWR | O_NOCTTY);
            if (m_escravo < 0)
                motivo = falha("open");
        }
    }
    if (motivo.isEmpty()) {
        // Raw until the program opens it: no echo of the far end's output, no line editing.
        termios tio{};
        if (::tcgetattr(m_escravo, &tio) != 0)
            motivo = falha("tcgetattr");
        else {
            ::cfmakeraw(&tio);
            if (::tcsetattr(m_escravo, TCSANOW, &tio) != 0)
                motivo = falha("tcsetattr");
        }
    }
    // Only the master becomes non-blocking; the slave keeps the blocking mode it was opened with.
    if (motivo.isEmpty() && modo == Mestre::NaoBloqueante) {
        const int flags = ::fcntl(m_mestre, F_GETFL);
        if (flags < 0 || ::fcntl(m_mestre, F_SETFL, flags | O_NONBLOCK) != 0)
            motivo = falha("fcntl");
    }
    if (motivo.isEmpty())
        return true;
    fecha();
    if (erro)
        *erro = motivo;
    return false;
}

void PtyCru::fecha()
{
    if (m_escravo >= 0)
        ::close(m_escravo);
    if (m_mestre >= 0)
        ::close(m_mestre);
    // Resetting to -1 lets fecha run again, as the destructor does after a failed abre.
    m_escravo = -1;
    m_mestre = -1;
}
