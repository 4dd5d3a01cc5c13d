// The bytes, their order and the exact gaps between the writes of each request kind, against a
// silent station on a fake line in virtual time (a write empties the transmit buffer at 9600
// baud, as a real port reports it).

#include "fakeline.h"
#include "protocol/exchange.h"
#include "serial/seriallink.h"
#include "virtualclock.h"

#include <QTest>

class TstExchangeFraming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wireSequence_data()
    {
        QTest::addColumn<TipoTroca>("tipo");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QList<int>>("gaps"); // ms from the previous write (the first: from the start)
        QTest::addColumn<int>("duration");    // what the waits imply for a silent station

        // 500 ms before the first byte and after it; each later write waits for a quiet line,
        // which the previous write's emptied transmit buffer stretches to two steps.
        const QList<int> threeLines{500, 500, 1000, 1000};
        QTest::newRow("variables") << TipoTroca::Variaveis << "B"
                                   << "0001"
                                   << "3,3,3,3" << QList<QByteArray>{"\x05", "B", "0001\r", "3,3,3,3\r"} << threeLines
                                   << 4500;
        QTest::newRow("parameters") << TipoTroca::Parametros << "C"
                                    << "1234"
                                    << "7,7,7,7" << QList<QByteArray>{"\x05", "C", "1234\r", "7,7,7,7\r", "0\r"}
                                    << QList<int>{500, 500, 1000, 1000, 1000} << 5000;
        QTest::newRow("report") << TipoTroca::Relatorio << "Z"
                                << "0001"
                                << "3,3,3,3" << QList<QByteArray>{"&", "Z", "0001\r", "3,3,3,3\r"} << threeLines
                                << 4500;
        // A short station box text gives no letter: nothing goes out, the quiet wait still runs
        // (and, with no write just before it, takes a single step).
        QTest::newRow("no letter, long identifier")
            << TipoTroca::Variaveis << ""
            << "123456"
            << "1,2, 5,120" << QList<QByteArray>{"\x05", "123456\r", "1,2, 5,120\r"} << QList<int>{500, 1000, 1000}
            << 4000;
    }
    void wireSequence()
    {
        QFETCH(TipoTroca, tipo);
        QFETCH(QString, letra);
        QFETCH(QString, ident);
        QFETCH(QString, comando);
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QList<int>, gaps);
        QFETCH(int, duration);

        VirtualClock clock;
        FakeLine station(clock);
        SerialLink link(station, clock);
        station.open();
        clock.advance(1000); // an idle line
        const qint64 start = clock.ms();
        const RespostaEstacao r = ComunicaEstacao(link, tipo, letra, ident, comando);

        QVERIFY(!r.recusada);
        QVERIFY(r.texto.isEmpty());
        QCOMPARE(r.numErro, qint16(0));
        QCOMPARE(station.writes, writes);
        QList<int> medidos;
        qint64 previous = start;
        for (qint64 ms : std::as_const(station.writeMs)) {
            medidos << int(ms - previous);
            previous = ms;
        }
        QCOMPARE(medidos, gaps);
        QCOMPARE(int(clock.ms() - start), duration);
        QVERIFY(link.buffer().isEmpty());
        QVERIFY(!link.ocupado());
    }
};

QTEST_GUILESS_MAIN(TstExchangeFraming)
#include "tst_exchange_framing.moc"
