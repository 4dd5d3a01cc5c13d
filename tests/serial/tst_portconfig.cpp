// ConfiguraPorta: the order of the port operations, the modem echo waited for while the line is
// held as the configuration, failures shown once and answered with their number, and the
// refusal while another command holds the line.

#include "fakeline.h"
#include "serial/clock.h"
#include "serial/portconfig.h"
#include "serial/seriallink.h"
#include "store/errors.h"
#include "toolprocess.h"
#include "virtualclock.h"

#ifdef Q_OS_UNIX
#include "ptypair.h"
#include "serial/qserialline.h"
#endif

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The port configuration as the program runs it: its failure is shown once, by the caller.
static ResultadoPorta configuraMostrando(SerialLink &link, const QString &cfg, ErrorView &erros)
{
    // ConfiguraPorta only returns the error number; MostraErro shows it, and the tests expect no
    // box when the number is 0.
    const ResultadoPorta r = ConfiguraPorta(link, cfg);
    MostraErro(r.numErro, erros);
    return r;
}

// Most cases run on a FakeLine, which records each port call as text, so the tests can compare the
// exact sequence and arguments.
class TstPortConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The port is set, opened and given thresholds of 1 1, and an already open port is closed
    // first. In modem mode, echo digit 0 sends "ate1\r" and 1 sends "ate0\r"; an odd echo digit,
    // or connection digit 2, sends none.
    void operationsInOrder_data()
    {
        QTest::addColumn<QString>("cfg");
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("prefixo");
        QTest::newRow("local COM2 1200 8N1")
            << "10010000" << false
            << QStringList{"setPortNumber 2", "setSettings 1200,N,8,1", "open", "setThresholds 1 1"} << "ATDT";
        QTest::newRow("reopened when open")
            << "44211001" << true
            << QStringList{"close", "setPortNumber 5", "setSettings 19200,E,8,2", "open", "setThresholds 1 1"}
            << "ATDP";
        QTest::newRow("modem echo on") << "02000011" << false
                                       << QStringList{"setPortNumber 1", "setSettings 9600,N,7,1", "open",
                                                      "setThresholds 1 1", "write ate1\r"}
                                       << "ATDP";
        QTest::newRow("modem echo off") << "02000110" << false
                                        << QStringList{"setPortNumber 1", "setSettings 9600,N,7,1", "open",
                                                       "setThresholds 1 1", "write ate0\r"}
                                        << "ATDT";
        QTest::newRow("modem echo digit odd")
            << "02000510" << false
            << QStringList{"setPortNumber 1", "setSettings 9600,N,7,1", "open", "setThresholds 1 1"} << "ATDT";
        QTest::newRow("connection digit 2 sends no echo")
            << "02000020" << false
            << QStringList{"setPortNumber 1", "setSettings 9600,N,7,1", "open", "setThresholds 1 1"} << "ATDT";
    }
    void operationsInOrder()
    {
        QFETCH(QString, cfg);
        QFETCH(bool, openBefore);
        QFETCH(QStringList, calls);
        QFETCH(QString, prefixo);
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        if (openBefore) {
            line.open();
            // Clearing the log drops the test's own open, so the expected calls begin with the
            // configuration's close.
            line.calls.clear();
        }
        RecordingErrorView erros;
        const ResultadoPorta r = configuraMostrando(link, cfg, erros);
        QCOMPARE(r.resultado, Resultado::Feito);
        QCOMPARE(line.calls, calls);
        QCOMPARE(r.numErro, qint16(0));
        QCOMPARE(r.prefixoDiscagem, prefixo);
        QVERIFY(erros.boxes.isEmpty());
        // After it returns, the configuration does not keep the link held.
        QVERIFY(!link.ocupado());
    }

    void modemModeWaitsHoldingTheLineAsItsConfiguration()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        QList<SerialLink::Detentor> detentores; // who held the line as each input arrived
        connect(&link, &SerialLink::recebido, this, [&] { detentores << link.detentor(); });
        // The echo answer comes 100 ms after the write, while the configuration still holds the
        // line. Its whole wait takes 500 ms whatever the reply time.
        line.responder = [&](const QByteArray &) { clock.at(100, [&] { line.deliver("ate0\r\r\nOK\r\n"); }); };
        RecordingErrorView erros;
        configuraMostrando(link, QStringLiteral("02000110"), erros);
        QCOMPARE(clock.ms(), qint64(500));
        QCOMPARE(detentores, QList<SerialLink::Detentor>{SerialLink::Detentor::Configuracao});
        QCOMPARE(link.detentor(), SerialLink::Detentor::Nenhum);
        // The configuration does not clear the buffer; the next modem command does that first.
        QCOMPARE(link.buffer(), QByteArray("ate0\r\r\nOK\r\n")); // stays for the next command to clear

        // Local mode: no write and no wait.
        configuraMostrando(link, QStringLiteral("02000000"), erros);
        QCOMPARE(clock.ms(), qint64(500));
        QVERIFY(erros.boxes.isEmpty());
    }

    void failureStopsAndIsShownOnce_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("lastCall");
        QTest::addColumn<QString>("titulo");
        // The box title depends on the error number: the first two rows give "ERRO de comunicação"
        // and 70 gives "Erro de Disco".
        QTest::newRow("port held by another program")
            << "open" << 8010 << "open" << QStringLiteral("ERRO de comunicação");
        QTest::newRow("settings refused")
            << "setSettings" << 8007 << "setSettings 9600,N,7,1" << QStringLiteral("ERRO de comunicação");
        QTest::newRow("user may not open the device") << "open" << 70 << "open" << QStringLiteral("Erro de Disco");
    }
    void failureStopsAndIsShownOnce()
    {
        QFETCH(QString, failing);
        QFETCH(int, numero);
        QFETCH(QString, lastCall);
        QFETCH(QString, titulo);
        VirtualClock clock;
        FakeLine line(clock);
        line.failOn(failing, qint16(numero));
        SerialLink link(line, clock);
        RecordingErrorView erros;
        const ResultadoPorta r = configuraMostrando(link, QStringLiteral("02000011"), erros);
        // A failure still reports Resultado::Feito. The error travels in numErro, the port is left
        // closed, and the calls stop at the one that failed.
        QCOMPARE(r.resultado, Resultado::Feito);
        QCOMPARE(int(r.numErro), numero);
        QCOMPARE(line.calls.last(), lastCall);
        QVERIFY(!line.isOpen());
        QCOMPARE(r.prefixoDiscagem, QString()); // the dial prefix is not taken before the port opens
        QCOMPARE(erros.boxes.size(), 1);
        QCOMPARE(erros.boxes[0].titulo, titulo);
        QCOMPARE(erros.boxes[0].texto, caixaErro(qint16(numero)).texto);
        QVERIFY(!link.ocupado());
    }

    void refusedWhileTheLineIsHeld()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        QVERIFY(link.reserva());
        RecordingErrorView erros;
        const ResultadoPorta r = configuraMostrando(link, QStringLiteral("00000000"), erros);
        // A held line gives Resultado::Recusado with number 0: nothing is called on the port, no
        // box is shown, and the reservation stays with its holder.
        QCOMPARE(r.resultado, Resultado::Recusado);
        QCOMPARE(r.numErro, qint16(0));
        QVERIFY(line.calls.isEmpty());
        QVERIFY(erros.boxes.isEmpty());
        QVERIFY(link.ocupado()); // still the holder's
    }

