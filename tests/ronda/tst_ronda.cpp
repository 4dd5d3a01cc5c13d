// The collection round over a scripted executor on the virtual clock: the steps of each station
// and their instants, tries and pauses, outcomes, "Parar", files that are missing or damaged,
// the readings it hands on and a round that starts at its scheduled time.

#include "arquivoestacao.h"
#include "executorroteiro.h"
#include "ronda/ronda.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kModem = QStringLiteral("02010111"); // COM1 9600 8N1, echo off, modem, tone
const QString kLocal = QStringLiteral("12010100"); // COM2 9600 8N1, local
} // namespace

Q_DECLARE_METATYPE(DesfechoRonda)
Q_DECLARE_METATYPE(LeituraRonda)
Q_DECLARE_METATYPE(Agenda)

class TstRonda : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the station file into the temporary folder; an empty path means the write failed, and
    // qFatal stops the whole run because every later check needs that file.
    QString escreve(const QString &nome, const QByteArray &bytes)
    {
        const QString caminho = escreveArquivo(m_dir.path(), nome, bytes);
        if (caminho.isEmpty())
            qFatal("cannot write %s", qPrintable(nome));
        return caminho;
    }

    // The three stations most rows use: two through the modem, one on a direct line.
    QStringList tresEstacoes()
    {
        return {escreve("b.dat", arquivoEstacao(kModem, R"( 0,"0001","5550001", 1,"ATDT")")),
                escreve("c.dat", arquivoEstacao(kModem, R"( 1,"0002","5550002", 1,"ATDP")")),
                escreve("d.dat", arquivoEstacao(kLocal, R"( 2,"0003","", 0,"ATDT")"))};
    }

    // One round on its own virtual clock. Members are built in declaration order, so the clock
    // exists before the executor and the round that take it by reference, and they are destroyed
    // in reverse.
    struct Rodada
    {
        VirtualClock clock;
        ExecutorRoteiro executor{clock};
        Ronda ronda{executor, clock};
        QList<LeituraEstacao> leituras;
        QStringList progresso;
        int terminadas = 0;

        // Each lambda uses the round as its context object, so the connection goes away with the
        // round.
        Rodada()
        {
            QObject::connect(&ronda, &Ronda::leituraEstacao, &ronda,
                             [this](const LeituraEstacao &l) { leituras.append(l); });
            QObject::connect(&ronda, &Ronda::progresso, &ronda, [this](const QString &t) { progresso.append(t); });
            QObject::connect(&ronda, &Ronda::terminada, &ronda, [this] { ++terminadas; });
        }
    };

