// The one raw pseudo-terminal opener: bytes cross it unchanged both ways, the master blocks or not
// as asked, closing closes both ends, and a failing step is named with the system's reason and
// leaves nothing open.

#include "ptycru.h"

#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The lowest descriptor number the next open would get.
int proximoDescritor()
{
    const int fd = ::open("/dev/null", O_RDONLY);
    if (fd >= 0)
        ::close(fd);
    return fd;
}

// Reads what arrives on fd within 2 s, until `quantos` bytes came.
QByteArray le(int fd, int quantos)
{
    QByteArray lido;
    while (lido.size() < quantos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            break;
        char bloco[256];
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n <= 0)
            break;
        lido.append(bloco, n);
    }
    return lido;
}

bool fechado(int fd)
{
    return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

} // namespace

class TstPtyCru : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void abreCru_data();
    void abreCru();
    void falhaNomeiaOPasso_data();
    void falhaNomeiaOPasso();
};

void TstPtyCru::abreCru_data()
{
    QTest::addColumn<bool>("naoBloqueante");
    QTest::newRow("blocking master") << false;
    QTest::newRow("non-blocking master") << true;
}

void TstPtyCru::abreCru()
{
    QFETCH(bool, naoBloqueante);
    PtyCru pty;
    QString erro;
    QVERIFY2(pty.abre(naoBloqueante ? PtyCru::Mestre::NaoBloqueante : PtyCru::Mestre::Bloqueante, &erro),
             qPrintable(erro));
    QVERIFY(pty.aberto());
    QVERIFY(QFileInfo::exists(pty.caminhoEscravo()));
    QCOMPARE(bool(::fcntl(pty.mestre(), F_GETFL) & O_NONBLOCK), naoBloqueante);

    // Raw both ways: no CR/LF translation, no echo, control characters pass as data.
    const QByteArray ida("a\rb\n\x04\x03\x7f\xff", 8);
    QCOMPARE(::write(pty.mestre(), ida.constData(), size_t(ida.size())), ssize_t(ida.size()));
    QCOMPARE(le(pty.escravo(), int(ida.size())), ida);
    const QByteArray volta("x\ny\r", 4);
    QCOMPARE(::write(pty.escravo(), volta.constData(), size_t(volta.size())), ssize_t(volta.size()));
    QCOMPARE(le(pty.mestre(), int(volta.size())), volta);

    const int mestre = pty.mestre();
    const int escravo = pty.escravo();
    const QString caminho = pty.caminhoEscravo();
    pty.fecha();
    QVERIFY(!pty.aberto());
    QVERIFY(fechado(mestre));
    QVERIFY(fechado(escravo));
    QCOMPARE(pty.caminhoEscravo(), caminho);
}

// With the descriptors limited, the master (room for none) or the slave (room for one) cannot be
// opened.
void TstPtyCru::falhaNomeiaOPasso_data()
{
    QTest::addColumn<int>("folga");
    QTest::addColumn<QString>("passo");
    QTest::newRow("no master") << 0 << QStringLiteral("posix_openpt: ");
    QTest::newRow("no slave") << 1 << QStringLiteral("open: ");
}

void TstPtyCru::falhaNomeiaOPasso()
{
    QFETCH(int, folga);
    QFETCH(QString, passo);
    rlimit antes{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &antes), 0);
    const int livre = proximoDescritor();
    QVERIFY(livre >= 0);

    rlimit limite = antes;
    limite.rlim_cur = rlim_t(livre + folga);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limite), 0);
    PtyCru pty;
    QString erro;
    const bool abriu = pty.abre(PtyCru::Mestre::NaoBloqueante, &erro);
    ::setrlimit(RLIMIT_NOFILE, &antes);

    QVERIFY(!abriu);
    QVERIFY(!pty.aberto());
    QVERIFY2(erro.startsWith(passo), qPrintable(erro));
    QVERIFY(erro.size() > passo.size()); // the system's reason follows
    QCOMPARE(proximoDescritor(), livre); // nothing stayed open
}

QTEST_GUILESS_MAIN(TstPtyCru)
#include "tst_ptycru.moc"
