// The station session on a scripted line in virtual time: every command ends in one journal
// entry with the bytes that went out and came back, its start and duration and its outcome
// (answered, silent, refused, port lost, dial failed); a round holds the session against the
// user's commands and talks to a station of its own.

#include "fakeline.h"
#include "virtualclock.h"

#include "sessao/sessaoestacao.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {
// Origin of the virtual clock; a journal entry's start is this instant plus the clock's elapsed ms
// when the command began, as respondidaComOsBytes checks.
const QDateTime kInicio(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

// Letter and ident make the header written after ENQ ("\x05B0001\r"), phone and prefix make the
// dial "ATDT5551234\r", and the last field is the serial config that the modem tests swap through
// setCfgSerial.
Estacao estacaoB()
{
    return Estacao{QStringLiteral("/estacoes/B.dat"), QStringLiteral("B"),    QStringLiteral("0001"),
                   QStringLiteral("5551234"),         QStringLiteral("ATDT"), QStringLiteral("00010000")};
}

// A session on a fake line that is open, its clock idle for a second, every journal entry kept.
struct Bancada
{
    // Declared before linha and sessao because members are built in declaration order and both
    // take a reference to the clock.
    VirtualClock relogio{kInicio};
    FakeLine linha{relogio};
    SessaoEstacao sessao{linha, relogio};
    // Every entry emitted by trocaConcluida, in order, refused ones included, so its size counts
    // the commands that were tried.
    QList<Troca> trocas;

    Bancada()
    {
        // The line starts open; the "fechada" case of desfechos closes it again to get a
        // PortaPerdida entry.
        linha.open();
        sessao.setEstacao(estacaoB());
        // With sessao as the context object, the connection goes away together with the session.
        QObject::connect(&sessao, &SessaoEstacao::trocaConcluida, &sessao, [this](const Troca &t) { trocas << t; });
        relogio.advance(1000);
    }
    // Runs acao once the given bytes have been written.
    void aoEscrever(const QByteArray &bytes, std::function<void()> acao)
    {
        // Replaces any earlier responder, so only one trigger is armed at a time; it fires only
        // for a single write whose bytes equal the given ones exactly, not for the header write
        // before it.
        linha.responder = [bytes, acao = std::move(acao)](const QByteArray &escrito) {
            if (escrito == bytes)
                acao();
        };
    }
};
} // namespace

class TstSessao : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void respondidaComOsBytes();
    void desfechos_data();
    void desfechos();
    void todoComandoRecusadoComALinhaPresa_data();
    void todoComandoRecusadoComALinhaPresa();
    void rodadaComEstacaoPropria();
    void discagem_data();
    void discagem();
    void chamadaPerdida_data();
    void chamadaPerdida();
};

// The station answers 100 virtual ms after the command is written; the one entry carries header
// and command as sent, the raw answer, and start and duration from the virtual clock.
void TstSessao::respondidaComOsBytes()
{
    Bancada b;
    // The delivery is scheduled from inside the write, so the answer arrives while the session is
    // already waiting for it.
    b.aoEscrever("3,3,3,3\r", [&b] { b.relogio.at(100, [&b] { b.linha.deliver("V/1/2/\r\n"); }); });
    // Taken after the Bancada's one-second advance, so the expected start is kInicio plus whatever
    // the clock had elapsed when leVariaveis was called.
    const qint64 antes = b.relogio.ms();
    const Troca t = b.sessao.leVariaveis();

    // The signal fired once and carried the same exchange that the call returned.
    QCOMPARE(b.trocas.size(), 1);
    QCOMPARE(b.trocas.at(0).enviado, t.enviado);
    QCOMPARE(t.tipo, TipoTroca::Variaveis);
    QCOMPARE(t.comando, QStringLiteral("3,3,3,3"));
    // "\x05" stands apart from "B" because a hex escape takes every hex digit after it, and
    // "\x05B" would be read as one character.
    QCOMPARE(t.enviado, QByteArray("\x05"
                                   "B"
                                   "0001\r"
                                   "3,3,3,3\r"));
    QCOMPARE(t.recebido, QByteArray("V/1/2/\r\n"));
    QCOMPARE(t.resposta, QStringLiteral("V/1/2/\r\n"));
    QCOMPARE(t.desfecho, Desfecho::Respondida);
    QCOMPARE(t.inicioUtcMs, kInicio.toMSecsSinceEpoch() + antes);
    // Nothing else moves the virtual clock during the call, so the duration is all the time the
    // call spent.
    QCOMPARE(t.duracaoMs, b.relogio.ms() - antes);
    QVERIFY(t.duracaoMs >= 2500); // two 500 ms waits and three quiet waits at least
    QCOMPARE(t.arquivo, QStringLiteral("/estacoes/B.dat"));
    QCOMPARE(t.letra, QStringLiteral("B"));
    QCOMPARE(t.ident, QStringLiteral("0001"));
    // The session is free again once the command returns.
    QVERIFY(!b.sessao.ocupada());
}

