// Modem commands against a scripted modem, in virtual time: the rotation of result codes, the
// give-up, the "+" escape and hang-up with their exact gaps, dial outcomes and a port that
// cannot be written.

#include "fakeline.h"
#include "serial/modem.h"
#include "serial/seriallink.h"
#include "store/errors.h"
#include "virtualclock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A modem on a fake line: open, with the link and the modem on one virtual clock.
struct ModemFalso
{
    // The members are initialized in declaration order, and each one takes the one above it by
    // reference, so this order has to be kept.
    VirtualClock clock;
    FakeLine line{clock};
    SerialLink link{line, clock};
    Modem modem{link};

    // The line is opened so that writes reach the responder; a test that needs a closed port
    // builds its own parts instead.
    ModemFalso() { line.open(); }
    // Answers reply delay ms after each write for which the predicate holds.
    void responde(std::function<bool(const QByteArray &)> quando, const QByteArray &reply, int delay)
    {
        // The line has a single responder, so a second call replaces the first; the reply is
        // scheduled on the virtual clock, so it arrives only while the modem is waiting.
        line.responder = [this, quando = std::move(quando), reply, delay](const QByteArray &bytes) {
            if (quando(bytes))
                clock.at(delay, [this, reply] { line.deliver(reply); });
        };
    }
};

} // namespace

