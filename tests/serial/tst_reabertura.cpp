// A lost port comes back by itself: the simulated station's pseudo-terminal is closed (the
// adapter pulled) and made again at the same link path (plugged back in).

#include "protocol/exchange.h"
#include "ptylink.h"
#include "serial/reabertura.h"
#include "store/errors.h"
#include "toolprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks ReaberturaPorta, which watches a SerialLink and reopens its line when the device returns.
// The qlm-estacao tool process plays station D, ident 0042, with variables 10,20,30, behind a
// pseudo-terminal reached through a link path. Resetting the process takes the device away, and
// starting a new one makes it again at the same path. PtyLink holds the line and the link. Each
// test hands ReaberturaPorta a function naming the device the line's current port maps to, then
// proves the reopened line works with a Variaveis exchange.
const QStringList kEstacao{
    QStringLiteral("--letra"),     QStringLiteral("D"),        QStringLiteral("--ident"),  QStringLiteral("0042"),
    QStringLiteral("--variaveis"), QStringLiteral("10,20,30"), QStringLiteral("--atraso"), QStringLiteral("0")};

// Runs one Variaveis exchange with the station and returns its reply text; with the variables
// above it is V/10/20/30/ followed by CR LF.
QString leVariaveis(SerialLink &link)
{
    return ComunicaEstacao(link, TipoTroca::Variaveis, QStringLiteral("D"), QStringLiteral("0042"),
                           QStringLiteral("3,3,3,3"))
        .texto;
}

} // namespace