// "caso" picks the setup done in desfechos; "enviado" is what the entry must record: a silent
// station still gets the trailing "0\r", a port lost during the wait stops before it, and a closed
// port or a refusal sends nothing.
void TstSessao::desfechos_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<Desfecho>("desfecho");
    QTest::addColumn<QByteArray>("enviado");
    QTest::newRow("silent station") << "silencio" << Desfecho::Silenciosa
                                    << QByteArray("\x05"
                                                  "B"
                                                  "0001\r"
                                                  "7,7,7,7\r"
                                                  "0\r");
    // The port goes 200 virtual ms after the command write, before "0\r" is written.
    QTest::newRow("port lost while waiting") << "perda" << Desfecho::PortaPerdida
                                             << QByteArray("\x05"
                                                           "B"
                                                           "0001\r"
                                                           "7,7,7,7\r");
    // A port that is not open counts as a lost port, not a refusal, and its entry carries a
    // non-zero numErro.
    QTest::newRow("port not open") << "fechada" << Desfecho::PortaPerdida << QByteArray();
    QTest::newRow("line held by another command") << "ocupada" << Desfecho::Recusada << QByteArray();
    QTest::newRow("session held by a round") << "rodada" << Desfecho::Recusada << QByteArray();
}

void TstSessao::desfechos()
{
    QFETCH(QString, caso);
    QFETCH(Desfecho, desfecho);
    QFETCH(QByteArray, enviado);
    Bancada b;
    // Counted only in the "perda" case, where exactly one loss must be signalled.
    QSignalSpy perdas(&b.sessao, &SessaoEstacao::portaPerdida);
    // "ocupada" holds the link directly; "rodada" holds the session for a round, so a user command
    // with no Pedido is refused.
    if (caso == QLatin1String("perda"))
        b.aoEscrever("7,7,7,7\r", [&b] { b.relogio.at(200, [&b] { b.linha.lose(8020); }); });
    else if (caso == QLatin1String("fechada"))
        b.linha.close();
    else if (caso == QLatin1String("ocupada"))
        QVERIFY(b.sessao.link().reserva());
    else if (caso == QLatin1String("rodada"))
        QVERIFY(b.sessao.reservaRodada());
    const qint64 antes = b.relogio.ms();

    const Troca t = b.sessao.leParametros();

    QCOMPARE(t.desfecho, desfecho);
    QCOMPARE(t.tipo, TipoTroca::Parametros);
    QCOMPARE(t.enviado, enviado);
    // No case gets an answer back: the silent station times out with nothing received.
    QVERIFY(t.recebido.isEmpty());
    QCOMPARE(b.trocas.size(), 1);
    QCOMPARE(b.trocas.at(0).desfecho, desfecho);
    // A refusal happens before any write or wait: the line saw no bytes, the entry lasts 0 ms and
    // the clock did not move.
    if (desfecho == Desfecho::Recusada) {
        QVERIFY(b.linha.writes.isEmpty());
        QCOMPARE(t.duracaoMs, qint64(0));
        QCOMPARE(b.relogio.ms(), antes);
    }
    if (caso == QLatin1String("perda")) {
        QCOMPARE(perdas.size(), 1);
        QCOMPARE(b.sessao.numErro(), qint16(8020));
    }
    if (caso == QLatin1String("fechada"))
        QVERIFY(t.numErro != 0);
}

// One row per TipoTroca, modem commands included; the switch below has a case for each.
void TstSessao::todoComandoRecusadoComALinhaPresa_data()
{
    QTest::addColumn<TipoTroca>("tipo");
    QTest::newRow("variables") << TipoTroca::Variaveis;
    QTest::newRow("parameters") << TipoTroca::Parametros;
    QTest::newRow("report") << TipoTroca::Relatorio;
    QTest::newRow("console") << TipoTroca::Console;
    QTest::newRow("parameter send") << TipoTroca::EnvioParametro;
    QTest::newRow("dial") << TipoTroca::Discagem;
    QTest::newRow("hang-up") << TipoTroca::Desligamento;
    QTest::newRow("other modem command") << TipoTroca::ComandoModem;
}

