// A round through the station session against the simulated modem on a pseudo-terminal, five
// numbers (three stations that answer, one BUSY, one whose station stays silent): each station's
// writes are the manual commands' own, one write at a time and with the same gaps; the three
// readings and every report row land in the readings database; "Parar" ends after the hang-up.

#include "arquivoestacao.h"
#include "leituras/bancoleituras.h"
#include "ronda/executorsessao.h"
#include "ronda/gravacaoronda.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "serial/qserialline.h"
#include "sessao/sessaoestacao.h"
#include "toolprocess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The real port, with every write kept in order with its time.
class LinhaGravada : public SerialLine
{
public:
    LinhaGravada()
    {
        connect(&m_porta, &SerialLine::notificada, this, &SerialLine::notificada);
        connect(&m_porta, &SerialLine::linhaPerdida, this, &SerialLine::linhaPerdida);
        m_tempo.start();
    }
    QSerialLine &porta() { return m_porta; }
    QList<QByteArray> escritas;
    QList<qint64> instantes; // ms

    void limpa()
    {
        escritas.clear();
        instantes.clear();
    }

    bool isOpen() const override { return m_porta.isOpen(); }
    qint16 setPortNumber(int porta) override { return m_porta.setPortNumber(porta); }
    qint16 setSettings(const QString &texto) override { return m_porta.setSettings(texto); }
    qint16 open() override { return m_porta.open(); }
    void close() override { m_porta.close(); }
    qint16 setThresholds(int recepcao, int envio) override { return m_porta.setThresholds(recepcao, envio); }
    qint16 write(const QByteArray &bytes) override
    {
        escritas << bytes;
        instantes << m_tempo.elapsed();
        return m_porta.write(bytes);
    }
    QByteArray readAll() override { return m_porta.readAll(); }

private:
    QSerialLine m_porta;
    QElapsedTimer m_tempo;
};

const QString kCfgModem = QStringLiteral("02010111");
const QStringList kItens = {QStringLiteral(R"("Temperatura",1,2, 1,"C")"),
                            QStringLiteral(R"("Nível",2,1, 3,"10","Alto",0,"","",0,"","",0,"","",0,"","",)")};

// The five numbers of the simulated modem: B, C and D answer, the fourth is busy, the fifth
// connects to a station that never answers.
QStringList regrasModem()
{
    return {"--atraso-discagem", "200",
            "--atraso",          "0",
            "--numero",          "5550001=;letra=B;ident=0001;variaveis=7,21.5,9",
            "--numero",          "5550002=;letra=C;ident=0002;variaveis=8,22.5,11",
            "--numero",          "5550003=;letra=D;ident=0003;variaveis=12,23.5,12",
            "--numero",          "5550004=BUSY",
            "--numero",          "5550005=;muda"};
}

QString arquivo(const QTemporaryDir &dir, int i)
{
    // Letter index i is letter B + i; the identifier and the number follow the order.
    const QString registro = QStringLiteral(R"( %1,"000%2","555000%2", 1,"ATDT")").arg(i).arg(i + 1);
    return escreveArquivo(dir.path(), QStringLiteral("estacao%1.dat").arg(i + 1),
                          arquivoEstacao(kCfgModem, registro, kItens));
}

// Gaps between consecutive writes, in ms.
QList<qint64> intervalos(const QList<qint64> &instantes)
{
    QList<qint64> r;
    for (int i = 1; i < instantes.size(); ++i)
        r << instantes[i] - instantes[i - 1];
    return r;
}
} // namespace

class TstRondaPty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cincoNumeros();
    void pararDepoisDoDesligamento();
};

