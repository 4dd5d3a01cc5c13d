// The QSerialPort line on real pseudo-terminals: settings texts, open failures and their numbers,
// bytes both ways untouched, parity marks, the port map and a device that goes away.

#include "verifica.h"
#include "fakeline.h"
#include "ptypair.h"
#include "serial/paritymarks.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"
#include "store/errors.h"
#include "store/linestore.h"

#include <QEventLoop>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <unistd.h>

// Drives QSerialLine against real pseudo-terminals from PtyPair, and checks the pieces around it
// with no device at all. The data-driven slots pair a settings text, or a Qt open error, with the
// program number it must yield. The device tests open the slave side through openOn and push bytes
// from the master side. They collect input through the notificada signal, which the line emits
// when data is waiting and also when a write has drained, by calling readAll from its slot.
// ParityMarks, the port map read from a LineStore and the default device names are checked
// directly.
class TstQSerialLine : public QObject
{
    Q_OBJECT

private:
    // Maps port 1 to the given path, selects it, applies the ordinary settings and opens, stopping
    // at the first nonzero result. A failed comparison here returns from this helper only, not
    // from the calling test, so the caller has to notice the failure itself.
    static void openOn(QSerialLine &line, const QString &path)
    {
        line.setMapaPortas({{1, path}});
        QCOMPARE(line.setPortNumber(1), qint16(0));
        QCOMPARE(line.setSettings(QStringLiteral("9600,N,8,1")), qint16(0));
        QCOMPARE(line.open(), qint16(0));
    }

private Q_SLOTS:
    // Each text is speed, parity, data bits and stop bits; zero means accepted. An empty text
    // gives the same number as an empty speed, 8007. A missing stop-bits field gives 8009, just as
    // an unknown parity letter or three stop bits do.
    void settingsText_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("erro");
        QTest::newRow("ordinary") << "9600,N,8,1" << 0;
        QTest::newRow("7 bits even 2 stop") << "1200,E,7,2" << 0;
        QTest::newRow("odd parity 19200") << "19200,O,8,1" << 0;
        QTest::newRow("empty speed") << ",N,8,1" << 8007;
        QTest::newRow("empty parity") << "9600,,8,1" << 8009;
        QTest::newRow("parity letter unknown") << "9600,X,8,1" << 8009;
        QTest::newRow("data bits 0") << "9600,N,0,1" << 8008;
        QTest::newRow("stop bits 3") << "9600,N,8,3" << 8009;
        QTest::newRow("short text") << "9600,N,8" << 8009;
        QTest::newRow("empty text") << "" << 8007;
    }
    void settingsText()
    {
        QFETCH(QString, texto);
        QFETCH(int, erro);
        QSerialLine line;
        QCOMPARE(int(line.setSettings(texto)), erro);
        // A new line starts at 9600,N,8,1, so after a refusal the settings must still read exactly
        // that.
        if (erro != 0)
            QCOMPARE(line.settings(), QStringLiteral("9600,N,8,1")); // a refused text changes nothing
    }

    // PermissionError alone is taken as another program holding the port (8010). Only when
    // semPermissao says the user lacks the rights does the same Qt error become 8100.
    void openFailureNumbers_data()
    {
        QTest::addColumn<int>("qtErro");
        QTest::addColumn<bool>("semPermissao");
        QTest::addColumn<int>("numero");
        QTest::newRow("device missing") << int(QSerialPort::DeviceNotFoundError) << false << 8006;
        QTest::newRow("held by another program") << int(QSerialPort::PermissionError) << false << 8010;
        QTest::newRow("user lacks the rights") << int(QSerialPort::PermissionError) << true << 8100;
        QTest::newRow("already open") << int(QSerialPort::OpenError) << false << 8005;
        QTest::newRow("settings refused") << int(QSerialPort::UnsupportedOperationError) << false << 8015;
    }
    void openFailureNumbers()
    {
        QFETCH(int, qtErro);
        QFETCH(bool, semPermissao);
        QFETCH(int, numero);
        QCOMPARE(int(erroAbertura(QSerialPort::SerialPortError(qtErro), semPermissao)), numero);
    }

    // The message box for missing rights must point the user at the dialout group.
    void permissionDeniedShowsTheTruth()
    {
        const CaixaErro caixa = caixaErro(erroAbertura(QSerialPort::PermissionError, true));
        QVERIFY(caixa.texto.contains(QStringLiteral("dialout")));
        QCOMPARE(caixa.titulo, QStringLiteral(" ERRO")); // not a disk error
    }

    // One device held twice, a port change and a second open on an open line, then an unknown
    // device and an unmapped port. setPortNumber accepts port 8 with no map entry, so that failure
    // shows only at open, while port 0 is refused at once.
    void openFailuresOnRealDevices()
    {
        PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.error()));
        QSerialLine first;
        QLM_VERIFICA(openOn(first, pty.slavePath()));

        QSerialLine second; // the same device, held by "another program"
        second.setMapaPortas({{1, pty.slavePath()}});
        // No setPortNumber call is made here, yet the device mapped to 1 is reached, as the
        // PortaBloqueada result shows.
        QCOMPARE(second.open(), Erro::PortaBloqueada);
        QVERIFY(!second.isOpen());

        QCOMPARE(first.setPortNumber(2), Erro::PortaAberta); // not while open
        QCOMPARE(first.open(), Erro::PortaEmUso);

        QSerialLine missing;
        missing.setMapaPortas({{3, QStringLiteral("/dev/qlm-no-such-device")}});
        QCOMPARE(missing.setPortNumber(3), qint16(0));
        QCOMPARE(missing.open(), Erro::DispositivoInvalido);

        QSerialLine unmapped;
        QCOMPARE(unmapped.setPortNumber(8), qint16(0)); // a settings string with 7 in position 1
        QCOMPARE(unmapped.open(), Erro::NumeroPortaInvalido);
        QCOMPARE(unmapped.setPortNumber(0), Erro::NumeroPortaInvalido);
    }

    void permissionDeniedOnARealDevice()
    {
        // File permissions never stop root, so the expected refusal could not happen under it.
        if (::geteuid() == 0)
            QSKIP("root opens any device");
        QSerialLine line;
        line.setMapaPortas({{1, QStringLiteral("/dev/mem")}}); // never writable by a user
        QCOMPARE(line.open(), Erro::PortaSemPermissao);
    }

    // All 256 byte values, sent twice, must cross in both directions unchanged: nothing
    // translated, stripped or swallowed.
    void everyByteValueCrossesUntouched()
    {
        PtyPair pty;
        QSerialLine line;
        QLM_VERIFICA(openOn(line, pty.slavePath()));
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        all += all; // twice, so \377 and XON/XOFF appear in several places

        QByteArray got;
        // readAll drains what the line holds, so appending each lot rebuilds the stream in arrival
        // order.
        connect(&line, &SerialLine::notificada, this, [&] { got += line.readAll(); });
        QVERIFY(pty.write(all));
        // QTRY_COMPARE spins the event loop while it polls, which is what lets notificada fire.
        QTRY_COMPARE(got.size(), all.size());
        QCOMPARE(got, all);

        QCOMPARE(line.write(all), qint16(0));
        QTRY_COMPARE(pty.received().size(), all.size());
        QCOMPARE(pty.received(), all);
    }

    void characterByCharacterStreamIsReadInLots()
    {
        // A pseudo-terminal wakes its reader for every character written alone; the line reads
        // what follows a read in one lot after a short pause instead, losing and reordering
        // nothing. A line closed during the pause reads again once reopened.
        PtyPair pty;
        QSerialLine line;
        QLM_VERIFICA(openOn(line, pty.slavePath()));
        QEventLoop loop; // not QTest::qWait, which sleeps between its passes
        QByteArray got;
        int notifications = 0;
        // Quits the loop once all 100 characters are in, so the elapsed time covers just the
        // stream.
        connect(&line, &SerialLine::notificada, this, [&] {
            ++notifications;
            got += line.readAll();
            if (got.size() >= 100)
                loop.quit();
        });
        QByteArray sent;
        bool allWritten = true;
        QTimer writer;
        writer.setTimerType(Qt::PreciseTimer);
        // One letter per 1 ms tick, cycling from a to z, until 100 are sent. A failed write is
        // remembered rather than failing inside the slot.
        connect(&writer, &QTimer::timeout, this, [&] {
            if (sent.size() == 100) {
                writer.stop();
                return;
            }
            const QByteArray c(1, char('a' + sent.size() % 26));
            sent += c;
            allWritten = pty.write(c) && allWritten;
        });
        // Bounds the run to 10 s if characters go missing; the comparison below then shows what
        // did arrive.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QElapsedTimer took;
        took.start();
        writer.start(1);
        loop.exec();
        QVERIFY(allWritten);
        QCOMPARE(got, sent);
        // Read at most once per pause, plus the first read.
        const qint64 limit = took.elapsed() / QSerialLine::kPausaLeitura + 2;
        QVERIFY2(notifications <= limit, qPrintable(QStringLiteral("%1 > %2").arg(notifications).arg(limit)));

        // Reading x starts a new pause. The close and reopen fall inside it, and yz, written after
        // the reopen, must still arrive.
        QVERIFY(pty.write("x"));
        QTRY_COMPARE(got.size(), 101); // pausing now
        line.close();
        QCOMPARE(line.open(), qint16(0));
        QVERIFY(pty.write("yz"));
        QTRY_COMPARE(got, sent + "xyz");
    }

    // Suspension survives a close and open: recepcaoSuspensa still reports true afterwards. bc and
    // d stay in the pty until suspension is cleared, then arrive behind a, in order.
    void suspendedLineReadsNothingUntilResumed()
    {
        // A reader that cannot keep up stops the reads; what arrives meanwhile waits in the
        // device and comes, in order, when reading resumes. Neither the end of a read pause nor
        // a reopen starts reading while suspended.
        PtyPair pty;
        QSerialLine line;
        QLM_VERIFICA(openOn(line, pty.slavePath()));
        QByteArray got;
        connect(&line, &SerialLine::notificada, this, [&] { got += line.readAll(); });
        QVERIFY(pty.write("a"));
        QTRY_COMPARE(got, QByteArray("a")); // a read pause runs now
        line.setRecepcaoSuspensa(true);
        QVERIFY(pty.write("bc"));
        // Three pauses long, so a read timer started before the suspension has had every chance to
        // fire.
        QTest::qWait(3 * QSerialLine::kPausaLeitura);
        QCOMPARE(got, QByteArray("a"));
        line.close();
        QCOMPARE(line.open(), qint16(0));
        QVERIFY(pty.write("d"));
        QTest::qWait(3 * QSerialLine::kPausaLeitura);
        QCOMPARE(got, QByteArray("a"));
        QVERIFY(line.recepcaoSuspensa());
        line.setRecepcaoSuspensa(false);
        QTRY_COMPARE(got, QByteArray("abcd"));
    }

    // A write with nothing to read still emits notificada once the bytes have gone out, and
    // readAll then returns nothing.
    void writeNotifiesWhenTheTransmitBufferEmpties()
    {
        PtyPair pty;
        QSerialLine line;
        QLM_VERIFICA(openOn(line, pty.slavePath()));
        QSignalSpy spy(&line, &SerialLine::notificada);
        QCOMPARE(line.write("x"), qint16(0));
        QVERIFY(spy.wait(1000));
        QVERIFY(line.readAll().isEmpty());
    }

    // 0xFF 0xFF decodes to one 0xFF. 0xFF 0x00 followed by a byte marks that byte as a parity
    // error, and the three become '?'. The split rows cut a mark after its first or its second
    // byte, so the decoder must hold the partial mark across decode calls.
    void parityMarks_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QList<QByteArray>{"abc"} << QByteArray("abc");
        QTest::newRow("doubled 377") << QList<QByteArray>{QByteArray("a\xff\xff"
                                                                     "b")}
                                     << QByteArray("a\xff"
                                                   "b");
        QTest::newRow("bad parity") << QList<QByteArray>{QByteArray("a\xff\0x"
                                                                    "b",
                                                                    5)}
                                    << QByteArray("a?b");
        QTest::newRow("mark split after 377")
            << QList<QByteArray>{QByteArray("a\xff"), QByteArray("\0xb", 3)} << QByteArray("a?b");
        QTest::newRow("mark split after NUL")
            << QList<QByteArray>{QByteArray("a\xff\0", 3), QByteArray("xb")} << QByteArray("a?b");
        QTest::newRow("doubled 377 split")
            << QList<QByteArray>{QByteArray("\xff"), QByteArray("\xff")} << QByteArray("\xff");
    }
    void parityMarks()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QByteArray, expected);
        ParityMarks marks;
        QByteArray out;
        for (const QByteArray &r : reads)
            out += marks.decode(r);
        QCOMPARE(out, expected);
        // Every case ends on a complete mark, so nothing may be left held back.
        QVERIFY(!marks.hasPending());
    }

    // Port entries are COMn=device items in their own section of the Configuracao table. The name
    // is matched regardless of case, spaces around both parts are dropped, and an item not in that
    // form is skipped, so three items make a map of two.
    void portMapFromTheSettingsTable()
    {
        LineStore store;
        // A section 1 item written before the ports, so the lookup below shows the port section
        // leaves it alone.
        store.GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, QStringLiteral("C:\\QLM\\EST.DAT"), 1);
        store.GravaItem(Tabela::Configuracao, chaveSecao(kSecaoPortas), kFimSecao, QStringLiteral("COM1=/dev/ttyUSB0"),
                        1);
        store.GravaItem(Tabela::Configuracao, chaveSecao(kSecaoPortas), kFimSecao,
                        QStringLiteral(" com3 = /dev/ttyACM0 "), 2);
        store.GravaItem(Tabela::Configuracao, chaveSecao(kSecaoPortas), kFimSecao, QStringLiteral("lixo"), 3);

        const MapaPortas mapa = mapaPortas(store);
        QCOMPARE(mapa.size(), 2);
        QCOMPARE(mapa.value(1), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(mapa.value(3), QStringLiteral("/dev/ttyACM0"));

        // The program's own lookups still find section #1#, never the port map.
        QCOMPARE(store.LeItem(Tabela::Configuracao, QStringLiteral("\x04#1"), kFimSecao, 1),
                 QStringLiteral("C:\\QLM\\EST.DAT"));
        // A port absent from the map falls back to dispositivoPadrao.
        QSerialLine line;
        line.setMapaPortas(mapa);
        QCOMPARE(line.dispositivo(1), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(line.dispositivo(2), dispositivoPadrao(2));
    }

    // With no port section the map is empty. On Linux the defaults run from port 1 at /dev/ttyS0
    // to port 4 at /dev/ttyS3, and port 5 has no default on any platform.
    void noPortMapGivesTheDefaults()
    {
        LineStore store;
        QVERIFY(mapaPortas(store).isEmpty());
#ifdef Q_OS_LINUX
        QCOMPARE(dispositivoPadrao(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(dispositivoPadrao(4), QStringLiteral("/dev/ttyS3"));
#endif
        QVERIFY(dispositivoPadrao(5).isEmpty());
    }

    // Closing the master side makes the slave device fail. The line must emit linhaPerdida exactly
    // once, close itself, refuse writes, and keep the data it read before.
    void vanishedDeviceIsReportedOnceAndClosed()
    {
        PtyPair pty;
        QSerialLine line;
        QLM_VERIFICA(openOn(line, pty.slavePath()));
        QByteArray got;
        connect(&line, &SerialLine::notificada, this, [&] { got += line.readAll(); });
        QSignalSpy lost(&line, &SerialLine::linhaPerdida);

        QVERIFY(pty.write("antes"));
        QTRY_COMPARE(got, QByteArray("antes"));
        pty.closeMaster();
        QVERIFY(lost.wait(2000));
        QCOMPARE(lost.size(), 1);
        QVERIFY(!line.isOpen());
        QCOMPARE(line.write("x"), Erro::DispositivoNaoAberto);
        QVERIFY(!lost.wait(300)); // closed on the first error: no flood of further reports
        QCOMPARE(got, QByteArray("antes"));
    }
};

QTEST_GUILESS_MAIN(TstQSerialLine)
#include "tst_qserialline.moc"
