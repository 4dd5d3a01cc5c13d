// The simulated station, driven through the real exchange: what a technician sees when training
// with it.

#include "protocol/exchange.h"
#include "ptylink.h"
#include "serial/modem.h"
#include "toolprocess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Starts the simulator tool as a child process, opens a pseudo-terminal to the device path the
// tool gives, and drives it with ComunicaEstacao as the program would, checking the answer text,
// the elapsed time and the tool's wire log.
class TstStationSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The station is always started as letter D and identifier 0042, so rows with another letter
    // or identifier expect an empty answer. The timing bound is checked for those silent rows too.
    void stationAnswersItsOwnAddressOnly_data()
    {
        QTest::addColumn<TipoTroca>("tipo");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("minimo"); // ms the waits take at the least
        // "3,3,3,3" gets the variables block, built from the "10,20,30" the station was started
        // with, ended by CR LF.
        QTest::newRow("variables") << TipoTroca::Variaveis << "D"
                                   << "0042"
                                   << "3,3,3,3"
                                   << "V/10/20/30/\r\n"
                                   << 4500;
        // "7,7,7,7" gets the parameters "1,2,3". The exchange waits at least 5000 ms here, 500
        // more than for variables.
        QTest::newRow("parameters") << TipoTroca::Parametros << "D"
                                    << "0042"
                                    << "7,7,7,7"
                                    << "P/1/2/3/\r\n"
                                    << 5000;
        QTest::newRow("another letter") << TipoTroca::Variaveis << "B"
                                        << "0042"
                                        << "3,3,3,3"
                                        << "" << 4500;
        QTest::newRow("another identifier") << TipoTroca::Variaveis << "D"
                                            << "0043"
                                            << "3,3,3,3"
                                            << "" << 4500;
    }
    void stationAnswersItsOwnAddressOnly()
    {
        QFETCH(TipoTroca, tipo);
        QFETCH(QString, letra);
        QFETCH(QString, ident);
        QFETCH(QString, comando);
        QFETCH(QString, answer);
        QFETCH(int, minimo);
        ToolProcess station;
        // With `--atraso 0`, the elapsed time checked below comes from the exchange and not from a
        // delay asked of the station.
        QVERIFY2(station.start(QStringLiteral("qlm-estacao"), {"--letra", "D", "--ident", "0042", "--variaveis",
                                                               "10,20,30", "--parametros", "1,2,3", "--atraso", "0"}),
                 qPrintable(station.errorString()));
        PtyLink port;
        QVERIFY(port.open(station.path()));
        QElapsedTimer t;
        t.start();
        // `texto` is the answer as received. It is empty when the station stays silent.
        QCOMPARE(ComunicaEstacao(port.link, tipo, letra, ident, comando).texto, answer);
        // The failure message prints the measured milliseconds.
        QVERIFY2(t.elapsed() >= minimo, qPrintable(QString::number(t.elapsed())));
    }

    void parameterWriteShowsInTheNextReading()
    {
        // The temporary directory is removed when the test ends. The tool creates the `--link`
        // path inside it as a symbolic link to its device.
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("COM1"));
        ToolProcess station;
        QVERIFY(station.start(QStringLiteral("qlm-estacao"), {"--parametros", "1,2,3", "--link", link, "--verbose"}));
        QVERIFY(QFileInfo(link).isSymLink());
        PtyLink port;
        QVERIFY(port.open(link));

        // The station gets no `--letra` or `--ident` here, yet it answers B and 0001. The write
        // "1,2, 2,77" is only checked for an OK, in any case, before the reading that should show
        // it.
        const QString ok = ComunicaEstacao(port.link, TipoTroca::Variaveis, "B", "0001", "1,2, 2,77").texto;
        QVERIFY2(ok.toUpper().contains(QLatin1String("OK")), qPrintable(ok));
        // The second of the parameters "1,2,3" now reads 77.
        QCOMPARE(ComunicaEstacao(port.link, TipoTroca::Parametros, "B", "0001", "7,7,7,7").texto,
                 QStringLiteral("P/1/77/3/\r\n"));

        // The report only has to be longer than 9 characters, hold more than three CR LF line ends
        // and begin with its title.
        const QString report = ComunicaEstacao(port.link, TipoTroca::Relatorio, "B", "0001", "3,3,3,3").texto;
        QVERIFY(report.size() > 9);
        QVERIFY(report.count(QStringLiteral("\r\n")) > 3);
        QVERIFY(report.startsWith(QStringLiteral("RELATÓRIO")));

        // The wire log shows what crossed, with time stamps.
        const QByteArray log = station.log();
        // In the log, "<-" marks bytes the station received and "->" bytes it sent, with control
        // characters written by name in angle brackets.
        QVERIFY(log.contains("<- <ENQ>"));
        QVERIFY(log.contains("<- 1,2, 2,77<CR>"));
        QVERIFY(log.contains("-> P/1/77/3/<CR><LF>"));
        // The tool is stopped before the link is checked, so the check covers its removal on exit.
        station.stop();
        QVERIFY(!QFileInfo::exists(link)); // the link goes with the tool
    }

    // With the wave on and a day passing in a minute, two readings a few seconds apart differ, in
    // the block's own format: fifteen positions, the texts unchanged.
    void movingStationKeepsTheBlockFormat()
    {
        ToolProcess station;
        QVERIFY2(station.start(QStringLiteral("qlm-estacao"), {"--onda", "--escala-tempo", "1440", "--atraso", "0"}),
                 qPrintable(station.errorString()));
        PtyLink port;
        QVERIFY(port.open(station.path()));
        // Eight numbers, each with an optional minus, then fixed texts and numbers. The fourth
        // field from the end must be negative. The block ends with CR LF and nothing after.
        const QRegularExpression bloco(QStringLiteral("^V/(-?[0-9.]+/){8}LIGADA/DESLIGADA/0/[0-9.]+/-[0-9]+/0/"
                                                      "MTQ-3.2/\r\n$"));
        const QString primeira = ComunicaEstacao(port.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3").texto;
        const QString segunda = ComunicaEstacao(port.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3").texto;
        QVERIFY2(bloco.match(primeira).hasMatch(), qPrintable(primeira));
        QVERIFY2(bloco.match(segunda).hasMatch(), qPrintable(segunda));
        // Only the values move between the two readings. The format matched above stays.
        QVERIFY(primeira != segunda);
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TstStationSim)
#include "tst_station_sim.moc"
