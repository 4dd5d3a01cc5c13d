// How an exchange copes with what the line does, in virtual time: answers on time or late, a
// station that keeps talking or floods, the buffer trim, a refused second command, a closed
// port and a device that goes away in the middle.

#include "fakeline.h"
#include "protocol/exchange.h"
#include "serial/modem.h"
#include "serial/portconfig.h"
#include "serial/seriallink.h"
#include "store/errors.h"
#include "toolprocess.h"
#include "virtualclock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A station on a fake line, open, on one virtual clock; numErro is kept as the program keeps it.
struct Estacao
{
    VirtualClock clock;
    FakeLine line{clock};
    SerialLink link{line, clock};
    qint16 numErro = 0;

    Estacao()
    {
        line.open();
        QObject::connect(&link, &SerialLink::falhaEscrita, &link,
                         [this](qint16 n) { numErro = numErroAposEscrita(numErro, n, line.isOpen()); });
        QObject::connect(&link, &SerialLink::linhaPerdida, &link, [this](qint16 n) { numErro = n; });
        clock.advance(1000); // an idle line
    }
    // Runs action once the command line (ending in CR) of the given text has been written.
    void onCommand(const QByteArray &command, std::function<void()> action)
    {
        line.responder = [command, action = std::move(action)](const QByteArray &bytes) {
            if (bytes == command + '\r')
                action();
        };
    }
};

} // namespace

class TstExchangeLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lateAnswerIsKeptAndTooLateOneIsDropped()
    {
        Estacao e;
        qint64 comandoEm = -1;
        e.onCommand("3,3,3,3", [&] {
            comandoEm = e.clock.ms();
            e.clock.at(1200, [&] { e.line.deliver("V/10/20/30/\r\n"); });
            e.clock.at(2700, [&] { e.line.deliver("tarde"); });
        });
        const RespostaEstacao r = ComunicaEstacao(e.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3");
        QCOMPARE(r.texto, QStringLiteral("V/10/20/30/\r\n"));
        // The answer at 1200 ms stretched the last quiet wait to 2000 ms after the command.
        QCOMPARE(e.clock.ms() - comandoEm, qint64(2000));

        // The straggler lands in the buffer after the end and never reaches the next answer.
        e.clock.advance(1000);
        QCOMPARE(e.link.buffer(), QByteArray("tarde"));
        e.line.responder = {};
        const RespostaEstacao next = ComunicaEstacao(e.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3");
        QCOMPARE(next.texto, QString());
    }

    void quietWaitStretchesWhileTheStationTalks()
    {
        Estacao e;
        qint64 ultimo = -1;
        e.onCommand("3,3,3,3", [&] {
            for (int i = 1; i <= 7; ++i) {
                e.clock.at(300 * i, [&] {
                    e.line.deliver("x");
                    ultimo = e.clock.ms();
                });
            }
        });
        const RespostaEstacao r = ComunicaEstacao(e.link, TipoTroca::Relatorio, "B", "0001", "3,3,3,3");
        QCOMPARE(r.texto, QStringLiteral("xxxxxxx"));
        // The first quiet wait ends with the step that ends 500 ms or more after the last
        // character (steps end on the command's 500 ms grid); the last quiet wait is one more step.
        QCOMPARE(e.clock.ms() - ultimo, qint64(900 + 500));
    }

    void longAnswerLosesItsOldestPart()
    {
        Estacao e;
        QByteArray big;
        for (int i = 0; i < 10000; ++i)
            big.append(char('0' + i % 10));
        e.onCommand("3,3,3,3", [&] {
            for (int i = 0; i < 10; ++i)
                e.clock.at(100 * i, [&, i] { e.line.deliver(big.mid(1000 * i, 1000)); });
        });
        const RespostaEstacao r = ComunicaEstacao(e.link, TipoTroca::Relatorio, "B", "0001", "3,3,3,3");
        QCOMPARE(r.texto.size(), 5904);
        QCOMPARE(r.texto, QString::fromLatin1(big.mid(4096)));
    }

    void floodingStationEndsAtTheBound()
    {
        Estacao e;
        e.link.setLimiteSilencio(2000);
        const qint64 start = e.clock.ms();
        e.onCommand("3,3,3,3", [&] {
            for (int ms = 10; ms < 10000; ms += 10)
                e.clock.at(ms, [&] { e.line.deliver(QByteArray(64, 'F')); });
        });
        const RespostaEstacao r = ComunicaEstacao(e.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3");
        QVERIFY(!r.texto.isEmpty());
        QVERIFY(r.texto.size() < 8192);
        QCOMPARE(r.texto.count(QLatin1Char('F')), r.texto.size());
        // 500 + 500 + two quiet waits of two steps on the letter and identifier + the bound.
        QCOMPARE(e.clock.ms() - start, qint64(500 + 500 + 1000 + 1000 + 2000));
        QVERIFY(!e.link.ocupado());
    }

    void secondCommandIsRefusedAndNothingIsWritten()
    {
        Estacao e;
        Modem modem(e.link);
        RecordingErrorView erros;
        RespostaEstacao second;
        QString modemResult = QStringLiteral("untouched");
        ResultadoPorta configResult;
        e.clock.at(700, [&] {
            second = ComunicaEstacao(e.link, TipoTroca::Parametros, "C", "9999", "7,7,7,7");
            modemResult = modem.ComandoModem(QStringLiteral("ath"));
            configResult = ConfiguraPorta(e.link, QStringLiteral("00010000"));
            MostraErro(configResult.numErro, erros);
        });
        e.onCommand("3,3,3,3", [&] { e.line.deliver("V/1/2/3/\r\n"); });
        const RespostaEstacao first = ComunicaEstacao(e.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3");

        QVERIFY(second.recusada);
        QVERIFY(second.texto.isEmpty());
        QVERIFY(modem.ultimaRecusada());
        QCOMPARE(modemResult, QString());
        QCOMPARE(configResult.resultado, Resultado::Recusado);
        QVERIFY(erros.boxes.isEmpty());
        QVERIFY(e.line.isOpen());
        QCOMPARE(first.texto, QStringLiteral("V/1/2/3/\r\n"));
        QCOMPARE(e.line.writes.join(), QByteArray("\x05"
                                                  "B0001\r3,3,3,3\r"));
        QVERIFY(!e.link.ocupado());
    }

    void closedPortEndsAtOnce()
    {
        Estacao e;
        e.line.close(); // a configuration that failed
        const qint64 start = e.clock.ms();
        const RespostaEstacao r = ComunicaEstacao(e.link, TipoTroca::Parametros, "B", "0001", "7,7,7,7");
        QVERIFY(!r.recusada);
        QVERIFY(r.texto.isEmpty());
        QCOMPARE(r.numErro, Erro::DispositivoNaoAberto);
        QCOMPARE(e.numErro, Erro::DispositivoNaoAberto);
        QCOMPARE(e.clock.ms() - start, qint64(500)); // the wait before the first byte only
        QVERIFY(!e.link.ocupado());
    }

    void vanishedDeviceEndsTheExchangeWithWhatArrived()
    {
        Estacao e;
        QSignalSpy lost(&e.link, &SerialLink::linhaPerdida);
        qint64 comandoEm = -1;
        e.onCommand("7,7,7,7", [&] {
            comandoEm = e.clock.ms();
            e.line.deliver("P/1/2/");
            e.clock.at(100, [&] { e.line.lose(Erro::DispositivoInvalido); });
        });
        const RespostaEstacao r = ComunicaEstacao(e.link, TipoTroca::Parametros, "B", "0001", "7,7,7,7");
        QCOMPARE(r.texto, QStringLiteral("P/1/2/"));
        QCOMPARE(lost.size(), 1);
        QCOMPARE(e.numErro, Erro::DispositivoInvalido);
        // The quiet wait after the command ends, and nothing more is written ("0" CR is not).
        QCOMPARE(e.clock.ms() - comandoEm, qint64(1000));
        QCOMPARE(e.line.writes.last(), QByteArray("7,7,7,7\r"));

        // Later commands end at once and keep the number of what went wrong.
        const RespostaEstacao after = ComunicaEstacao(e.link, TipoTroca::Variaveis, "B", "0001", "3,3,3,3");
        QVERIFY(after.texto.isEmpty());
        QCOMPARE(after.numErro, Erro::DispositivoNaoAberto);
        QCOMPARE(e.numErro, Erro::DispositivoInvalido);
    }
};

QTEST_GUILESS_MAIN(TstExchangeLine)
#include "tst_exchange_line.moc"
