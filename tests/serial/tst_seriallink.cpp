// The receive path and the waits: buffer trim, Recebendo and the quiet timer, the report of
// every input, the activity pulse, Espera and EsperaSilencio (stretching and bounded) in
// virtual time, the guard and its holder, and how write failures are answered.

#include "fakeline.h"
#include "serial/clock.h"
#include "serial/seriallink.h"
#include "store/errors.h"
#include "virtualclock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Tests SerialLink's receive path and its waits over a FakeLine, mostly on a VirtualClock whose
// advance and at calls move time and run scheduled actions, so waits finish at once and to the
// exact ms. deliver pushes data as if it had been read from the line; notifyOnly signals with no
// data. The link keeps a trimmed buffer, derives Recebendo from the time of the last notification,
// and emits recebido and atividade. The guard, write failures and the number kept after them are
// checked directly.
class TstSerialLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Once a delivery takes the buffer past 8191 bytes, the oldest 4096 go, once per delivery.
    // 8191+1 reaches 8192 and keeps the last 4096; 8190+1 stays at 8191; 0+10000 drops 4096 a
    // single time, leaving 5904.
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
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        QByteArray stream;
        for (int i = 0; i < before + read; ++i)
            stream.append(char('A' + (i * 7 + i / 26) % 26));
        if (before > 0)
            line.deliver(stream.left(before));
        line.deliver(stream.mid(before));
        QCOMPARE(link.buffer().size(), size);
        QCOMPARE(link.buffer(), stream.mid(firstKept));
    }

    // Recebendo holds until 500 ms after the latest notification, with or without data. The
    // notifyOnly at 300 pushes the end to 800, so 799 still counts as receiving and 800 does not.
    // A notification without data touches neither the buffer nor atividade.
    void recebendoLastsExactly500MsAfterTheLastNotification()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        QVERIFY(!link.Recebendo());
        line.deliver("abc");
        QVERIFY(link.Recebendo());
        clock.advance(300);
        QSignalSpy atividade(&link, &SerialLink::atividade);
        line.notifyOnly(); // no data: only marks the line
        QCOMPARE(link.buffer(), QByteArray("abc"));
        QCOMPARE(atividade.size(), 0);
        clock.advance(499);
        QVERIFY(link.Recebendo());
        clock.advance(1);
        QVERIFY(!link.Recebendo());
    }

    // recebido carries each read in full even when a trim follows. atividade fires on every change
    // to the buffer: once for a plain append, twice for an append that trims, and once for
    // clearing a non-empty buffer.
    void everyInputIsReportedAsRead()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        QSignalSpy recebido(&link, &SerialLink::recebido);
        QSignalSpy atividade(&link, &SerialLink::atividade);

        line.deliver("primeiro");
        QCOMPARE(recebido.size(), 1);
        QCOMPARE(recebido.at(0).at(0).toByteArray(), QByteArray("primeiro"));
        QCOMPARE(atividade.size(), 1);

        line.deliver(QByteArray(8200, 'x')); // brings a trim: the report still has all that was read
        QCOMPARE(recebido.size(), 2);
        QCOMPARE(recebido.at(1).at(0).toByteArray(), QByteArray(8200, 'x'));
        QCOMPARE(atividade.size(), 3); // append and trim

        line.notifyOnly();
        QCOMPARE(recebido.size(), 2);
        link.clearBuffer();
        QCOMPARE(atividade.size(), 4);
        link.clearBuffer(); // already empty: no change
        QCOMPARE(atividade.size(), 4);
    }

    // A wait of zero or less returns without running the event loop, as the zero-interval timer
    // left unfired shows, and moves no virtual time.
    void esperaZeroReturnsAtOnce()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        bool fired = false;
        QTimer due; // owned here, so it cannot fire after the test
        connect(&due, &QTimer::timeout, this, [&] { fired = true; });
        due.start(0);
        link.Espera(0);
        link.Espera(-5);
        QVERIFY(!fired); // no event was processed
        QCOMPARE(clock.ms(), 0);
    }

    // Espera ends exactly at its time and runs what falls due inside it: the action at 100, but
    // not the one at 501.
    void esperaServesEventsAndLastsItsTime()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        qint64 firedAt = -1;
        clock.at(100, [&] { firedAt = clock.ms(); });
        clock.at(501, [&] { firedAt = -2; }); // after the wait: not served by it
        link.Espera(500);
        QCOMPARE(clock.ms(), 500);
        QCOMPARE(firedAt, 100);
    }

    // EsperaSilencio in 500 ms steps: when it ends, given the times (ms) at which input arrives.
    void esperaSilencio_data()
    {
        // Silence is judged at the end of each 500 ms step, and a step that saw input is followed
        // by another. With input at 499 and 501, the first two steps each see one and the third is
        // quiet, ending at 1500. limite bounds the whole wait and makes it return false. A bound
        // of 1200 inside the third step still ends when that step closes, at 1500.
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<int>("limite");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<int>("ends");
        QTest::newRow("idle line: one step") << QList<int>{} << 30000 << true << 500;
        QTest::newRow("input in the first step: two") << QList<int>{200} << 30000 << true << 1000;
        QTest::newRow("input a moment after a step ends: one more") << QList<int>{499, 501} << 30000 << true << 1500;
        // Every 300 ms up to 1500: the step ending at 2000 is the first 500 ms after the last.
        QTest::newRow("talking line stretches it") << QList<int>{300, 600, 900, 1200, 1500} << 30000 << true << 2000;
        QList<int> flood;
        for (int ms = 50; ms < 5000; ms += 50)
            flood << ms;
        QTest::newRow("flood ends at the bound") << flood << 1500 << false << 1500;
        QTest::newRow("a bound between steps ends after a whole step") << flood << 1200 << false << 1500;
    }
    void esperaSilencio()
    {
        QFETCH(QList<int>, arrivals);
        QFETCH(int, limite);
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        link.setLimiteSilencio(limite);
        clock.advance(500); // the timer that runs from the start has ticked
        QVERIFY(!link.Recebendo());
        const qint64 start = clock.ms();
        for (int ms : arrivals)
            clock.at(ms, [&line] { line.deliver("x"); });
        QTEST(link.EsperaSilencio(), "quiet");
        QTEST(int(clock.ms() - start), "ends");
    }

    // The same contract on the real SystemClock: at least 200 ms pass, and a timer due at 20 ms is
    // served during the wait.
    void systemClockWaitServesEventsAndLastsItsTime()
    {
        SystemClock clock;
        FakeLine line;
        SerialLink link(line, clock);
        bool fired = false;
        QTimer::singleShot(20, &link, [&] { fired = true; });
        QElapsedTimer t;
        t.start();
        link.Espera(200);
        QVERIFY2(t.elapsed() >= 200, qPrintable(QString::number(t.elapsed())));
        QVERIFY(fired);
    }

    // A ReservaLinha naming a holder takes the link, and a second reservation fails without
    // changing the holder; leaving the scope frees it. reserva with no argument records Comando as
    // the holder.
    void guard()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        QCOMPARE(link.detentor(), SerialLink::Detentor::Nenhum);
        {
            ReservaLinha primeira(link, SerialLink::Detentor::Configuracao);
            QVERIFY(primeira.obtida());
            QVERIFY(link.ocupado());
            QCOMPARE(link.detentor(), SerialLink::Detentor::Configuracao);
            ReservaLinha segunda(link);
            QVERIFY(!segunda.obtida());
            QCOMPARE(link.detentor(), SerialLink::Detentor::Configuracao);
        }
        QVERIFY(!link.ocupado());
        QVERIFY(link.reserva());
        QCOMPARE(link.detentor(), SerialLink::Detentor::Comando);
        link.libera();
        QVERIFY(!link.ocupado());
    }

    // Each failed write emits falhaEscrita with the same number it returns, and a successful write
    // emits nothing. A lost line is reported through linhaPerdida, carrying the loss's own number.
    void writeFailuresAreAnsweredAndSignalled()
    {
        VirtualClock clock;
        FakeLine line(clock);
        SerialLink link(line, clock);
        QSignalSpy falhas(&link, &SerialLink::falhaEscrita);
        QCOMPARE(link.write("x"), Erro::DispositivoNaoAberto);
        QCOMPARE(falhas.size(), 1);
        QCOMPARE(falhas.at(0).at(0).value<qint16>(), Erro::DispositivoNaoAberto);

        QCOMPARE(line.open(), qint16(0));
        QCOMPARE(link.write("ok"), qint16(0));
        QCOMPARE(falhas.size(), 1);
        line.failOn(QStringLiteral("write"), Erro::EstadoDaCom);
        QCOMPARE(link.write("x"), Erro::EstadoDaCom);
        QCOMPARE(falhas.size(), 2);

        QSignalSpy perdida(&link, &SerialLink::linhaPerdida);
        line.lose(Erro::DispositivoInvalido);
        QCOMPARE(perdida.size(), 1);
        QCOMPARE(perdida.at(0).at(0).value<qint16>(), Erro::DispositivoInvalido);
    }

    // The number the program keeps after a failed write.
    void numberKeptAfterAFailedWrite_data()
    {
        // A closed line with a nonzero number keeps that number whatever fails next, so 8010 then
        // 8012 stays 8010. An open line, or a current number of zero, takes the new one.
        QTest::addColumn<int>("atual");
        QTest::addColumn<int>("novo");
        QTest::addColumn<bool>("aberta");
        QTest::addColumn<int>("mantido");
        QTest::newRow("first failure") << 0 << 8012 << false << 8012;
        QTest::newRow("a closed line keeps what closed it") << 8010 << 8012 << false << 8010;
        QTest::newRow("a lost device stays the reason") << 8006 << 8012 << false << 8006;
        QTest::newRow("an open line records the new failure") << 8010 << 8015 << true << 8015;
    }
    void numberKeptAfterAFailedWrite()
    {
        QFETCH(int, atual);
        QFETCH(int, novo);
        QFETCH(bool, aberta);
        QTEST(int(numErroAposEscrita(qint16(atual), qint16(novo), aberta)), "mantido");
    }
};

QTEST_GUILESS_MAIN(TstSerialLink)
#include "tst_seriallink.moc"