class TstReabertura : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The link path is COM1 inside the object's temporary directory, which every test of the
    // object shares.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_link = QDir(m_dir.path()).filePath(QStringLiteral("COM1"));
    }

    // The loss must be reported once, with the link path, the line must close and the wait must
    // begin. 1.2 s of absence must bring neither a reopen nor a second report. A new station at
    // the same path must be reopened within 2 s, keeping its settings, and a further loss is
    // reported again.
    void adaptadorVoltaEPortaReabre()
    {
        auto estacao = std::make_unique<ToolProcess>();
        QVERIFY2(estacao->start(QStringLiteral("qlm-estacao"), kEstacao + QStringList{"--link", m_link}),
                 qPrintable(estacao->errorString()));
        PtyLink porta;
        QVERIFY(porta.open(m_link));
        ReaberturaPorta reabertura(porta.link, [&] { return porta.line.dispositivo(porta.line.portNumber()); });
        QSignalSpy aguardando(&reabertura, &ReaberturaPorta::aguardandoDispositivo);
        QSignalSpy reaberta(&reabertura, &ReaberturaPorta::portaReaberta);
        QCOMPARE(leVariaveis(porta.link), QStringLiteral("V/10/20/30/\r\n"));

        estacao.reset(); // pulled out: the pty goes, and its link with it
        QVERIFY(aguardando.wait(2000));
        QCOMPARE(aguardando.takeFirst().at(0).toString(), m_link);
        QVERIFY(reabertura.aguardando());
        QVERIFY(!porta.line.isOpen());
        // Still gone a while later: nothing reopened, and the loss was said only once.
        QVERIFY(!reaberta.wait(1200));
        // takeFirst above emptied the spy, so zero here means no second report was made.
        QCOMPARE(aguardando.size(), 0);

        estacao = std::make_unique<ToolProcess>();
        QVERIFY2(estacao->start(QStringLiteral("qlm-estacao"), kEstacao + QStringList{"--link", m_link}),
                 qPrintable(estacao->errorString()));
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(reaberta.wait(2000));
        QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(reaberta.takeFirst().at(0).toString(), m_link);
        QVERIFY(porta.line.isOpen());
        QVERIFY(!reabertura.aguardando());
        QCOMPARE(porta.line.settings(), QStringLiteral("9600,N,8,1"));
        QCOMPARE(leVariaveis(porta.link), QStringLiteral("V/10/20/30/\r\n"));

        // A second loss is said again.
        estacao.reset();
        QVERIFY(aguardando.wait(2000));
    }

    // While a ReservaLinha holds the link, the returned device must stay closed for three retry
    // intervals. Leaving the block releases the hold, and the next attempt then reopens the line.
    void nadaReabreEnquantoALinhaEstaOcupada()
    {
        auto estacao = std::make_unique<ToolProcess>();
        QVERIFY2(estacao->start(QStringLiteral("qlm-estacao"), kEstacao + QStringList{"--link", m_link}),
                 qPrintable(estacao->errorString()));
        PtyLink porta;
        QVERIFY(porta.open(m_link));
        ReaberturaPorta reabertura(porta.link, [&] { return porta.line.dispositivo(porta.line.portNumber()); });
        QSignalSpy aguardando(&reabertura, &ReaberturaPorta::aguardandoDispositivo);
        QSignalSpy reaberta(&reabertura, &ReaberturaPorta::portaReaberta);

        estacao.reset();
        QVERIFY(aguardando.wait(2000));
        {
            ReservaLinha exchange(porta.link); // an exchange that is still winding down
            QVERIFY(exchange.obtida());
            estacao = std::make_unique<ToolProcess>();
            QVERIFY2(estacao->start(QStringLiteral("qlm-estacao"), kEstacao + QStringList{"--link", m_link}),
                     qPrintable(estacao->errorString()));
            // Three intervals give the watcher several attempts, and it must decline every one.
            QVERIFY(!reaberta.wait(3 * ReaberturaPorta::kIntervalo));
            QVERIFY(!porta.line.isOpen());
        }
        QVERIFY(reaberta.wait(2000));
        QVERIFY(porta.line.isOpen());
        QCOMPARE(leVariaveis(porta.link), QStringLiteral("V/10/20/30/\r\n"));
    }

    void configuracaoDaPortaTerminaAEspera()
    {
        // The user points the port at another device meanwhile and configures it: the wait ends
        // there, and the old device coming back opens nothing.
        auto estacao = std::make_unique<ToolProcess>();
        QVERIFY2(estacao->start(QStringLiteral("qlm-estacao"), kEstacao + QStringList{"--link", m_link}),
                 qPrintable(estacao->errorString()));
        PtyLink porta;
        QVERIFY(porta.open(m_link));
        ReaberturaPorta reabertura(porta.link, [&] { return porta.line.dispositivo(porta.line.portNumber()); });
        QSignalSpy aguardando(&reabertura, &ReaberturaPorta::aguardandoDispositivo);
        QSignalSpy reaberta(&reabertura, &ReaberturaPorta::portaReaberta);
        estacao.reset();
        QVERIFY(aguardando.wait(2000));

        // This station has no --link, so it is reachable only by its own device path.
        ToolProcess outra;
        QVERIFY2(outra.start(QStringLiteral("qlm-estacao"), kEstacao), qPrintable(outra.errorString()));
        porta.line.setMapaPortas({{1, outra.path()}});
        QCOMPARE(porta.line.open(), qint16(0));
        // An open done by hand on the new device ends the wait, and it is reported with that
        // device's path.
        QVERIFY(reaberta.wait(2000));
        QCOMPARE(reaberta.takeFirst().at(0).toString(), outra.path());
        QVERIFY(!reabertura.aguardando());
        QCOMPARE(leVariaveis(porta.link), QStringLiteral("V/10/20/30/\r\n"));
    }

    // The first open failed, so no loss is reported; aguarda starts the wait directly, and the
    // station appearing later is then opened.
    void dispositivoAusenteNaPartida()
    {
        // The adapter was not plugged in when the program started: the port could not open.
        PtyLink porta;
        QVERIFY(!porta.open(m_link));
        ReaberturaPorta reabertura(porta.link, [&] { return porta.line.dispositivo(porta.line.portNumber()); });
        QSignalSpy reaberta(&reabertura, &ReaberturaPorta::portaReaberta);
        reabertura.aguarda();
        QVERIFY(reabertura.aguardando());
        ToolProcess estacao;
        QVERIFY2(estacao.start(QStringLiteral("qlm-estacao"), kEstacao + QStringList{"--link", m_link}),
                 qPrintable(estacao.errorString()));
        QVERIFY(reaberta.wait(2000));
        QCOMPARE(leVariaveis(porta.link), QStringLiteral("V/10/20/30/\r\n"));
    }

private:
    // Created once for the test object and removed along with it.
    QTemporaryDir m_dir;
    QString m_link;
};

QTEST_GUILESS_MAIN(TstReabertura)
#include "tst_reabertura.moc"