void TstRondaPty::cincoNumeros()
{
    ToolProcess tool;
    QVERIFY2(tool.start(QStringLiteral("qlm-modem"), regrasModem()), qPrintable(tool.errorString()));
    SystemClock clock;
    LinhaGravada linha;
    linha.porta().setMapaPortas({{1, tool.path()}});
    SessaoEstacao sessao(linha, clock);
    QTemporaryDir dir;
    QStringList arquivos;
    for (int i = 0; i < 5; ++i)
        arquivos << arquivo(dir, i);
    QVERIFY(!arquivos.contains(QString()));

    // The manual commands on station B: the reference for the round's bytes and gaps.
    sessao.setEstacao(Estacao{arquivos[0], QStringLiteral("B"), QStringLiteral("0001"), QStringLiteral("5550001"),
                              QStringLiteral("ATDT"), kCfgModem});
    QCOMPARE(sessao.configuraPorta().numErro, qint16(0));
    QCOMPARE(sessao.disca().desfecho, Desfecho::Respondida);
    QCOMPARE(sessao.leVariaveis().desfecho, Desfecho::Respondida);
    sessao.desliga();
    const QList<QByteArray> manual = linha.escritas;
    const QList<qint64> gapsManual = intervalos(linha.instantes);
    linha.limpa();

    BancoLeituras banco;
    QVERIFY(banco.abre(dir.filePath(kArquivoLeituras)).aberto());
    ExecutorSessao executor(sessao);
    Ronda ronda(executor, clock);
    GravacaoRonda gravacao(ronda);
    gravacao.setBanco(&banco);
    QList<Troca> trocas;
    connect(&sessao, &SessaoEstacao::trocaConcluida, this, [&trocas](const Troca &t) { trocas << t; });
    QSignalSpy fim(&ronda, &Ronda::terminada);

    ConfigRonda config;
    config.arquivos = arquivos;
    config.tentativas = 2;
    config.pausaSegundos = 1;
    config.textosAlarme = {QStringLiteral("Alto")};
    QVERIFY(ronda.inicia(config));
    QVERIFY(sessao.emRodada());
    QVERIFY(fim.wait(110000));
    QVERIFY(!sessao.emRodada());

    // Station B: the manual commands' writes, with their gaps (the guard and quiet waits are the
    // session's own timers: a loaded machine only adds).
    const QList<QByteArray> estacaoB = {"ate0\r", "ATDT5550001\r", "\x05", "B", "0001\r", "3,3,3,3\r", "+", "+",
                                        "+",      "ath\r"};
    QCOMPARE(manual, estacaoB);
    QCOMPARE(linha.escritas.mid(0, manual.size()), manual);
    const QList<qint64> gapsRonda = intervalos(linha.instantes.mid(0, manual.size()));
    for (int i = 0; i < gapsManual.size(); ++i) {
        QVERIFY2(qAbs(gapsRonda[i] - gapsManual[i]) <= qMax<qint64>(250, gapsManual[i] / 5),
                 qPrintable(QStringLiteral("write %1: %2 ms in the round, %3 ms by hand")
                                .arg(i + 1)
                                .arg(gapsRonda[i])
                                .arg(gapsManual[i])));
    }
    auto lida = [](const char *letra, const char *ident, const char *fone) {
        return QList<QByteArray>{"ate0\r",
                                 QByteArray("ATDT") + fone + "\r",
                                 "\x05",
                                 letra,
                                 QByteArray(ident) + "\r",
                                 "3,3,3,3\r",
                                 "+",
                                 "+",
                                 "+",
                                 "ath\r"};
    };
    const QList<QByteArray> ocupada = {"ate0\r", "ATDT5550004\r", "+", "+", "+", "ath\r"};
    const QList<QByteArray> muda = lida("F", "0005", "5550005");
    QCOMPARE(linha.escritas, lida("B", "0001", "5550001") + lida("C", "0002", "5550002") +
                                 lida("D", "0003", "5550003") + ocupada + ocupada + muda + muda);

    // Every step was a session command on the round's station, for the journal.
    QVERIFY(!trocas.isEmpty());
    for (const Troca &t : std::as_const(trocas)) {
        const int i = int(arquivos.indexOf(t.arquivo));
        QVERIFY2(i >= 0, qPrintable(t.arquivo));
        QCOMPARE(t.ident, QStringLiteral("000%1").arg(i + 1));
    }
    QCOMPARE(trocas.first().tipo, TipoTroca::Discagem);
    QCOMPARE(trocas.last().tipo, TipoTroca::Desligamento);

    const RelatorioRonda &rel = ronda.relatorio();
    QCOMPARE(rel.estacoes.size(), 5);
    const QList<DesfechoRonda> desfechos = {DesfechoRonda::Lida, DesfechoRonda::Lida, DesfechoRonda::Lida,
                                            DesfechoRonda::Ocupada, DesfechoRonda::Muda};
    const QList<int> tentativas = {1, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rel.estacoes[i].desfecho, desfechos[i]);
        QCOMPARE(rel.estacoes[i].tentativas, tentativas[i]);
    }
    QCOMPARE(rel.estacoes[0].alarmes, QStringList{}); // 7 is not above 10; 12 is
    QCOMPARE(rel.estacoes[2].alarmes, QStringList{QStringLiteral("Nível: Alto")});

    // The three readings, under the same key as a page reading of the file.
    QCOMPARE(banco.estacoes().size(), 3);
    const QList<double> temperaturas = {21.5, 22.5, 23.5};
    for (int i = 0; i < 3; ++i) {
        const ChaveEstacao chave{arquivos[i], QString(QChar(u'B' + i)), QStringLiteral("000%1").arg(i + 1)};
        const std::optional<UltimaLeitura> ultima = banco.ultimaLeitura(chave);
        QVERIFY(ultima);
        QCOMPARE(ultima->valores.size(), 2);
        QCOMPARE(ultima->valores[0].titulo, QStringLiteral("Temperatura"));
        QCOMPARE(ultima->valores[0].linha, kItens[0]);
        QCOMPARE(ultima->valores[0].numero, std::optional<double>(temperaturas[i]));
        QCOMPARE(ultima->valores[1].posicao, 1);
    }
    // One report row per station, in order.
    const QList<LinhaRonda> linhas = banco.linhasRonda(rel.inicio.toMSecsSinceEpoch());
    QCOMPARE(linhas.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(linhas[i].ordem, i + 1);
        QCOMPARE(linhas[i].arquivo, arquivos[i]);
        QCOMPARE(linhas[i].desfecho, textoDesfecho(desfechos[i]));
        QCOMPARE(linhas[i].tentativas, tentativas[i]);
        QCOMPARE(linhas[i].ident, QStringLiteral("000%1").arg(i + 1));
    }
    QCOMPARE(linhas[3].detalhe, QStringLiteral("BUSY"));
    QCOMPARE(linhas[2].alarmes, rel.estacoes[2].alarmes);
}

