// The simulated station, driven through the real exchange: what a technician sees when training
// with it.

#include "protocol/exchange.h"
#include "ptylink.h"
#include "serial/modem.h"
#include "toolprocess.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstStationSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stationAnswersItsOwnAddressOnly_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("answer");
        QTest::newRow("variables") << 0 << "D"
                                   << "0042"
                                   << "3,3,3,3"
                                   << "V/10/20/30/\r\n";
        QTest::newRow("parameters") << 1 << "D"
                                    << "0042"
                                    << "7,7,7,7"
                                    << "P/1/2/3/\r\n";
        QTest::newRow("another letter") << 0 << "B"
                                        << "0042"
                                        << "3,3,3,3"
                                        << "";
        QTest::newRow("another identifier") << 0 << "D"
                                            << "0043"
                                            << "3,3,3,3"
                                            << "";
    }
    void stationAnswersItsOwnAddressOnly()
    {
        QFETCH(int, tipo);
        QFETCH(QString, letra);
        QFETCH(QString, ident);
        QFETCH(QString, comando);
        QFETCH(QString, answer);
        ToolProcess station;
        QVERIFY2(station.start(QStringLiteral("qlm-estacao"), {"--letra", "D", "--ident", "0042", "--variaveis",
                                                               "10,20,30", "--parametros", "1,2,3", "--atraso", "0"}),
                 qPrintable(station.errorString()));
        PtyLink port;
        QVERIFY(port.open(station.path()));
        QCOMPARE(ComunicaEstacao(port.link, tipo, letra, ident, comando).texto, answer);
    }

    void parameterWriteShowsInTheNextReading()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("COM1"));
        ToolProcess station;
        QVERIFY(station.start(QStringLiteral("qlm-estacao"), {"--parametros", "1,2,3", "--link", link, "--verbose"}));
        QVERIFY(QFileInfo(link).isSymLink());
        PtyLink port;
        QVERIFY(port.open(link));

        const QString ok = ComunicaEstacao(port.link, 0, "B", "0001", "1,2, 2,77").texto;
        QVERIFY2(ok.toUpper().contains(QLatin1String("OK")), qPrintable(ok));
        QCOMPARE(ComunicaEstacao(port.link, 1, "B", "0001", "7,7,7,7").texto, QStringLiteral("P/1/77/3/\r\n"));

        const QString report = ComunicaEstacao(port.link, 2, "B", "0001", "3,3,3,3").texto;
        QVERIFY(report.size() > 9);
        QVERIFY(report.count(QStringLiteral("\r\n")) > 3);
        QVERIFY(report.startsWith(QStringLiteral("RELATÓRIO")));

        // The wire log shows what crossed, with time stamps.
        const QByteArray log = station.log();
        QVERIFY(log.contains("<- <ENQ>"));
        QVERIFY(log.contains("<- 1,2, 2,77<CR>"));
        QVERIFY(log.contains("-> P/1/77/3/<CR><LF>"));
        station.stop();
        QVERIFY(!QFileInfo::exists(link)); // the link goes with the tool
    }
};

QTEST_GUILESS_MAIN(TstStationSim)
#include "tst_station_sim.moc"
