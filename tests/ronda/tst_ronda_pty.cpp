// A round over the serial core against the simulated modem on a pseudo-terminal: the bytes each
// station puts on the wire, one write at a time (echo, dial, exchange, "+", "+", "+", "ath").

#include "arquivoestacao.h"
#include "ronda/executorserial.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "serial/modem.h"
#include "serial/qserialline.h"
#include "serial/seriallink.h"
#include "toolprocess.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The real port, with every write kept in order.
class LinhaGravada : public SerialLine
{
public:
    LinhaGravada()
    {
        connect(&m_porta, &SerialLine::notified, this, &SerialLine::notified);
        connect(&m_porta, &SerialLine::linhaPerdida, this, &SerialLine::linhaPerdida);
    }
    QSerialLine &porta() { return m_porta; }
    QList<QByteArray> escritas;

    bool isOpen() const override { return m_porta.isOpen(); }
    qint16 setPortNumber(int porta) override { return m_porta.setPortNumber(porta); }
    qint16 setSettings(const QString &texto) override { return m_porta.setSettings(texto); }
    qint16 open() override { return m_porta.open(); }
    void close() override { m_porta.close(); }
    qint16 setThresholds(int recepcao, int envio) override { return m_porta.setThresholds(recepcao, envio); }
    qint16 write(const QByteArray &bytes) override
    {
        escritas << bytes;
        return m_porta.write(bytes);
    }
    QByteArray readAll() override { return m_porta.readAll(); }

private:
    QSerialLine m_porta;
};

} // namespace

class TstRondaPty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesPorEstacao()
    {
        ToolProcess tool;
        QVERIFY2(tool.start(QStringLiteral("qlm-modem"), {"--atraso-discagem", "200", "--variaveis", "7,21.5,9",
                                                          "--atraso", "0", "--numero", "5550002=BUSY"}),
                 qPrintable(tool.errorString()));
        SystemClock clock;
        LinhaGravada linha;
        linha.porta().setMapaPortas({{1, tool.path()}});
        SerialLink link(linha, clock);
        Modem modem(link);
        ExecutorSerial executor(link, modem);
        Ronda ronda(executor, clock);
        QList<LeituraEstacao> leituras;
        connect(&ronda, &Ronda::leituraEstacao, this, [&leituras](const LeituraEstacao &l) { leituras << l; });
        QSignalSpy fim(&ronda, &Ronda::terminada);

        QTemporaryDir dir;
        ConfigRonda config;
        const QStringList itens = {QStringLiteral(R"("Temperatura",1,2, 1,"C")")};
        config.arquivos = {
            escreveArquivo(dir.path(), "b.dat", arquivoEstacao("02010111", R"( 0,"0001","5550001", 1,"ATDT")", itens)),
            escreveArquivo(dir.path(), "c.dat", arquivoEstacao("02010111", R"( 1,"0002","5550002", 1,"ATDP")", itens))};
        QVERIFY(!config.arquivos.contains(QString()));
        config.tentativas = 2;
        config.pausaSegundos = 1;
        QVERIFY(ronda.inicia(config));
        QVERIFY(fim.wait(90000));

        const QList<QByteArray> estacaoB = {"ate0\r", "ATDT5550001\r", "\x05", "B", "0001\r", "3,3,3,3\r", "+", "+",
                                            "+",      "ath\r"};
        const QList<QByteArray> estacaoC = {"ate0\r", "ATDP5550002\r", "+", "+", "+", "ath\r"};
        QCOMPARE(linha.escritas, estacaoB + estacaoC + estacaoC);

        const RelatorioRonda &rel = ronda.relatorio();
        QCOMPARE(rel.estacoes.size(), 2);
        QCOMPARE(rel.estacoes[0].desfecho, Desfecho::Lida);
        QCOMPARE(rel.estacoes[1].desfecho, Desfecho::Ocupada);
        QCOMPARE(rel.estacoes[1].tentativas, 2);
        QCOMPARE(leituras.size(), 1);
        QCOMPARE(leituras[0].valores.value(0).numero, std::optional<double>(21.5));
    }
};

QTEST_GUILESS_MAIN(TstRondaPty)
#include "tst_ronda_pty.moc"
