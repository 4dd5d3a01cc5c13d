// The receive path and the waits: buffer trim, Recebendo and the quiet timer, the copy to the
// terminal, the activity pulse, Espera and EsperaSilencio (stretching and bounded), the guard
// and how write failures are recorded.

#include "fakeline.h"
#include "serial/seriallink.h"
#include "store/appstate.h"
#include "store/errors.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TstSerialLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bufferTrim_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("firstKept"); // 0-based index, in the whole stream, of the first byte kept
        QTest::newRow("one short plus one") << 8191 << 1 << 4096 << 4096;
        QTest::newRow("two short plus one") << 8190 << 1 << 8191 << 0;
        QTest::newRow("empty plus 10000 trims once") << 0 << 10000 << 5904 << 4096;
        QTest::newRow("half plus half") << 4096 << 4096 << 4096 << 4096;
    }
    void bufferTrim()
    {
        QFETCH(int, before);
        QFETCH(int, read);
        QFETCH(int, size);
        QFETCH(int, firstKept);
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        QByteArray stream;
        for (int i = 0; i < before + read; ++i)
            stream.append(char('A' + (i * 7 + i / 26) % 26));
        if (before > 0)
            line.deliver(stream.left(before));
        line.deliver(stream.mid(before));
        QCOMPARE(link.buffer().size(), size);
        QCOMPARE(link.buffer(), stream.mid(firstKept));
    }

    void notificationWithoutDataOnlyMarksTheLine()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        line.deliver("abc");
        QTRY_VERIFY(!link.Recebendo());
        QSignalSpy atividade(&link, &SerialLink::atividade);

        QElapsedTimer t;
        t.start();
        line.notifyOnly();
        QVERIFY(link.Recebendo());
        QCOMPARE(link.buffer(), QByteArray("abc"));
        QCOMPARE(atividade.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!link.Recebendo(), 2000);
        QVERIFY2(t.elapsed() >= 495, qPrintable(QString::number(t.elapsed())));
    }

    void terminalGetsOnlyTheNewInputWhileOpen()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        QSignalSpy terminal(&link, &SerialLink::textoTerminal);
        QSignalSpy atividade(&link, &SerialLink::atividade);

        line.deliver("fechado");
        QCOMPARE(terminal.size(), 0);
        QCOMPARE(atividade.size(), 1);

        state.TerminalAberto = true;
        line.deliver(QByteArray(8200, 'x')); // brings a trim: the terminal still gets what was read
        QCOMPARE(terminal.size(), 1);
        QCOMPARE(terminal.at(0).at(0).toByteArray(), QByteArray(8200, 'x'));
        QCOMPARE(atividade.size(), 3); // append and trim

        link.clearBuffer();
        QCOMPARE(atividade.size(), 4);
        link.clearBuffer(); // already empty: no change
        QCOMPARE(atividade.size(), 4);
        QCOMPARE(terminal.size(), 1);
    }

    void esperaZeroReturnsAtOnce()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        bool fired = false;
        QTimer due; // owned here, so it cannot fire after the test
        connect(&due, &QTimer::timeout, this, [&] { fired = true; });
        due.start(0);
        link.Espera(0);
        link.Espera(-5);
        QVERIFY(!fired); // no event was processed
    }

    void esperaServesEventsAndLastsItsTime()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        qint64 firedAt = -1;
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(100, &link, [&] { firedAt = t.elapsed(); });
        link.Espera(500);
        const qint64 took = t.elapsed();
        QVERIFY2(took >= 500 && took < 700, qPrintable(QString::number(took)));
        QVERIFY(firedAt >= 100 && firedAt < 500);
    }

    void esperaSilencioOnAnIdleLineTakesOneStep()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        QTRY_VERIFY(!link.Recebendo()); // the timer that runs from the start has ticked
        QElapsedTimer t;
        t.start();
        QVERIFY(link.EsperaSilencio());
        QVERIFY2(t.elapsed() >= 500 && t.elapsed() < 700, qPrintable(QString::number(t.elapsed())));
    }

    void esperaSilencioStretchesWhileTheLineTalks()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        QTRY_VERIFY(!link.Recebendo());
        QElapsedTimer t;
        t.start();
        qint64 last = 0;
        QTimer every300;
        every300.setTimerType(Qt::PreciseTimer);
        int sent = 0;
        connect(&every300, &QTimer::timeout, this, [&] {
            if (++sent > 5) {
                every300.stop();
                return;
            }
            last = t.elapsed();
            line.deliver("x");
        });
        every300.start(300);
        QVERIFY(link.EsperaSilencio());
        const qint64 took = t.elapsed();
        QCOMPARE(sent, 6);
        // Ends at the first 500 ms step that ends at least 500 ms after the last arrival (1500 ms):
        // the step ending at 2000 ms at the earliest, 2500 ms at the latest.
        QVERIFY2(took >= last + 500, qPrintable(QStringLiteral("%1 %2").arg(took).arg(last)));
        QVERIFY2(took < 2700, qPrintable(QString::number(took)));
        QCOMPARE(link.buffer(), QByteArray("xxxxx"));
    }

    void esperaSilencioIsBounded()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        link.setLimiteSilencio(1500);
        QTimer flood;
        connect(&flood, &QTimer::timeout, this, [&] { line.deliver("y"); });
        flood.start(50);
        QElapsedTimer t;
        t.start();
        QVERIFY(!link.EsperaSilencio());
        QVERIFY2(t.elapsed() >= 1500 && t.elapsed() < 2200, qPrintable(QString::number(t.elapsed())));
    }

    void guard()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        {
            ReservaLinha primeira(link);
            QVERIFY(primeira.obtida());
            QVERIFY(link.ocupado());
            ReservaLinha segunda(link);
            QVERIFY(!segunda.obtida());
        }
        QVERIFY(!link.ocupado());
        QVERIFY(link.reserva());
        link.libera();
    }

    void writeFailuresAreRecorded()
    {
        FakeLine line;
        AppState state;
        SerialLink link(line, state);
        QCOMPARE(link.write("x"), Erro::DispositivoNaoAberto);
        QCOMPARE(state.NumErro, Erro::DispositivoNaoAberto);

        // A line that closed after a failure keeps the number of that failure.
        state.NumErro = Erro::PortaBloqueada;
        QCOMPARE(link.write("x"), Erro::DispositivoNaoAberto);
        QCOMPARE(state.NumErro, Erro::PortaBloqueada);

        QCOMPARE(line.open(), qint16(0));
        state.NumErro = 0;
        QCOMPARE(link.write("ok"), qint16(0));
        QCOMPARE(state.NumErro, qint16(0));

        QSignalSpy perdida(&link, &SerialLink::linhaPerdida);
        line.lose(Erro::DispositivoInvalido);
        QCOMPARE(perdida.size(), 1);
        QCOMPARE(state.NumErro, Erro::DispositivoInvalido);
        QCOMPARE(link.write("x"), Erro::DispositivoNaoAberto);
        QCOMPARE(state.NumErro, Erro::DispositivoInvalido);
    }
};

QTEST_GUILESS_MAIN(TstSerialLink)
#include "tst_seriallink.moc"