private Q_SLOTS:
    // Two stations, B by modem and D on a direct line. Traced on the virtual clock: reserve at 0,
    // configure B's port, dial at 500, exchange at 4500, hang up at 7500, configure D at 12000,
    // exchange at 12500 without dialling, release at 15500.
    void estacoesLidasEmOrdem()
    {
        const QStringList arquivos = {
            escreve("b.dat", arquivoEstacao(kModem, R"( 0,"0001","5550001", 1,"ATDT")",
                                            {R"("Pressão",1,1, 1,"bar")", R"("Vazão",0,2,"m3")",
                                             R"("Nível",2,4, 3,"10","Alto", 3,"20","Falha")", R"("Texto",0,3,"")",
                                             R"("Além",1,9, 0,"")"})),
            escreve("d.dat", arquivoEstacao(kLocal, R"( 2,"0003","", 0,"ATDT")"))};
        // Snapshot of each file's bytes, compared at the end to show the round only reads them.
        QMap<QString, QByteArray> antes;
        for (const QString &a : arquivos) {
            QFile f(a);
            QVERIFY(f.open(QIODevice::ReadOnly));
            antes[a] = f.readAll();
        }

        Rodada r;
        ConfigRonda config;
        config.arquivos = arquivos;
        config.textosAlarme = {QStringLiteral("Falha"), QStringLiteral("Desligado")};
        QVERIFY(r.ronda.inicia(config));
        QVERIFY(r.ronda.emAndamento());
        // Sixty seconds is well past the 15500 ms the round needs, so every step has run.
        r.clock.advance(60000);

        QCOMPARE(r.executor.passos,
                 QStringList({"0 reserva", "0 porta 02010111", "500 disca ATDT5550001", "4500 troca 0 B 0001 3,3,3,3",
                              "7500 desliga", "12000 porta 12010100", "12500 troca 0 D 0003 3,3,3,3", "15500 libera"}));
        QCOMPARE(r.terminadas, 1);
        QVERIFY(!r.ronda.emAndamento());
        QVERIFY(r.progresso.contains(QStringLiteral("Ronda: 1 de 2 — Estação B 0001 — discando")));
        QCOMPARE(r.progresso.last(), QStringLiteral("Ronda: 2 de 2 estações lidas"));

        // The block "V/12/7.5/abc/25/": each item as the page shows it, its field and its number.
        QCOMPARE(r.leituras.size(), 2);
        const LeituraEstacao &b = r.leituras[0];
        QCOMPARE(b.arquivo, arquivos[0]);
        QCOMPARE(b.letra, QStringLiteral("B"));
        QCOMPARE(b.ident, QStringLiteral("0001"));
        // The clock's origin plus 7500 ms: the instant B's exchange ended and the hang-up began.
        QCOMPARE(b.momento, r.clock.currentDateTime().addMSecs(7500 - r.clock.ms()));
        QCOMPARE(b.resposta, ExecutorRoteiro::kBloco);
        QCOMPARE(b.valores.size(), 5);
        // The locale's decimal point, so the expected text holds under any locale. The second item
        // keeps the literal "7.5" as it came.
        const QChar sep = QLocale().decimalPoint().front();
        QCOMPARE(b.valores[0].texto, QStringLiteral("12") + sep + QStringLiteral("bar"));
        QCOMPARE(b.valores[0].numero, std::optional<double>(12));
        QCOMPARE(b.valores[1].texto, QStringLiteral("7.5m3"));
        QCOMPARE(b.valores[1].numero, std::optional<double>(7.5));
        // The raw field is 25 while the text is the label "Falha" that the item attaches to 20.
        // Through the alarm texts given in the config, that label is what produces the alarm
        // "Nível: Falha" checked below.
        QCOMPARE(b.valores[2].bruto, QStringLiteral("25"));
        QCOMPARE(b.valores[2].texto, QStringLiteral("Falha"));
        QCOMPARE(b.valores[3].texto, QStringLiteral("abc"));
        QCOMPARE(b.valores[3].numero, std::nullopt); // a literal that is no number
        // The item asks for field 9, past the block's last field. It reads "Sem Registro", with no
        // number and an empty raw value.
        QCOMPARE(b.valores[4].texto, QStringLiteral("Sem Registro"));
        QCOMPARE(b.valores[4].numero, std::nullopt);
        QVERIFY(b.valores[4].bruto.isEmpty());

        const RelatorioRonda &rel = r.ronda.relatorio();
        QCOMPARE(rel.estacoes.size(), 2);
        QCOMPARE(rel.estacoes[0].estacao, QStringLiteral("Estação B 0001"));
        QCOMPARE(rel.estacoes[0].desfecho, DesfechoRonda::Lida);
        QCOMPARE(rel.estacoes[0].tentativas, 1);
        // B runs 12000 ms, from its reservation at 0 to the configuring of D's port at 12000, so
        // the hang-up counts toward B.
        QCOMPARE(rel.estacoes[0].inicio.msecsTo(rel.estacoes[0].fim), 12000);
        QCOMPARE(rel.estacoes[0].alarmes, QStringList({"Nível: Falha"}));
        QCOMPARE(rel.estacoes[1].alarmes, QStringList());
        // The whole round spans 15500 ms, from the reservation to the release.
        QCOMPARE(rel.inicio.msecsTo(rel.fim), 15500);
        QVERIFY(!rel.parada);

        // Read-only: the files are as they were, byte for byte.
        for (const QString &a : arquivos) {
            QFile f(a);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), antes[a]);
        }
    }

    // Each row is one kind of reading from station B. The exchange kind shows as the number after
    // "troca": 0 for the variables, 1 for the parameters, 2 for the report.
    void oQueLer_data()
    {
        QTest::addColumn<LeituraRonda>("leitura");
        QTest::addColumn<QStringList>("respostas");
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<DesfechoRonda>("desfecho");
        QTest::newRow("the variables") << LeituraRonda::Variaveis << QStringList()
                                       << QStringList({"4500 troca 0 B 0001 3,3,3,3", "7500 desliga"})
                                       << DesfechoRonda::Lida;
        // As "Geral": the variables, 500 ms, the parameters.
        QTest::newRow("variables and parameters")
            << LeituraRonda::Geral << QStringList()
            << QStringList({"4500 troca 0 B 0001 3,3,3,3", "8000 troca 1 B 0001 7,7,7,7", "11000 desliga"})
            << DesfechoRonda::Lida;
        // A reply long enough to count as a report. It is handed on unchanged in the reading's
        // report field.
        QTest::newRow("the report") << LeituraRonda::Relatorio << QStringList({"RELATORIO 2026\r\n"})
                                    << QStringList({"4500 troca 2 B 0001 3,3,3,3", "7500 desliga"})
                                    << DesfechoRonda::Lida;
        // Nine characters are no report, as for the "Relatório" command.
        QTest::newRow("a report too short")
            << LeituraRonda::Relatorio << QStringList({"123456789"})
            << QStringList({"4500 troca 2 B 0001 3,3,3,3", "7500 desliga"}) << DesfechoRonda::Muda;
    }
    void oQueLer()
    {
        QFETCH(LeituraRonda, leitura);
        QFETCH(QStringList, respostas);
        QFETCH(QStringList, passos);
        QFETCH(DesfechoRonda, desfecho);
        Rodada r;
        r.executor.respostas[QStringLiteral("B")] = respostas;
        ConfigRonda config;
        config.arquivos = {
            escreve("b.dat", arquivoEstacao(kModem, R"( 0,"0001","5550001", 1,"ATDT")", {}, {"Pressão alvo"}))};
        config.leitura = leitura;
        // With a single try, an unanswered read is not retried, so the step list stays as short as
        // each row expects.
        config.tentativas = 1;
        QVERIFY(r.ronda.inicia(config));
        r.clock.advance(60000);
        // The first three steps (reserve, port, dial) are the same in every row, so the comparison
        // starts after them.
        QCOMPARE(r.executor.passos.mid(3, passos.size()), passos);
        QCOMPARE(r.ronda.relatorio().estacoes.value(0).desfecho, desfecho);
        // Only a read station hands on a reading, so a mute row expects none.
        QCOMPARE(r.leituras.size(), desfecho == DesfechoRonda::Lida ? 1 : 0);
        if (leitura == LeituraRonda::Geral) {
            // The block answer "V/12/7.5/abc/25/" also stands for the parameters here.
            QStringList parametros;
            // The first parameter takes its title from the file's title list, and the others fall
            // back to "Parâmetro n". The indices count from 1.
            for (const ValorParametro &p : r.leituras[0].parametros.valores)
                parametros << QStringLiteral("%1: %2 = %3").arg(p.indice).arg(p.titulo, p.valor);
            QCOMPARE(parametros, QStringList({"1: Pressão alvo = 12", "2: Parâmetro 2 = 7.5", "3: Parâmetro 3 = abc",
                                              "4: Parâmetro 4 = 25"}));
        }
        if (leitura == LeituraRonda::Relatorio && desfecho == DesfechoRonda::Lida)
            QCOMPARE(r.leituras[0].relatorio, respostas[0]);
    }

    // Each row scripts the dial results for successive tries, and the station replies for tries
    // that connect. Once a script runs out, the rows expect the executor's default to apply: a
    // connection, or the block reply.
    void tentativas_data()
    {
        QTest::addColumn<QStringList>("discagens");
        QTest::addColumn<QStringList>("respostas");
        QTest::addColumn<int>("tentativas");
        QTest::addColumn<DesfechoRonda>("desfecho");
        QTest::addColumn<int>("feitas");
        QTest::addColumn<QString>("detalhe");
        // The first try is BUSY and the second connects, so the station ends Lida after 2 tries
        // with no detail.
        QTest::newRow("busy, then connects")
            << QStringList({"BUSY"}) << QStringList() << 3 << DesfechoRonda::Lida << 2 << QString();
        QTest::newRow("busy every time") << QStringList({"BUSY", "BUSY", "BUSY"}) << QStringList() << 3
                                         << DesfechoRonda::Ocupada << 3 << "BUSY";
        QTest::newRow("no carrier, one try")
            << QStringList({"NO CARRIER"}) << QStringList() << 1 << DesfechoRonda::SemPortadora << 1 << "NO CARRIER";
        // The outcome and detail come from the last try, here NO DIALTONE, not from the first.
        QTest::newRow("no answer, then no dial tone") << QStringList({"NO ANSWER", "NO DIALTONE"}) << QStringList() << 2
                                                      << DesfechoRonda::SemTom << 2 << "NO DIALTONE";
        // An empty dial result counts as the modem failing, with no detail text.
        QTest::newRow("the modem gives up")
            << QStringList({"", ""}) << QStringList() << 2 << DesfechoRonda::FalhaModem << 2 << QString();
        // Connected, and the station says nothing (or noise without a block).
        QTest::newRow("silent station") << QStringList() << QStringList({"", "\r\n?", ""}) << 3 << DesfechoRonda::Muda
                                        << 3 << QString();
        // "x/1" carries no block, so the first connected try counts as silent and the second reads
        // the default block.
        QTest::newRow("silent once") << QStringList() << QStringList({"x/1"}) << 3 << DesfechoRonda::Lida << 2
                                     << QString();
    }
    void tentativas()
    {
        QFETCH(QStringList, discagens);
        QFETCH(QStringList, respostas);
        QFETCH(int, tentativas);
        QFETCH(DesfechoRonda, desfecho);
        QFETCH(int, feitas);
        QFETCH(QString, detalhe);
        Rodada r;
        r.executor.discagens[QStringLiteral("5550001")] = discagens;
        r.executor.respostas[QStringLiteral("B")] = respostas;
        ConfigRonda config;
        config.arquivos = {escreve("b.dat", arquivoEstacao(kModem, R"( 0,"0001","5550001", 1,"ATDT")"))};
        config.tentativas = tentativas;
        config.pausaSegundos = 30;
        QVERIFY(r.ronda.inicia(config));
        // Ten minutes covers three tries with 30 s pauses between them.
        r.clock.advance(600000);

        const EstacaoRonda e = r.ronda.relatorio().estacoes.value(0);
        QCOMPARE(e.desfecho, desfecho);
        QCOMPARE(e.tentativas, feitas);
        QCOMPARE(e.detalhe, detalhe);
        // Every try is configure, dial, [read], hang up; the next starts 30 s after the hang-up ends.
        QStringList portas;
        QStringList desligas;
        for (const QString &p : std::as_const(r.executor.passos)) {
            if (p.contains(QLatin1String(" porta ")))
                portas << p.section(u' ', 0, 0);
            if (p.endsWith(QLatin1String(" desliga")))
                desligas << p.section(u' ', 0, 0);
        }
        QCOMPARE(portas.size(), feitas);
        QCOMPARE(desligas.size(), feitas); // never left off-hook
        // The gap from the start of one hang-up to the next port configuration is the hang-up's
        // own duration plus the 30 s pause.
        for (int i = 1; i < feitas; ++i)
            QCOMPARE(portas[i].toLongLong() - desligas[i - 1].toLongLong(), ExecutorRoteiro::kDesliga + 30000);
        // No step is recorded with the "SEM RESERVA" mark, so every try ran inside the round's
        // reservation.
        QVERIFY(!r.executor.passos.join(u'\n').contains(QLatin1String("SEM RESERVA")));
        QCOMPARE(r.terminadas, 1);
    }

    void pararDuranteUmaEstacao()
    {
        Rodada r;
        ConfigRonda config;
        config.arquivos = tresEstacoes();
        QVERIFY(r.ronda.inicia(config));
        // At 2000 ms B is inside its dial step (500 to 4500). The stop does not cut that station
        // short.
        r.clock.at(2000, [&r] { r.ronda.para(); }); // while station B dials
        r.clock.advance(60000);
        // B's steps run to their hang-up; C and D are never started.
        QCOMPARE(r.executor.passos, QStringList({"0 reserva", "0 porta 02010111", "500 disca ATDT5550001",
                                                 "4500 troca 0 B 0001 3,3,3,3", "7500 desliga", "12000 libera"}));
        // The release comes at 12000, right after B's hang-up, where C's port would otherwise have
        // been configured.
        const RelatorioRonda &rel = r.ronda.relatorio();
        QVERIFY(rel.parada);
        QCOMPARE(rel.estacoes.size(), 3);
        QCOMPARE(rel.estacoes[0].desfecho, DesfechoRonda::Lida);
        QCOMPARE(rel.estacoes[1].desfecho, DesfechoRonda::NaoLida);
        QCOMPARE(rel.estacoes[2].desfecho, DesfechoRonda::NaoLida);
        // Stations the round never reached are NaoLida with zero tries.
        QCOMPARE(rel.estacoes[2].tentativas, 0);
        QCOMPARE(r.terminadas, 1);
        QVERIFY(!r.ronda.emAndamento());
    }

    // B is busy on its first try and the pause before the second try is 120 s. A stop during that
    // pause ends the round at once.
    void pararDuranteAPausa()
    {
        Rodada r;
        r.executor.discagens[QStringLiteral("5550001")] = {"BUSY", "BUSY"};
        ConfigRonda config;
        config.arquivos = tresEstacoes();
        config.pausaSegundos = 120;
        QVERIFY(r.ronda.inicia(config));
        r.clock.at(20000, [&r] { r.ronda.para(); }); // B busy, hung up at 9000, pausing
        r.clock.advance(600000);
        // The release at 20000 shows the stop did not wait out the pause, and only one port
        // configuration ever ran.
        QCOMPARE(r.executor.passos.last(), QStringLiteral("20000 libera"));
        QCOMPARE(r.executor.passos.filter(QStringLiteral(" porta ")).size(), 1);
        const RelatorioRonda &rel = r.ronda.relatorio();
        QCOMPARE(rel.estacoes[0].desfecho, DesfechoRonda::Ocupada);
        QCOMPARE(rel.estacoes[0].tentativas, 1);
        // The busy station's end is the round's end, since the stop came while the pause still
        // belonged to B.
        QCOMPARE(rel.estacoes[0].fim.msecsTo(rel.fim), 0);
        QVERIFY(rel.parada);
    }

    // The order becomes B, the missing file, the damaged file, C, D, and a path in a folder that
    // does not exist. Bad files are marked and the round goes on to the next station.
    void arquivosQueNaoServem()
    {
        QStringList arquivos = tresEstacoes();
        const QString sumido = QDir(m_dir.path()).filePath("sumido.dat");
        QFile::remove(sumido);
        const QString semPasta = QDir(m_dir.path()).filePath("nenhuma/pasta.dat");
        const QString danificado = escreve("danificado.dat", "\x04#2#\r\n\x05\r\n"); // no section #1#
        arquivos.insert(1, sumido);
        arquivos.insert(2, danificado);
        arquivos.append(semPasta);
        Rodada r;
        ConfigRonda config;
        config.arquivos = arquivos;
        QVERIFY(r.ronda.inicia(config));
        r.clock.advance(600000);
        const RelatorioRonda &rel = r.ronda.relatorio();
        QList<DesfechoRonda> desfechos;
        for (const EstacaoRonda &e : rel.estacoes)
            desfechos << e.desfecho;
        // A missing file and a path in a missing folder both give ArquivoAusente. A file without
        // the needed section gives ArquivoIlegivel.
        QCOMPARE(desfechos, QList<DesfechoRonda>({DesfechoRonda::Lida, DesfechoRonda::ArquivoAusente,
                                                  DesfechoRonda::ArquivoIlegivel, DesfechoRonda::Lida,
                                                  DesfechoRonda::Lida, DesfechoRonda::ArquivoAusente}));
        // A file that cannot be used costs no try, and its detail says why.
        QCOMPARE(rel.estacoes[1].tentativas, 0);
        QVERIFY(!rel.estacoes[1].detalhe.isEmpty());
        // Only the three usable stations hand on readings.
        QCOMPARE(r.leituras.size(), 3);
        QVERIFY(!QFile::exists(sumido)); // nothing is created either
    }

    // Every port configuration fails with the scripted error.
    void portaQueNaoAbre()
    {
        Rodada r;
        r.executor.erroPorta = 8002;
        ConfigRonda config;
        config.arquivos = tresEstacoes();
        QVERIFY(r.ronda.inicia(config));
        r.clock.advance(600000);
        // Not tried again, not dialled, not hung up: every station is marked and the round ends.
        QCOMPARE(r.executor.passos.filter(QStringLiteral("disca")), QStringList());
        // Three port attempts and no dial: each station fails at its port and the round moves on
        // without a second try.
        QCOMPARE(r.executor.passos.filter(QStringLiteral(" porta ")).size(), 3);
        for (const EstacaoRonda &e : r.ronda.relatorio().estacoes) {
            QCOMPARE(e.desfecho, DesfechoRonda::PortaPerdida);
            QVERIFY(!e.detalhe.isEmpty());
        }
    }

    // When the line's reservation is refused, inicia returns false and nothing runs after the
    // reservation step.
    void linhaTomadaPorOutroComando()
    {
        Rodada r;
        r.executor.linhaLivre = false;
        ConfigRonda config;
        config.arquivos = tresEstacoes();
        QVERIFY(!r.ronda.inicia(config));
        r.clock.advance(60000);
        QCOMPARE(r.executor.passos, QStringList({"0 reserva"}));
        QVERIFY(!r.ronda.emAndamento());
    }

    // Each row sets a schedule and the expected delays to its first and second runs.
    void rondaAgendada_data()
    {
        QTest::addColumn<Agenda>("agenda");
        QTest::addColumn<qint64>("primeira"); // ms from the press of "Iniciar" (12:00)
        QTest::addColumn<qint64>("seguinte"); // ms from the first start to the second
        Agenda diaria{Agenda::Quando::Diaria, QTime(6, 0), 1};
        // Pressed at 12:00, the next 06:00 is the following morning, 18 h away, and then every 24
        // h.
        QTest::newRow("every day at six") << diaria << qint64(18) * 3600000 << qint64(24) * 3600000;
        Agenda horas{Agenda::Quando::CadaHoras, QTime(), 4};
        // The interval counts from the press, so the first run is 4 h later and every run after is
        // 4 h apart.
        QTest::newRow("every four hours") << horas << qint64(4) * 3600000 << qint64(4) * 3600000;
    }
    void rondaAgendada()
    {
        QFETCH(Agenda, agenda);
        QFETCH(qint64, primeira);
        QFETCH(qint64, seguinte);
        Rodada r;
        QList<QDateTime> agendas;
        // Each armed time is recorded through this signal. The first comes when the schedule is
        // set, the next after each run ends.
        connect(&r.ronda, &Ronda::agendamento, this, [&agendas](const QDateTime &t) { agendas << t; });
        ConfigRonda config;
        config.arquivos = tresEstacoes();
        config.agenda = agenda;
        const QDateTime inicio = r.clock.currentDateTime();
        QVERIFY(r.ronda.agenda(config));
        QCOMPARE(agendas.value(0), inicio.addMSecs(primeira));
        // One millisecond before the scheduled time no step has run. The next millisecond starts
        // the round, and its port step carries the scheduled instant.
        r.clock.advance(int(primeira - 1));
        QCOMPARE(r.executor.passos, QStringList());
        r.clock.advance(1);
        QCOMPARE(r.executor.passos.value(1), QStringLiteral("%1 porta 02010111").arg(primeira));
        r.clock.advance(600000);
        QCOMPARE(r.terminadas, 1);
        // The next time counts from the previous scheduled start, not from when the run ended:
        // with the daily row, 18 h plus 24 h.
        QCOMPARE(agendas.value(1), inicio.addMSecs(primeira + seguinte));
        QCOMPARE(r.ronda.proximoInicio(), agendas.value(1));

        // "Parar" disarms the schedule.
        r.ronda.para();
        QVERIFY(!r.ronda.proximoInicio().isValid());
        const qsizetype antes = r.executor.passos.size();
        r.clock.advance(int(seguinte));
        QCOMPARE(r.executor.passos.size(), antes);
    }
};

// Runs the test class with a core application and no GUI.
QTEST_GUILESS_MAIN(TstRonda)
#include "tst_ronda.moc"
