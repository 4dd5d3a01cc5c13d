// The round's schedule across runs on the virtual clock: a daily round left armed is armed again
// when the program starts before or after its time and runs once a day; a start missed while the
// program was closed runs once at start only when the user chose so; the run's own end keeps the
// schedule armed, the user's "Parar" does not.

#include "arquivoestacao.h"
#include "executorroteiro.h"
#include "ronda/retomadaagenda.h"
#include "ronda/ronda.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(RetomadaAgenda::Retomada)

namespace {
const QDate kDia(2026, 6, 15);
const QTime kHora(6, 0);

// One run of the program: its clock, the round and the schedule kept in the preferences.
struct Execucao
{
    explicit Execucao(const QString &preferencias, const QDateTime &inicio)
        : clock(inicio), settings(preferencias, QSettings::IniFormat)
    {
        QObject::connect(&ronda, &Ronda::iniciada, &ronda, [this] { inicios << clock.currentDateTime(); });
    }
    VirtualClock clock;
    QSettings settings;
    ExecutorRoteiro executor{clock};
    Ronda ronda{executor, clock};
    RetomadaAgenda retomada{ronda, settings, clock};
    QList<QDateTime> inicios;

    void avanca(qint64 ms)
    {
        while (ms > 0) {
            const int passo = int(qMin<qint64>(ms, 3600000));
            clock.advance(passo);
            ms -= passo;
        }
    }
};
} // namespace

class TstRetomadaAgenda : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A daily round at 06:00 armed the evening before, and that run closed.
    QString armadaNaVespera(bool executarPerdida)
    {
        const QString preferencias = m_dir.filePath(QStringLiteral("%1.ini").arg(++m_n));
        Execucao e(preferencias, QDateTime(kDia.addDays(-1), QTime(20, 0)));
        ConfigRonda config;
        config.arquivos = {escreveArquivo(m_dir.path(), QStringLiteral("d.dat"),
                                          arquivoEstacao(QStringLiteral("12010100"), R"( 2,"0003","", 0,"ATDT")"))};
        config.agenda = Agenda{Agenda::Quando::Diaria, kHora, 6, executarPerdida};
        gravaConfigRonda(e.settings, config);
        e.ronda.agenda(config);
        e.retomada.encerrando();
        e.ronda.para(); // as the run's end does
        return preferencias;
    }
    int m_n = 0;

private Q_SLOTS:
    void diariaRetomada_data()
    {
        QTest::addColumn<QTime>("abertura");
        QTest::addColumn<bool>("executarPerdida");
        QTest::addColumn<RetomadaAgenda::Retomada>("retomada");
        QTest::addColumn<QList<QDateTime>>("inicios"); // over the two days that follow
        const QDateTime hoje(kDia, kHora), amanha(kDia.addDays(1), kHora), depois(kDia.addDays(2), kHora);
        QTest::newRow("aberto antes da hora")
            << QTime(5, 0) << false << RetomadaAgenda::Retomada::Armada << QList<QDateTime>{hoje, amanha};
        QTest::newRow("aberto antes da hora, executar perdida")
            << QTime(5, 0) << true << RetomadaAgenda::Retomada::Armada << QList<QDateTime>{hoje, amanha};
        QTest::newRow("aberto depois: perdida não roda")
            << QTime(9, 0) << false << RetomadaAgenda::Retomada::Armada << QList<QDateTime>{amanha, depois};
        QTest::newRow("aberto depois, executar perdida: roda uma vez ao abrir")
            << QTime(9, 0) << true << RetomadaAgenda::Retomada::PerdidaIniciada
            << QList<QDateTime>{QDateTime(kDia, QTime(9, 0)), amanha, depois};
    }
    void diariaRetomada()
    {
        QFETCH(QTime, abertura);
        QFETCH(bool, executarPerdida);
        QFETCH(RetomadaAgenda::Retomada, retomada);
        QFETCH(QList<QDateTime>, inicios);
        const QString preferencias = armadaNaVespera(executarPerdida);
        const QDateTime aberto(kDia, abertura);
        Execucao e(preferencias, aberto);
        QCOMPARE(e.retomada.retoma(), retomada);
        QVERIFY(e.ronda.proximoInicio().isValid());
        // Until just before the third day's start.
        e.avanca(aberto.msecsTo(QDateTime(kDia.addDays(2), kHora)) + 60000 - (abertura < kHora ? 86400000 : 0));
        QCOMPARE(e.inicios, inicios);
    }

    void semAgendaNadaArma()
    {
        const QString preferencias = m_dir.filePath(QStringLiteral("vazia.ini"));
        Execucao e(preferencias, QDateTime(kDia, QTime(9, 0)));
        QCOMPARE(e.retomada.retoma(), RetomadaAgenda::Retomada::Nada);
        QVERIFY(!e.ronda.proximoInicio().isValid());
    }

    void pararDoUsuarioDesarma()
    {
        const QString preferencias = armadaNaVespera(true);
        {
            Execucao e(preferencias, QDateTime(kDia, QTime(5, 0)));
            QCOMPARE(e.retomada.retoma(), RetomadaAgenda::Retomada::Armada);
            e.ronda.para(); // "Parar" with the schedule armed
        }
        Execucao depois(preferencias, QDateTime(kDia, QTime(9, 0)));
        QCOMPARE(depois.retomada.retoma(), RetomadaAgenda::Retomada::Nada);
        depois.avanca(48 * 3600000LL);
        QVERIFY(depois.inicios.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstRetomadaAgenda)
#include "tst_retomadaagenda.moc"
