// The bytes, their order and the gaps between the writes of each request kind, against a silent
// station on a real pseudo-terminal.

#include "protocol/exchange.h"
#include "ptylink.h"
#include "ptypair.h"

#include <QElapsedTimer>
#include <QTest>

class TstExchangeFraming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wireSequence_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QList<int>>("minGaps"); // ms from the previous write (the first: from the start)
        QTest::addColumn<int>("duration");       // what the waits imply for a silent station

        const QList<int> threeLines{500, 500, 1000, 1000};
        QTest::newRow("kind 0 variables")
            << 0 << "B"
            << "0001"
            << "3,3,3,3" << QList<QByteArray>{"\x05", "B", "0001\r", "3,3,3,3\r"} << threeLines << 4500;
        QTest::newRow("kind 1 parameters") << 1 << "C"
                                           << "1234"
                                           << "7,7,7,7" << QList<QByteArray>{"\x05", "C", "1234\r", "7,7,7,7\r", "0\r"}
                                           << QList<int>{500, 500, 1000, 1000, 1000} << 5000;
        QTest::newRow("kind 2 report") << 2 << "Z"
                                       << "0001"
                                       << "3,3,3,3" << QList<QByteArray>{"&", "Z", "0001\r", "3,3,3,3\r"} << threeLines
                                       << 4500;
        // A short station box text gives no letter: nothing goes out, the quiet wait still runs
        // (and, with no write before it, takes a single step).
        QTest::newRow("no letter, long identifier")
            << 0 << ""
            << "123456"
            << "1,2, 5,120" << QList<QByteArray>{"\x05", "123456\r", "1,2, 5,120\r"} << QList<int>{500, 1000, 1000}
            << 4000;
    }
    void wireSequence()
    {
        QFETCH(int, tipo);
        QFETCH(QString, letra);
        QFETCH(QString, ident);
        QFETCH(QString, comando);
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QList<int>, minGaps);
        QFETCH(int, duration);

        PtyPair station;
        PtyLink port;
        QVERIFY(port.open(station.slavePath()));
        const qint64 start = station.elapsed();
        QElapsedTimer t;
        t.start();
        const RespostaEstacao r = ComunicaEstacao(port.link, tipo, letra, ident, comando);
        const qint64 took = t.elapsed();

        QVERIFY(!r.recusada);
        QVERIFY(r.texto.isEmpty());
        QCOMPARE(station.chunks().size(), writes.size());
        qint64 previous = start;
        for (int i = 0; i < writes.size(); ++i) {
            const auto &chunk = station.chunks().at(i);
            QCOMPARE(chunk.bytes, writes.at(i));
            const qint64 gap = chunk.ms - previous;
            QVERIFY2(gap >= minGaps.at(i) - 10 && gap < minGaps.at(i) + 250,
                     qPrintable(QStringLiteral("write %1 after %2 ms").arg(i).arg(gap)));
            previous = chunk.ms;
        }
        QVERIFY2(took >= duration && took < duration + 400, qPrintable(QString::number(took)));
        QVERIFY(port.link.buffer().isEmpty());
        QVERIFY(!port.link.ocupado());
    }
};

QTEST_GUILESS_MAIN(TstExchangeFraming)
#include "tst_exchange_framing.moc"
