// Timed reading on the virtual clock: the interval, skipped ticks, holding and its release.

#include "page/leituraautomatica.h"
#include "tests/support/virtualclock.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Each slot builds its own clock and LeituraAutomatica, so no state carries from one test to the
// next. Times in the checks are virtual milliseconds from the clock's start, while setIntervalo
// takes seconds, as 10 giving 0, 10000 and 20000 ms shows.
class TstLeituraAutomatica : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leNoInicioEACadaIntervalo();
    void linhaOcupadaSaltaEConta();
    void leituraLongaSaltaOsTiquesVencidos();
    void esperaGuardaAFaseELeAoLiberar();
    void desligaPara();
    void intervaloLimitado_data();
    void intervaloLimitado();
    void textoDeEstado();
    void chaveSemBarras();
};

namespace {
// Couples a virtual clock to a LeituraAutomatica driven by it. The reading is replaced by a lambda
// that logs when it was asked for, optionally spends time and returns whatever result the test has
// set.
struct Relogio
{
    VirtualClock clock;
    // Declared after clock on purpose: members are built in declaration order, and this
    // initializer hands clock to leitura.
    LeituraAutomatica leitura{clock};
    QList<qint64> instantes; // virtual ms of each reading asked for
    // Read at every call, so a test can change the outcome between advances and only later
    // readings see it.
    LeituraAutomatica::Resultado proximo = LeituraAutomatica::Resultado::Lida;
    int duracao = 0; // ms each reading waits

    Relogio()
    {
        leitura.setLeitura([this] {
            // Logged before the wait, so each entry is the time a reading started, not when it
            // ended.
            instantes << clock.ms();
            if (duracao)
                clock.wait(duracao);
            return proximo;
        });
    }
};
} // namespace

void TstLeituraAutomatica::leNoInicioEACadaIntervalo()
{
    Relogio r;
    r.leitura.setIntervalo(10);
    r.leitura.liga();
    // The first reading is at 0. With 10 s, the advance to 35 s adds 10, 20 and 30 s; 40 s is not
    // reached.
    r.clock.advance(35000);
    QCOMPARE(r.instantes, (QList<qint64>{0, 10000, 20000, 30000}));
    QCOMPARE(r.leitura.lidas(), 4);
    QCOMPARE(r.leitura.saltadas(), 0);
}

void TstLeituraAutomatica::linhaOcupadaSaltaEConta()
{
    Relogio r;
    r.leitura.setIntervalo(5);
    r.proximo = LeituraAutomatica::Resultado::LinhaOcupada;
    r.leitura.liga();
    // The reading at 0 comes back busy and counts as skipped, not as read. After the switch to
    // Lida, only 5 s and 10 s are read, so lidas is 2.
    r.clock.advance(100);
    r.proximo = LeituraAutomatica::Resultado::Lida;
    r.clock.advance(10000);
    // The busy tick is not queued: the next reading keeps the schedule.
    QCOMPARE(r.instantes, (QList<qint64>{0, 5000, 10000}));
    QCOMPARE(r.leitura.saltadas(), 1);
    QCOMPARE(r.leitura.lidas(), 2);
}

void TstLeituraAutomatica::leituraLongaSaltaOsTiquesVencidos()
{
    Relogio r;
    r.leitura.setIntervalo(5);
    // A 12 s reading started at 0 runs past the ticks due at 5 and 10 s. Both count as skipped,
    // and the next reading is at 15 s, which keeps the 5 s phase rather than restarting from 12 s.
    r.duracao = 12000; // outlasts two intervals
    r.leitura.liga();
    r.clock.advance(1);
    r.duracao = 0;
    r.clock.advance(10000);
    QCOMPARE(r.instantes, (QList<qint64>{0, 15000, 20000}));
    QCOMPARE(r.leitura.saltadas(), 2);
}

void TstLeituraAutomatica::esperaGuardaAFaseELeAoLiberar()
{
    Relogio r;
    r.leitura.setIntervalo(10);
    r.leitura.liga();
    r.clock.advance(2000);
    // Two independent holds are set at 2 s. proxima is invalid while either is on, and the tick
    // due at 10 s falls inside them.
    r.leitura.setEspera(LeituraAutomatica::Espera::PortaPerdida, true);
    r.leitura.setEspera(LeituraAutomatica::Espera::Terminal, true);
    QVERIFY(!r.leitura.proxima().isValid());
    r.clock.advance(20000); // 22 s: nothing read while held
    r.leitura.setEspera(LeituraAutomatica::Espera::PortaPerdida, false);
    r.clock.advance(1000);
    // At 23 s only PortaPerdida is released, and nothing is read yet.
    QCOMPARE(r.instantes, (QList<qint64>{0})); // the terminal still holds it
    r.leitura.setEspera(LeituraAutomatica::Espera::Terminal, false);
    r.clock.advance(0);
    r.clock.advance(8000);
    // Due at 10 s while held: read at release (23 s), then the next due time of the schedule (30 s).
    QCOMPARE(r.instantes, (QList<qint64>{0, 23000, 30000}));
    // A tick missed while held is read late at the release, not counted as skipped.
    QCOMPARE(r.leitura.saltadas(), 0);
}