#ifdef Q_OS_UNIX
    // On a real serial line, speed digit 9 gives an empty speed, which is refused as
    // BaudRateInvalido before the port opens.
    void realPortOutOfRangeSpeedIsRefused()
    {
        SystemClock clock;
        QSerialLine line;
        SerialLink link(line, clock);
        RecordingErrorView erros;
        // Speed digit 9: empty speed.
        QCOMPARE(configuraMostrando(link, QStringLiteral("09000000"), erros).numErro, Erro::BaudRateInvalido);
        QCOMPARE(erros.boxes.size(), 1);
        QCOMPARE(erros.boxes[0].texto, QStringLiteral("Baud rate não existe"));
        QVERIFY(!line.isOpen());
    }

    // A pseudo-terminal pair plays the modem, with port 2 mapped to its slave side. "12010110"
    // gives port 2, 9600,N,8,1 and echo off, so "ate0\r" must arrive; QTRY_COMPARE waits because
    // the reply comes through the real event loop.
    void realPortEchoCommandReachesTheModem()
    {
        PtyPair modem;
        QSerialLine line;
        line.setMapaPortas({{2, modem.slavePath()}});
        SystemClock clock;
        SerialLink link(line, clock);
        RecordingErrorView erros;
        modem.setResponder([&](const QByteArray &) { modem.write("ate0\r\r\nOK\r\n"); });
        QCOMPARE(configuraMostrando(link, QStringLiteral("12010110"), erros).numErro, qint16(0));
        QVERIFY(line.isOpen());
        QCOMPARE(line.portNumber(), 2);
        QCOMPARE(line.settings(), QStringLiteral("9600,N,8,1"));
        QCOMPARE(modem.received(), QByteArray("ate0\r"));
        QTRY_COMPARE(link.buffer(), QByteArray("ate0\r\r\nOK\r\n"));
    }
#endif
};

QTEST_GUILESS_MAIN(TstPortConfig)
#include "tst_portconfig.moc"