void TstSessao::todoComandoRecusadoComALinhaPresa()
{
    QFETCH(TipoTroca, tipo);
    Bancada b;
    QVERIFY(b.sessao.link().reserva());
    // A default Troca; a kind with no case would leave it unset and fail the checks after the
    // switch.
    Troca t;
    switch (tipo) {
    case TipoTroca::Variaveis:
        t = b.sessao.leVariaveis();
        break;
    case TipoTroca::Parametros:
        t = b.sessao.leParametros();
        break;
    case TipoTroca::Relatorio:
        t = b.sessao.leRelatorio();
        break;
    case TipoTroca::Console:
        t = b.sessao.console(QStringLiteral("2,0,0,0"));
        break;
    case TipoTroca::EnvioParametro:
        t = b.sessao.enviaParametro(QStringLiteral("1,2, 5,120"));
        break;
    case TipoTroca::Discagem:
        t = b.sessao.disca();
        break;
    case TipoTroca::Desligamento:
        t = b.sessao.desliga();
        break;
    case TipoTroca::ComandoModem:
        t = b.sessao.comandoModem(QStringLiteral("ATZ"));
        break;
    }
    QVERIFY(t.recusada());
    QCOMPARE(t.tipo, tipo);
    QCOMPARE(b.trocas.size(), 1);
    QCOMPARE(b.trocas.at(0).tipo, tipo);
    QCOMPARE(b.trocas.at(0).letra, QStringLiteral("B"));
    QVERIFY(b.linha.writes.isEmpty());
    // A refusal does not release a hold it did not take.
    QVERIFY(b.sessao.link().ocupado()); // still the holder's
}

void TstSessao::rodadaComEstacaoPropria()
{
    Bancada b;
    QSignalSpy ocupacao(&b.sessao, &SessaoEstacao::ocupacaoMudou);
    // A round is granted once; a second request fails while the first holds the session.
    QVERIFY(b.sessao.reservaRodada());
    QVERIFY(!b.sessao.reservaRodada());
    QVERIFY(b.sessao.ocupada());

    // The user's command is refused; the round's goes out to its own station.
    QVERIFY(b.sessao.leVariaveis().recusada());
    // A copy of station B with its own file, letter and ident, passed only through the Pedido and
    // never set on the session.
    Estacao outra = estacaoB();
    outra.arquivo = QStringLiteral("/estacoes/C.dat");
    outra.letra = QStringLiteral("C");
    outra.ident = QStringLiteral("9999");
    // The answer is delivered at once, inside the write.
    b.aoEscrever("3,3,3,3\r", [&b] { b.linha.deliver("V/7/\r\n"); });
    // Origem::Rodada lets the command through the round's hold, and the header is built from
    // outra's letter and ident.
    const Troca t = b.sessao.leVariaveis(Pedido{&outra, Origem::Rodada});
    QCOMPARE(t.desfecho, Desfecho::Respondida);
    QCOMPARE(t.enviado, QByteArray("\x05"
                                   "C"
                                   "9999\r"
                                   "3,3,3,3\r"));
    QCOMPARE(t.arquivo, QStringLiteral("/estacoes/C.dat"));
    QCOMPARE(t.letra, QStringLiteral("C"));
    QCOMPARE(t.ident, QStringLiteral("9999"));
    QCOMPARE(b.sessao.estacao(), estacaoB()); // the current station did not change

    b.sessao.liberaRodada();
    QVERIFY(b.sessao.livre());
    // Busy from the round's start to its end, however many exchanges it made.
    QCOMPARE(ocupacao.size(), 2);
    // True when the round was reserved, false when it was freed; the refused command and the
    // round's read emit nothing.
    QCOMPARE(ocupacao.at(0).at(0).toBool(), true);
    QCOMPARE(ocupacao.at(1).at(0).toBool(), false);
    // Two entries: the refused user command and the round's read.
    QCOMPARE(b.trocas.size(), 2);
}

// BUSY and NO CARRIER make a failed dial; CONNECT with a speed counts as answered.
void TstSessao::discagem_data()
{
    QTest::addColumn<QByteArray>("codigo");
    QTest::addColumn<Desfecho>("desfecho");
    QTest::newRow("busy") << QByteArray("BUSY") << Desfecho::DiscagemFalhou;
    QTest::newRow("no carrier") << QByteArray("NO CARRIER") << Desfecho::DiscagemFalhou;
    QTest::newRow("connected") << QByteArray("CONNECT 9600") << Desfecho::Respondida;
}

