// Modem commands against a scripted modem on a pseudo-terminal: the rotation of result codes,
// the give-up, the "+" escape and hang-up, dial outcomes and a port that cannot be written.

#include "fakeline.h"
#include "ptylink.h"
#include "ptypair.h"
#include "serial/modem.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TstModem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultSeenWhenItsTurnComes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("seenAt");
        QTest::newRow("OK at once") << QByteArray("\r\nOK\r\n") << 100 << "OK" << 500;
        QTest::newRow("OK after its turn") << QByteArray("\r\nOK\r\n") << 700 << "OK" << 4500;
        QTest::newRow("ERROR") << QByteArray("\r\nERROR\r\n") << 100 << "ERROR" << 2000;
        QTest::newRow("two codes: first turn wins") << QByteArray("\r\nBUSY\r\nRING\r\n") << 100 << "RING" << 1000;
    }
    void resultSeenWhenItsTurnComes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, delay);
        QFETCH(QString, result);
        QFETCH(int, seenAt);
        PtyPair modemEnd;
        PtyLink port;
        QVERIFY(port.open(modemEnd.slavePath()));
        modemEnd.setResponder(
            [&](const QByteArray &) { QTimer::singleShot(delay, &modemEnd, [&] { modemEnd.write(reply); }); });
        port.link.clearBuffer();
        port.line.write("stale OK"); // left over: the command clears the buffer first
        QTRY_VERIFY(!modemEnd.received().isEmpty());
        modemEnd.clearReceived();

        Modem modem(port.link);
        QElapsedTimer t;
        t.start();
        QCOMPARE(modem.ComandoModem(QStringLiteral("ate1")), result);
        QVERIFY2(t.elapsed() >= seenAt && t.elapsed() < seenAt + 300, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(modemEnd.chunks().first().bytes, QByteArray("ate1\r"));
    }

    void silentModemIsGivenUp()
    {
        PtyPair modemEnd;
        PtyLink port;
        QVERIFY(port.open(modemEnd.slavePath()));
        Modem modem(port.link);
        modem.setLimites(4000, 4000);
        QSignalSpy info(&modem, &Modem::infoModem);
        port.state.Conectado = true;
        QElapsedTimer t;
        t.start();
        modem.Disca(QStringLiteral("ATDT"), QStringLiteral("5551234"));
        QVERIFY2(t.elapsed() >= 6000 && t.elapsed() < 6600, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!port.state.Conectado);
        QCOMPARE(modemEnd.received(), QByteArray("ATDT5551234\r"));
        QCOMPARE(info.size(), 3);
        QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("Discando "));
        QCOMPARE(info.at(1).at(0).toString(), QStringLiteral("Sem resposta do modem ")); // for 2000 ms
        QCOMPARE(info.at(2).at(1).toBool(), false);
        QVERIFY(!port.link.ocupado());
    }

    void hangUpEscapesAndConfirms()
    {
        PtyPair modemEnd;
        PtyLink port;
        QVERIFY(port.open(modemEnd.slavePath()));
        modemEnd.setResponder([&](const QByteArray &bytes) {
            if (bytes.endsWith("ath\r"))
                modemEnd.write("ath\r\r\nOK\r\n");
            else if (bytes == "+")
                modemEnd.write("+"); // echoed: never a result of its own
        });
        port.state.Conectado = true;
        Modem modem(port.link);
        QSignalSpy info(&modem, &Modem::infoModem);
        modem.Desliga();

        QVERIFY(!port.state.Conectado);
        const auto &w = modemEnd.chunks();
        QCOMPARE(w.size(), 4);
        const QList<QByteArray> bytes{w[0].bytes, w[1].bytes, w[2].bytes, w[3].bytes};
        QCOMPARE(bytes, (QList<QByteArray>{"+", "+", "+", "ath\r"}));
        const QList<int> gaps{500, 500, 1000};
        for (int i = 0; i < 3; ++i) {
            const qint64 gap = w[i + 1].ms - w[i].ms;
            QVERIFY2(gap >= gaps[i] - 10 && gap < gaps[i] + 200, qPrintable(QString::number(gap)));
        }
        QCOMPARE(info.size(), 2);
        QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("OK "));
        QCOMPARE(info.at(0).at(1).toBool(), true);
        QCOMPARE(info.at(1).at(1).toBool(), false);
    }

    void ringDuringDialIsNoConnection()
    {
        PtyPair modemEnd;
        PtyLink port;
        QVERIFY(port.open(modemEnd.slavePath()));
        modemEnd.setResponder([&](const QByteArray &) { modemEnd.write("\r\nRING\r\n"); });
        Modem modem(port.link);
        QSignalSpy info(&modem, &Modem::infoModem);
        modem.Disca(QStringLiteral("ATDP"), QString()); // an empty number dials the prefix alone
        QCOMPARE(modemEnd.received(), QByteArray("ATDP\r"));
        QVERIFY(!port.state.Conectado);
        QCOMPARE(info.at(1).at(0).toString(), QStringLiteral("RING "));
    }

    void unwritablePortGivesNoConnection()
    {
        FakeLine line; // closed
        AppState state;
        SerialLink link(line, state);
        Modem modem(link);
        QSignalSpy info(&modem, &Modem::infoModem);
        QElapsedTimer t;
        t.start();
        modem.Disca(QStringLiteral("ATDT"), QStringLiteral("123"));
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed()))); // only the 2 s display
        QVERIFY(!state.Conectado);
        QCOMPARE(info.at(1).at(0).toString(), QStringLiteral(" ")); // nothing was asked of a modem
        QCOMPARE(state.NumErro, qint16(8012));
        QCOMPARE(modem.DesligaLinha(), QString());
    }
};

QTEST_GUILESS_MAIN(TstModem)
#include "tst_modem.moc"
