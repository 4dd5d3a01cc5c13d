// How an exchange copes with what the line does: answers on time or late, a station that keeps
// talking or floods, the buffer trim, a refused second command, a closed port and a device
// that goes away in the middle.

#include "protocol/exchange.h"
#include "ptylink.h"
#include "ptypair.h"
#include "serial/modem.h"
#include "serial/portconfig.h"
#include "store/errors.h"
#include "toolprocess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TstExchangeLine : public QObject
{
    Q_OBJECT

private:
    // Calls back once the command line (ending in CR) of the given text has arrived.
    static void onCommand(PtyPair &station, const QByteArray &command, std::function<void()> action)
    {
        station.setResponder([&station, command, action](const QByteArray &) {
            if (station.received().endsWith(command + '\r'))
                action();
        });
    }

private Q_SLOTS:
    void lateAnswerIsKeptAndTooLateOneIsDropped()
    {
        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        onCommand(station, "3,3,3,3", [&] {
            QTimer::singleShot(1200, &station, [&] { station.write("V/10/20/30/\r\n"); });
            QTimer::singleShot(2700, &station, [&] { station.write("tarde"); });
        });
        const RespostaEstacao r = ComunicaEstacao(port.link, 0, "B", "0001", "3,3,3,3");
        QCOMPARE(r.texto, QStringLiteral("V/10/20/30/\r\n"));

        // The straggler lands in the buffer after the end and never reaches the next answer.
        QTRY_COMPARE(port.link.buffer(), QByteArray("tarde"));
        station.setResponder({});
        const RespostaEstacao next = ComunicaEstacao(port.link, 0, "B", "0001", "3,3,3,3");
        QCOMPARE(next.texto, QString());
    }

    void quietWaitStretchesWhileTheStationTalks()
    {
        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        QTimer talker;
        int sent = 0;
        qint64 lastSent = 0;
        connect(&talker, &QTimer::timeout, this, [&] {
            station.write("x");
            lastSent = station.elapsed();
            if (++sent == 7)
                talker.stop();
        });
        onCommand(station, "3,3,3,3", [&] { talker.start(300); });
        const RespostaEstacao r = ComunicaEstacao(port.link, 2, "B", "0001", "3,3,3,3");
        const qint64 end = station.elapsed();
        QCOMPARE(r.texto, QStringLiteral("xxxxxxx"));
        // The last quiet wait is one more step after the first one fell quiet.
        QVERIFY2(end >= lastSent + 1000, qPrintable(QStringLiteral("%1 %2").arg(end).arg(lastSent)));
        QVERIFY2(end < lastSent + 1700, qPrintable(QStringLiteral("%1 %2").arg(end).arg(lastSent)));
    }

    void longAnswerLosesItsOldestPart()
    {
        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        QByteArray big;
        for (int i = 0; i < 10000; ++i)
            big.append(char('0' + i % 10));
        onCommand(station, "3,3,3,3", [&] { station.write(big); });
        const RespostaEstacao r = ComunicaEstacao(port.link, 2, "B", "0001", "3,3,3,3");
        QCOMPARE(r.texto.size(), 5904);
        QCOMPARE(r.texto, QString::fromLatin1(big.mid(4096)));
    }

    void floodingStationEndsAtTheBound()
    {
        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        port.link.setLimiteSilencio(2000);
        QTimer flood;
        connect(&flood, &QTimer::timeout, this, [&] { station.write(QByteArray(64, 'F')); });
        onCommand(station, "3,3,3,3", [&] { flood.start(10); });
        QElapsedTimer t;
        t.start();
        const RespostaEstacao r = ComunicaEstacao(port.link, 0, "B", "0001", "3,3,3,3");
        const qint64 took = t.elapsed();
        flood.stop();
        QVERIFY(!r.texto.isEmpty());
        QVERIFY(r.texto.size() < 8192);
        QVERIFY(r.texto.count(QLatin1Char('F')) == r.texto.size());
        // 500 + 500 + two quiet waits on the letter and identifier + the bound.
        QVERIFY2(took >= 5000 && took < 5800, qPrintable(QString::number(took)));
        QVERIFY(!port.link.ocupado());
    }

    void secondCommandIsRefusedAndNothingIsWritten()
    {
        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        Modem modem(port.link);
        RecordingErrorView erros;
        RespostaEstacao second;
        QString modemResult = QStringLiteral("untouched");
        Resultado configResult = Resultado::Feito;
        QTimer::singleShot(700, &station, [&] {
            second = ComunicaEstacao(port.link, 1, "C", "9999", "7,7,7,7");
            modemResult = modem.ComandoModem(QStringLiteral("ath"));
            configResult = ConfiguraPorta(port.link, QStringLiteral("00010000"), erros);
        });
        onCommand(station, "3,3,3,3", [&] { station.write("V/1/2/3/\r\n"); });
        const RespostaEstacao first = ComunicaEstacao(port.link, 0, "B", "0001", "3,3,3,3");

        QVERIFY(second.recusada);
        QVERIFY(second.texto.isEmpty());
        QVERIFY(modem.ultimaRecusada());
        QCOMPARE(modemResult, QString());
        QCOMPARE(configResult, Resultado::Recusado);
        QVERIFY(erros.boxes.isEmpty());
        QVERIFY(port.line.isOpen());
        QCOMPARE(first.texto, QStringLiteral("V/1/2/3/\r\n"));
        QCOMPARE(station.received(), QByteArray("\x05"
                                                "B0001\r3,3,3,3\r"));
        QVERIFY(!port.link.ocupado());
    }

    void closedPortEndsAtOnce()
    {
        PtyLink port; // never opened: a configuration that failed
        QElapsedTimer t;
        t.start();
        const RespostaEstacao r = ComunicaEstacao(port.link, 1, "B", "0001", "7,7,7,7");
        QVERIFY(!r.recusada);
        QVERIFY(r.texto.isEmpty());
        QCOMPARE(port.state.NumErro, Erro::DispositivoNaoAberto);
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!port.link.ocupado());
    }

    void vanishedDeviceEndsTheExchangeWithWhatArrived()
    {
        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        QSignalSpy lost(&port.link, &SerialLink::linhaPerdida);
        onCommand(station, "7,7,7,7", [&] {
            station.write("P/1/2/");
            QTimer::singleShot(100, &station, [&] { station.closeMaster(); });
        });
        QElapsedTimer t;
        t.start();
        const RespostaEstacao r = ComunicaEstacao(port.link, 1, "B", "0001", "7,7,7,7");
        QCOMPARE(r.texto, QStringLiteral("P/1/2/"));
        QCOMPARE(lost.size(), 1);
        QVERIFY(port.state.NumErro != 0);
        QCOMPARE(port.state.NumErro, lost.at(0).at(0).value<qint16>());
        QVERIFY(!port.line.isOpen());
        QVERIFY2(t.elapsed() < 4500, qPrintable(QString::number(t.elapsed())));

        // Later commands end at once and keep the number of what went wrong.
        const RespostaEstacao after = ComunicaEstacao(port.link, 0, "B", "0001", "3,3,3,3");
        QVERIFY(after.texto.isEmpty());
        QCOMPARE(port.state.NumErro, lost.at(0).at(0).value<qint16>());
    }
};

QTEST_GUILESS_MAIN(TstExchangeLine)
#include "tst_exchange_line.moc"
