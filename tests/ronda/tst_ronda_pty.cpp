// A round over the serial core against the simulated modem on a pseudo-terminal: the bytes each
// station puts on the wire, one write at a time (echo, dial, exchange, "+", "+", "+", "ath").

#include "ronda/executorserial.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "serial/modem.h"
#include "serial/qserialline.h"
#include "serial/seriallink.h"
#include "store/cp1252.h"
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

QString escreve(const QTemporaryDir &dir, const QString &nome, const QString &registro)
{
    const QString caminho = QDir(dir.path()).filePath(nome);
    QFile f(caminho);
    const QByteArray bytes = Cp1252::encode(QStringLiteral("\x04#1#\r\n02010111\r\n") + registro +
                                            QStringLiteral("\r\n\x05\r\n\x04#2#\r\n\"Temperatura\",1,2, 1,\"C\"\r\n"
                                                           "\x05\r\n"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(caminho));
    return caminho;
}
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
        config.arquivos = {escreve(dir, "b.dat", R"( 0,"0001","5550001", 1,"ATDT")"),
                           escreve(dir, "c.dat", R"( 1,"0002","5550002", 1,"ATDP")")};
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