void TstRondaPty::pararDepoisDoDesligamento()
{
    ToolProcess tool;
    QVERIFY2(tool.start(QStringLiteral("qlm-modem"), regrasModem()), qPrintable(tool.errorString()));
    SystemClock clock;
    LinhaGravada linha;
    linha.porta().setMapaPortas({{1, tool.path()}});
    SessaoEstacao sessao(linha, clock);
    QTemporaryDir dir;
    ExecutorSessao executor(sessao);
    Ronda ronda(executor, clock);
    QSignalSpy fim(&ronda, &Ronda::terminada);
    // "Parar" while the second station dials.
    connect(&ronda, &Ronda::progresso, this, [&ronda](const QString &texto) {
        if (texto.startsWith(QLatin1String("Ronda: 2 de 3")) && texto.endsWith(QLatin1String("discando")))
            ronda.para();
    });
    ConfigRonda config;
    config.arquivos = {arquivo(dir, 0), arquivo(dir, 1), arquivo(dir, 2)};
    QVERIFY(ronda.inicia(config));
    QVERIFY(fim.wait(60000));

    // The second station is read and hung up; the third is never dialled.
    QCOMPARE(linha.escritas.count("ath\r"), 2);
    QCOMPARE(linha.escritas.last(), QByteArray("ath\r"));
    QVERIFY(!linha.escritas.contains("ATDT5550003\r"));
    const RelatorioRonda &rel = ronda.relatorio();
    QVERIFY(rel.parada);
    QCOMPARE(rel.estacoes.size(), 3);
    QCOMPARE(rel.estacoes[1].desfecho, DesfechoRonda::Lida);
    QCOMPARE(rel.estacoes[2].desfecho, DesfechoRonda::NaoLida);
    QVERIFY(!sessao.emRodada());
}

QTEST_GUILESS_MAIN(TstRondaPty)
#include "tst_ronda_pty.moc"
