// The simulated station's alarm cues, on its own clock: a variable forced to a value over a window
// of the station's time, and a station that falls silent after a number of answers and speaks again.

#include "estacaosimulada.h"

#include <QTest>

// Drives an EstacaoSimulada on a clock the test owns: each request first sets that clock, then
// sends one variables request and gathers whatever the station emits before returning. The first
// pair of tests checks how "position:value:start[:end]" text, in seconds, is read into a Sinal.
// The second checks that the forced value replaces the chosen variable from the start millisecond
// up to, but not including, the end. The last one records each request as R (answered) or -
// (silent) and compares the sequence.
class TstEstacaoAlarme : public QObject
{
    Q_OBJECT

    // The answer to one variables request at simulated time t (empty when none came).
    static QByteArray pede(EstacaoSimulada &e, qint64 &relogio, qint64 t)
    {
        // The clock lambda reads this same variable, so setting it before recebe makes the request
        // happen at time t.
        relogio = t;
        QByteArray resposta;
        // Only what is emitted during recebe is gathered, so the tests set a zero delay to get the
        // answer before this returns.
        auto c = QObject::connect(&e, &EstacaoSimulada::responde, [&](const QByteArray &b) { resposta += b; });
        e.recebe("\x05"
                 "B0001\r3,3,3,3\r");
        // Without this, a later emission would append through the reference to a local that no
        // longer exists.
        QObject::disconnect(c);
        return resposta;
    }

private Q_SLOTS:
    void leSinal_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("posicao");
        QTest::addColumn<qint64>("de");
        QTest::addColumn<qint64>("ate");
        QTest::newRow("a window") << "1:0.2:60:180" << true << 1 << qint64(60000) << qint64(180000);
        // Seconds may be fractional (1.5 s becomes 1500 ms), and with no end part ateMs is -1.
        QTest::newRow("for good, fractional second") << "3:ALTA:1.5" << true << 3 << qint64(1500) << qint64(-1);
        QTest::newRow("end before start") << "1:0.2:60:30" << false << 0 << qint64(0) << qint64(0);
        QTest::newRow("position 0") << "0:0.2:60" << false << 0 << qint64(0) << qint64(0);
        QTest::newRow("no value") << "1::60" << false << 0 << qint64(0) << qint64(0);
        QTest::newRow("too few parts") << "1:0.2" << false << 0 << qint64(0) << qint64(0);
    }
    void leSinal()
    {
        QFETCH(QString, texto);
        QFETCH(bool, ok);
        Sinal s;
        // The leading :: calls the free parser, not this slot of the same name.
        QCOMPARE(::leSinal(texto, &s), ok);
        if (ok) {
            QTEST(s.posicao, "posicao");
            QTEST(s.deMs, "de");
            QTEST(s.ateMs, "ate");
        }
    }

    void variavelNaJanelaDoSinal()
    {
        EstacaoSimulada e;
        qint64 relogio = 0;
        e.setRelogio([&] { return relogio; });
        e.setAtraso(0);
        e.setVariaveis({QStringLiteral("3.42"), QStringLiteral("LIGADA")});
        e.setSinal({1, QStringLiteral("0.20"), 60000, 180000});
        // 59999 is one millisecond before the window opens, so the real 3.42 comes back.
        QCOMPARE(pede(e, relogio, 59999), QByteArray("V/3.42/LIGADA/\r\n"));
        QCOMPARE(pede(e, relogio, 60000), QByteArray("V/0.20/LIGADA/\r\n"));
        QCOMPARE(pede(e, relogio, 179999), QByteArray("V/0.20/LIGADA/\r\n"));
        // At 180000 the real value is back: the window's end is exclusive.
        QCOMPARE(pede(e, relogio, 180000), QByteArray("V/3.42/LIGADA/\r\n"));
    }

    void caladaDepoisDeNRespostas()
    {
        EstacaoSimulada e;
        qint64 relogio = 0;
        e.setRelogio([&] { return relogio; });
        e.setAtraso(0);
        e.setVariaveis({QStringLiteral("1")});
        // Two answers, then three silent requests, then answers again, which gives RR---RR over
        // seven requests.
        e.setSilencio(2, 3);
        QString respostas;
        for (int i = 0; i < 7; ++i)
            respostas += pede(e, relogio, i).isEmpty() ? u'-' : u'R';
        QCOMPARE(respostas, QStringLiteral("RR---RR"));

        e.setSilencio(1, 0); // for good
        respostas.clear();
        // setSilencio keeps the count of answers given, so with a limit of one the very first
        // request here is already past it.
        for (int i = 0; i < 4; ++i)
            respostas += pede(e, relogio, i).isEmpty() ? u'-' : u'R';
        QCOMPARE(respostas, QStringLiteral("----")); // four answers already given
    }
};

QTEST_GUILESS_MAIN(TstEstacaoAlarme)
#include "tst_estacaoalarme.moc"