// Every duration is checked on the virtual clock, so the expected milliseconds are exact and no
// real time passes.
class TstModem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show one result code checked per 500 ms look, in an eight-look round of 4000 ms: OK
    // at 500, RING at 1000, ERROR at 2000, BUSY at 3000, CONNECT at 4000. Worked: an OK arriving
    // at 700 misses the look at 500, so it is seen at 4000+500=4500.
    void resultSeenWhenItsTurnComes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("seenAt");
        QTest::newRow("OK at once") << QByteArray("\r\nOK\r\n") << 100 << "OK" << 500;
        QTest::newRow("OK just in time") << QByteArray("\r\nOK\r\n") << 499 << "OK" << 500;
        QTest::newRow("OK after its turn") << QByteArray("\r\nOK\r\n") << 700 << "OK" << 4500;
        QTest::newRow("ERROR") << QByteArray("\r\nERROR\r\n") << 100 << "ERROR" << 2000;
        QTest::newRow("CONNECT 9600 last in the round")
            << QByteArray("\r\nCONNECT 9600\r\n") << 100 << "CONNECT 9600" << 4000;
        QTest::newRow("two codes: first turn wins") << QByteArray("\r\nBUSY\r\nRING\r\n") << 100 << "RING" << 1000;
    }
    void resultSeenWhenItsTurnComes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, delay);
        QFETCH(QString, result);
        QFETCH(int, seenAt);
        ModemFalso m;
        // These stale bytes sit in the buffer before the command is sent; since the command clears
        // the buffer first, they are never read as OK.
        m.line.deliver("stale OK"); // left over: the command clears the buffer first
        m.responde([](const QByteArray &) { return true; }, reply, delay);
        const qint64 start = m.clock.ms();
        QCOMPARE(m.modem.ComandoModem(QStringLiteral("ate1")), result);
        QCOMPARE(m.clock.ms() - start, qint64(seenAt));
        // The command is written once, with a carriage return added.
        QCOMPARE(m.line.writes, QList<QByteArray>{"ate1\r"});
    }

    void giveUp_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("ends"); // ms: the round in which the bound passed ends
        // A dial waits 64 s (16 rounds of eight 500 ms looks), any other command 8 s (two).
        QTest::newRow("dial, default bound") << "ATDT5551234" << Modem::kLimiteDiscagemPadrao << 64000;
        QTest::newRow("command, default bound") << "ath" << Modem::kLimiteComandoPadrao << 8000;
        // 4100 ms falls inside the second round, which runs from 4000 to 8000, so the modem gives
        // up only at 8000.
        QTest::newRow("a bound inside a round ends with the round") << "ate0" << 4100 << 8000;
    }
    void giveUp()
    {
        QFETCH(QString, comando);
        QFETCH(int, limite);
        ModemFalso m;
        // The first argument of setLimites is the dial bound and the second is the bound for other
        // commands; only the one under test is changed.
        if (comando.startsWith(QLatin1String("ATD")))
            m.modem.setLimites(limite, Modem::kLimiteComandoPadrao);
        else
            m.modem.setLimites(Modem::kLimiteDiscagemPadrao, limite);
        // "\r\nCONNEC" never completes a code, so every look fails until the bound passes.
        m.responde([](const QByteArray &) { return true; }, "\r\nCONNEC", 100); // never a whole code
        QCOMPARE(m.modem.ComandoModem(comando), QString());
        QTEST(int(m.clock.ms()), "ends");
        QVERIFY(!m.link.ocupado());
    }

    void silentModemIsGivenUp()
    {
        ModemFalso m;
        m.modem.setLimites(4000, 4000);
        QSignalSpy info(&m.modem, &Modem::infoModem);
        QSignalSpy conexao(&m.modem, &Modem::conexao);
        QVERIFY(!m.modem.Disca(QStringLiteral("ATDT"), QStringLiteral("5551234")));
        // No reply ever arrives: the 4000 ms bound ends the first round, and the shown result adds
        // 2000 ms, giving 6000.
        QCOMPARE(m.clock.ms(), qint64(6000)); // one round, then the result shown for 2000 ms
        QCOMPARE(m.line.writes, QList<QByteArray>{"ATDT5551234\r"});
        QCOMPARE(info.size(), 3);
        QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("Discando "));
        QCOMPARE(info.at(1).at(0).toString(), QStringLiteral("Sem resposta do modem ")); // for 2000 ms
        // The third infoModem carries false in its second argument, which hides the panel.
        QCOMPARE(info.at(2).at(1).toBool(), false);
        QCOMPARE(conexao.size(), 1);
        QCOMPARE(conexao.at(0).at(0).toBool(), false);
        QVERIFY(!m.link.ocupado());
    }

    // The three "+" are written 500 ms apart and "ath\r" 1000 ms after the last one. The responder
    // matches "ath\r" at the end of the write, and the echoed "+" must not count as a result.
    void hangUpEscapesAndConfirms()
    {
        ModemFalso m;
        m.line.responder = [&m](const QByteArray &bytes) {
            if (bytes.endsWith("ath\r"))
                m.line.deliver("ath\r\r\nOK\r\n");
            else if (bytes == "+")
                m.line.deliver("+"); // echoed: never a result of its own
        };
        QSignalSpy info(&m.modem, &Modem::infoModem);
        QSignalSpy conexao(&m.modem, &Modem::conexao);
        m.modem.Desliga();

        QCOMPARE(conexao.size(), 1);
        QCOMPARE(conexao.at(0).at(0).toBool(), false);
        QCOMPARE(m.line.writes, (QList<QByteArray>{"+", "+", "+", "ath\r"}));
        QCOMPARE(m.line.writeMs, (QList<qint64>{0, 500, 1000, 2000}));
        QCOMPARE(info.size(), 2);
        QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("OK "));
        QCOMPARE(info.at(0).at(1).toBool(), true);
        QCOMPARE(info.at(1).at(1).toBool(), false);
        // "OK" seen at the first look, then the panel shows it for 2000 ms.
        QCOMPARE(m.clock.ms(), qint64(2000 + 500 + 2000));
    }

    void dialOutcomes_data()
    {
        QTest::addColumn<QString>("fone");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("conectado");
        QTest::addColumn<int>("ends");
        // A connected dial emits two infoModem signals and ends at 3500; a failed one adds a third
        // that hides the panel after the 2 s display.
        QTest::newRow("connects") << "5551234" << QByteArray("\r\nCONNECT 1200\r\n") << QByteArray("ATDT5551234\r")
                                  << "CONNECT 1200 " << true << 3500;
        // An empty number dials the prefix alone.
        QTest::newRow("ring is no connection")
            << "" << QByteArray("\r\nRING\r\n") << QByteArray("ATDT\r") << "RING " << false << 1000 + 2000;
        QTest::newRow("busy") << "5550001" << QByteArray("\r\nBUSY\r\n") << QByteArray("ATDT5550001\r") << "BUSY "
                              << false << 3000 + 2000;
    }
    void dialOutcomes()
    {
        QFETCH(QString, fone);
        QFETCH(QByteArray, reply);
        QFETCH(QString, panel);
        QFETCH(bool, conectado);
        ModemFalso m;
        m.responde([](const QByteArray &) { return true; }, reply, 200);
        QSignalSpy info(&m.modem, &Modem::infoModem);
        QSignalSpy conexao(&m.modem, &Modem::conexao);
        QCOMPARE(m.modem.Disca(QStringLiteral("ATDT"), fone), conectado);
        QTEST(m.line.writes.value(0), "sent");
        QCOMPARE(info.at(1).at(0).toString(), panel);
        QCOMPARE(info.size(), conectado ? 2 : 3); // a failed dial hides the panel after 2 s
        QCOMPARE(conexao.size(), 1);
        QCOMPARE(conexao.at(0).at(0).toBool(), conectado);
        QTEST(int(m.clock.ms()), "ends");
    }

    // While another holder has reserved the link, dial, command and hang-up are all refused
    // without writing, without emitting conexao and without advancing the clock, and
    // ultimaRecusada reports each refusal.
    void refusedWhileTheLineIsHeld()
    {
        ModemFalso m;
        QVERIFY(m.link.reserva());
        QSignalSpy conexao(&m.modem, &Modem::conexao);
        QVERIFY(!m.modem.Disca(QStringLiteral("ATDT"), QStringLiteral("1")));
        QVERIFY(m.modem.ultimaRecusada());
        QCOMPARE(m.modem.ComandoModem(QStringLiteral("ate0")), QString());
        QVERIFY(m.modem.ultimaRecusada());
        m.modem.Desliga();
        QVERIFY(m.modem.ultimaRecusada());
        QVERIFY(m.line.writes.isEmpty());
        QCOMPARE(conexao.size(), 0);
        QCOMPARE(m.clock.ms(), qint64(0));
        QVERIFY(m.link.ocupado()); // still the holder's
    }

    // On a closed line the write fails: falhaEscrita is emitted once with DispositivoNaoAberto, no
    // result is waited for, and only the 2 s display passes.
    void unwritablePortGivesNoConnection()
    {
        VirtualClock clock;
        FakeLine line(clock); // closed
        SerialLink link(line, clock);
        Modem modem(link);
        QSignalSpy info(&modem, &Modem::infoModem);
        QSignalSpy falhas(&link, &SerialLink::falhaEscrita);
        QVERIFY(!modem.Disca(QStringLiteral("ATDT"), QStringLiteral("123")));
        QCOMPARE(clock.ms(), qint64(2000)); // only the 2 s display
        QCOMPARE(info.at(1).at(0).toString(), QStringLiteral(" "));
        QCOMPARE(falhas.size(), 1);
        QCOMPARE(falhas.at(0).at(0).value<qint16>(), Erro::DispositivoNaoAberto);
        // Hanging up on the unopened line returns an empty text and takes no time.
        QCOMPARE(modem.DesligaLinha(), QString());
        QCOMPARE(clock.ms(), qint64(2000));
    }
};

QTEST_GUILESS_MAIN(TstModem)
#include "tst_modem.moc"
