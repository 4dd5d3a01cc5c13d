// The simulated modem (with its station behind the call), driven through the real modem
// commands and exchange.

#include "protocol/exchange.h"
#include "ptylink.h"
#include "serial/modem.h"
#include "toolprocess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// Each slot starts the qlm-modem tool, opens the path it reports through a PtyLink, and drives the
// real Modem and ComunicaEstacao over it in wall-clock time.
class TstModemSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modemDialOutcomes_data()
    {
        // Numbers with no --numero rule connect, and an empty number gets NO DIALTONE; the
        // expected panel texts end in a space.
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("conectado");
        QTest::newRow("connects") << "5550000"
                                  << "CONNECT 9600 " << true;
        QTest::newRow("busy") << "5550001"
                              << "BUSY " << false;
        QTest::newRow("no carrier") << "5550002"
                                    << "NO CARRIER " << false;
        QTest::newRow("no dial tone") << ""
                                      << "NO DIALTONE " << false;
    }
    void modemDialOutcomes()
    {
        QFETCH(QString, numero);
        QFETCH(QString, panel);
        QFETCH(bool, conectado);
        ToolProcess tool;
        QVERIFY(tool.start(QStringLiteral("qlm-modem"),
                           {"--atraso-discagem", "200", "--numero", "5550001=BUSY", "--numero", "5550002=NO CARRIER"}));
        PtyLink port;
        QVERIFY(port.open(tool.path()));
        Modem modem(port.link);
        QStringList shown;
        connect(&modem, &Modem::infoModem, this, [&](const QString &texto, bool) { shown << texto; });
        // Real elapsed time is measured because the tool runs as a separate process with no
        // virtual clock.
        QElapsedTimer t;
        t.start();
        QCOMPARE(modem.Disca(QStringLiteral("ATDT"), numero), conectado);
        // value() gives an empty string when fewer than two texts were shown, so a short list
        // fails the comparison instead of going out of range.
        QCOMPARE(shown.value(1), panel);
        // "CONNECT 9600" is looked for last in the round (4 s); the earliest failure code is seen
        // at 1.5 s and then shown for 2 s.
        QVERIFY2(t.elapsed() >= (conectado ? 4000 : 3500), qPrintable(QString::number(t.elapsed())));
        // A connected dial shows two texts, while a failed one shows a third.
        QCOMPARE(shown.size(), conectado ? 2 : 3); // a failed dial hides the panel after 2 s
    }

    void callCarriesAnExchangeAndHangsUp()
    {
        ToolProcess tool;
        QVERIFY(tool.start(QStringLiteral("qlm-modem"),
                           {"--atraso-discagem", "200", "--variaveis", "7,8,9", "--atraso", "0"}));
        PtyLink port;
        QVERIFY(port.open(tool.path()));
        Modem modem(port.link);
        // ATE0 turns off command echo, so the reply is "OK" alone.
        QCOMPARE(modem.ComandoModem(QStringLiteral("ate0")), QStringLiteral("OK"));
        // The spy is attached before dialing so it records both the connection at index 0 and the
        // hangup at index 1.
        QSignalSpy conexao(&modem, &Modem::conexao);
        QVERIFY(modem.Disca(QStringLiteral("ATDT"), QStringLiteral("123")));

        // Once connected, the bytes reach the simulated station, which answers with the
        // --variaveis values in the form "V/7/8/9/" CR LF.
        QCOMPARE(ComunicaEstacao(port.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3").texto,
                 QStringLiteral("V/7/8/9/\r\n"));

        QStringList shown;
        // The text collector is connected only after the exchange, so its first entry is the
        // modem's reply to the hangup.
        connect(&modem, &Modem::infoModem, this, [&](const QString &texto, bool) { shown << texto; });
        modem.Desliga();
        QCOMPARE(conexao.size(), 2);
        QCOMPARE(conexao.at(1).at(0).toBool(), false);
        QCOMPARE(shown.value(0), QStringLiteral("OK "));
        // Back in command mode: the station is out of reach.
        QCOMPARE(ComunicaEstacao(port.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3")
                     .texto.contains(QLatin1String("V/")),
                 false);
    }

    // Five numbers on one modem: three stations that answer, a busy line and a call whose station
    // never speaks. Each call reaches only the station behind its own number.
    void oneModemIsASmallNetwork_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("conectado");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("answer");
        // 5551000 has no rule, so it reaches the default station, which answers to letter B and
        // identifier 0001 with variables 7,8,9.
        QTest::newRow("shared station") << "5551000" << true << "B"
                                        << "0001"
                                        << "V/7/8/9/\r\n";
        QTest::newRow("own station") << "5553000" << true << "C"
                                     << "0003"
                                     << "V/1/2/\r\n";
        QTest::newRow("own station, own result") << "5554000" << true << "D"
                                                 << "0004"
                                                 << "V/5/\r\n";
        // Station G holds variables 1,2, and its alarm rule 1:9:0 turns position 1 into 9, hence
        // "V/9/2/".
        QTest::newRow("own station with an alarm") << "5556000" << true << "G"
                                                   << "0006"
                                                   << "V/9/2/\r\n";
        // Dialing 5553000 reaches station C, identifier 0003, which does not answer a request
        // addressed to B 0001.
        QTest::newRow("another number's station") << "5553000" << true << "B"
                                                  << "0001"
                                                  << "";
        QTest::newRow("busy") << "5552000" << false << "B"
                              << "0001"
                              << "";
        // The rule ";muda" connects the call, but its station never answers.
        QTest::newRow("silent station") << "5555000" << true << "B"
                                        << "0001"
                                        << "";
    }
    void oneModemIsASmallNetwork()
    {
        QFETCH(QString, numero);
        QFETCH(bool, conectado);
        QFETCH(QString, letra);
        QFETCH(QString, ident);
        QFETCH(QString, answer);
        ToolProcess tool;
        // Each rule reads number=result, then optional key=value pairs after semicolons; an empty
        // result connects the call.
        QVERIFY2(tool.start(QStringLiteral("qlm-modem"),
                            {"--atraso-discagem", "200", "--variaveis", "7,8,9", "--atraso", "0", "--numero",
                             "5552000=BUSY", "--numero", "5553000=;letra=C;ident=0003;variaveis=1,2", "--numero",
                             "5554000=CONNECT 1200;letra=D;ident=0004;variaveis=5", "--numero", "5555000=;muda",
                             "--numero", "5556000=;letra=G;ident=0006;variaveis=1,2;alarme=1:9:0"}),
                 qPrintable(tool.errorString()));
        PtyLink port;
        QVERIFY(port.open(tool.path()));
        Modem modem(port.link);
        QCOMPARE(modem.Disca(QStringLiteral("ATDT"), numero), conectado);
        // The exchange runs even after a failed dial, so the failed rows can check that no station
        // answer came back.
        const QString texto = ComunicaEstacao(port.link, TipoTroca::Variaveis, letra, ident, "3,3,3,3").texto;
        if (conectado)
            QCOMPARE(texto, answer);
        else // the modem, in command mode, echoes the request and refuses it
            QVERIFY2(!texto.contains(QLatin1String("V/")), qPrintable(texto));
    }

    // Each rule is malformed in one way, and mensagem is a piece of text the refusal must contain.
    void badNumberRuleIsRefused_data()
    {
        QTest::addColumn<QString>("regra");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no result") << "5553000"
                                   << "número=resultado";
        QTest::newRow("unknown key") << "5553000=;cor=azul"
                                     << "cor=azul";
        QTest::newRow("two letters") << "5553000=;letra=CD"
                                     << "CD";
        QTest::newRow("delay not a number") << "5553000=;atraso=x"
                                            << "atraso";
        QTest::newRow("alarm not pos:value:from") << "5553000=;alarme=1"
                                                  << "alarme=1";
    }
    void badNumberRuleIsRefused()
    {
        QFETCH(QString, regra);
        QFETCH(QString, mensagem);
        ToolProcess tool;
        // The tool must refuse its arguments at start-up, before any pty is opened.
        QVERIFY(!tool.start(QStringLiteral("qlm-modem"), {"--numero", regra}));
        QVERIFY2(tool.errorString().contains(mensagem), qPrintable(tool.errorString()));
    }
};

// Unlike the console test, these slots run under a QCoreApplication created by this macro.
QTEST_GUILESS_MAIN(TstModemSim)
#include "tst_modem_sim.moc"