void TstLeituraAutomatica::desligaPara()
{
    Relogio r;
    r.leitura.setIntervalo(5);
    r.leitura.liga();
    // With a 5 s interval, 6 s gives readings at 0 and 5 s; the 60 s after desliga adds none.
    r.clock.advance(6000);
    r.leitura.desliga();
    r.clock.advance(60000);
    QCOMPARE(r.instantes.size(), 2);
    QVERIFY(!r.leitura.proxima().isValid());
    QVERIFY(r.leitura.textoEstado(QLocale::c()).isEmpty());
}

void TstLeituraAutomatica::intervaloLimitado_data()
{
    QTest::addColumn<int>("pedido");
    QTest::addColumn<int>("guardado");
    // setIntervalo clamps to the range 5 to 86400 seconds (one day), with values at the limits
    // kept as given.
    QTest::newRow("abaixo do mínimo") << 1 << 5;
    QTest::newRow("mínimo") << 5 << 5;
    QTest::newRow("padrão") << 30 << 30;
    QTest::newRow("um dia") << 86400 << 86400;
    QTest::newRow("acima de um dia") << 90000 << 86400;
}

void TstLeituraAutomatica::intervaloLimitado()
{
    QFETCH(int, pedido);
    QFETCH(int, guardado);
    VirtualClock clock;
    LeituraAutomatica leitura(clock);
    leitura.setIntervalo(pedido);
    QCOMPARE(leitura.intervalo(), guardado);
}

void TstLeituraAutomatica::textoDeEstado()
{
    Relogio r; // the virtual clock starts at 12:00:00
    r.leitura.setIntervalo(30);
    r.leitura.liga();
    r.clock.advance(1000);
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    // One second after liga, the next tick with a 30 s interval falls at 12:00:30.
    QCOMPARE(r.leitura.textoEstado(pt), QStringLiteral("Leitura automática: próxima às 12:00:30"));
    r.proximo = LeituraAutomatica::Resultado::LinhaOcupada;
    // The reading at 30 s comes back busy, so the text shows the next time, 12:01:00, and one
    // skipped reading.
    r.clock.advance(30000);
    QCOMPARE(r.leitura.textoEstado(pt),
             QStringLiteral("Leitura automática: próxima às 12:01:00 (1 saltada por linha ocupada)"));
    // A dial that did not connect is counted apart: the line was free, the call was not made.
    r.proximo = LeituraAutomatica::Resultado::SemConexao;
    r.clock.advance(30000);
    QCOMPARE(r.leitura.semConexao(), 1);
    QCOMPARE(r.leitura.saltadas(), 1);
    QCOMPARE(r.leitura.textoEstado(pt),
             QStringLiteral("Leitura automática: próxima às 12:01:30 (1 saltada por linha ocupada, 1 sem conexão)"));
    r.leitura.setEspera(LeituraAutomatica::Espera::PortaPerdida, true);
    // While held, the wait replaces the next time in the text, but both counters stay in it.
    QCOMPARE(r.leitura.textoEstado(pt), QStringLiteral("Leitura automática: aguardando a porta serial (1 saltada por "
                                                       "linha ocupada, 1 sem conexão)"));
}

void TstLeituraAutomatica::chaveSemBarras()
{
    // Two files whose paths differ only by their folders keep two intervals.
    QTemporaryDir pasta;
    QSettings prefs(pasta.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    prefs.setValue(chaveIntervalo(QStringLiteral("/a/B.dat")), 10);
    prefs.setValue(chaveIntervalo(QStringLiteral("/b/B.dat")), 60);
    QCOMPARE(prefs.value(chaveIntervalo(QStringLiteral("/a/B.dat"))).toInt(), 10);
    QCOMPARE(prefs.value(chaveIntervalo(QStringLiteral("/b/B.dat"))).toInt(), 60);
    // QSettings treats '/' in a key as a group separator, so the key keeps a single one whatever
    // the path holds.
    QCOMPARE(chaveIntervalo(QStringLiteral("/a/B.dat")).count(u'/'), 1);
}

QTEST_GUILESS_MAIN(TstLeituraAutomatica)
#include "tst_leituraautomatica.moc"