void TstSessao::discagem()
{
    QFETCH(QByteArray, codigo);
    QFETCH(Desfecho, desfecho);
    Bancada b;
    b.sessao.setCfgSerial(QStringLiteral("00010010")); // modem mode
    QSignalSpy chamada(&b.sessao, &SessaoEstacao::chamadaMudou);
    // In modem mode with no call up, a dial is needed.
    QVERIFY(b.sessao.precisaDiscar());
    // The dial is prefix plus phone plus CR; the result code comes 300 virtual ms later with CR
    // LF.
    b.aoEscrever("ATDT5551234\r",
                 [&b, codigo] { b.relogio.at(300, [&b, codigo] { b.linha.deliver(codigo + "\r\n"); }); });

    // True in every row, also when the dial failed; the outcome is read from the journal entry.
    QVERIFY(b.sessao.discaSePreciso());

    QCOMPARE(b.trocas.size(), 1);
    const Troca &t = b.trocas.at(0);
    QCOMPARE(t.tipo, TipoTroca::Discagem);
    QCOMPARE(t.comando, QStringLiteral("ATDT5551234"));
    QCOMPARE(t.enviado, QByteArray("ATDT5551234\r"));
    QCOMPARE(t.recebido, codigo + "\r\n");
    QCOMPARE(t.desfecho, desfecho);
    // The code is kept without its line ending.
    QCOMPARE(t.codigoModem, QString::fromLatin1(codigo));
    const bool conectou = desfecho == Desfecho::Respondida;
    QCOMPARE(b.sessao.conectado(), conectou);
    QCOMPARE(chamada.size(), conectou ? 1 : 0);
    // With a call up the rule asks for no dial.
    QCOMPARE(b.sessao.precisaDiscar(), !conectou);
    // With the call up the second call returns true without dialing: the journal still holds one
    // entry.
    if (conectou) {
        QVERIFY(b.sessao.discaSePreciso());
        QCOMPARE(b.trocas.size(), 1);
    }
}

// The bytes come after a connected dial; NO CARRIER must be seen when split across two reads or
// after other bytes, but "NO " followed by "DIALTONE" must not end the call.
void TstSessao::chamadaPerdida_data()
{
    QTest::addColumn<QList<QByteArray>>("entradas"); // delivered one by one, between exchanges
    QTest::addColumn<bool>("perde");                 // the port goes after them
    QTest::addColumn<bool>("perdida");
    QTest::newRow("NO CARRIER split between two reads") << QList<QByteArray>{"\r\nNO CA", "RRIER\r\n"} << false << true;
    QTest::newRow("NO CARRIER after other bytes")
        << QList<QByteArray>{"V/1/2/\r\n", "\r\nNO CARRIER\r\n"} << false << true;
    // No bytes arrive; only the port loss ends the call.
    QTest::newRow("the port lost") << QList<QByteArray>{} << true << true;
    QTest::newRow("other codes keep the call") << QList<QByteArray>{"\r\nNO ", "DIALTONE\r\nOK\r\n"} << false << false;
}

// A call that ends on its own is over for the session: the next command dials again.
void TstSessao::chamadaPerdida()
{
    QFETCH(QList<QByteArray>, entradas);
    QFETCH(bool, perde);
    QFETCH(bool, perdida);
    Bancada b;
    b.sessao.setCfgSerial(QStringLiteral("00010010")); // modem mode
    b.aoEscrever("ATDT5551234\r", [&b] { b.relogio.at(300, [&b] { b.linha.deliver("CONNECT 9600\r\n"); }); });
    QVERIFY(b.sessao.discaSePreciso());
    QVERIFY(b.sessao.conectado());
    // Spies made after the dial, so the connect's own chamadaMudou is not counted.
    QSignalSpy chamada(&b.sessao, &SessaoEstacao::chamadaMudou);
    QSignalSpy perdidas(&b.sessao, &SessaoEstacao::chamadaPerdida);

    // Each chunk is a separate delivery, as separate reads.
    for (const QByteArray &e : entradas)
        b.linha.deliver(e);
    if (perde)
        b.linha.lose(12);

    // A lost call leaves the session disconnected, with one chamadaPerdida and one chamadaMudou,
    // and the dial rule asks for a dial again.
    QCOMPARE(b.sessao.conectado(), !perdida);
    QCOMPARE(perdidas.size(), perdida ? 1 : 0);
    QCOMPARE(chamada.size(), perdida ? 1 : 0);
    QCOMPARE(b.sessao.precisaDiscar(), perdida);
}

// Runs on a QCoreApplication; no widget is needed.
QTEST_GUILESS_MAIN(TstSessao)
#include "tst_sessao.moc"
