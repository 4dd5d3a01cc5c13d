// The trend window and the CSV export reading the readings server: the same readings give the same
// curves and the same file bytes as from the local database, and a server that cannot be reached
// gives its reason in the window, which goes on answering.

#include "pgteste.h"

#include "../leituras/apoioleituras.h"

#include "leituras/bancoleituras.h"
#include "leituras/exportacaocsv.h"
#include "leituras/ui/frmgraficos.h"
#include "servidor/exportacaoservidor.h"
#include "servidor/fonteservidor.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>

class TstServidorGraficos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exportacaoIgualALocal_data();
    void exportacaoIgualALocal();
    void graficosDoServidor();
    void servidorInacessivel();
    void respostaAntigaDescartada();

private:
    BancoPgTeste *m_pg = nullptr;
    QTemporaryDir m_pasta;
    BancoLeituras *m_banco = nullptr;
};

namespace {
const ChaveEstacao kPoco{QStringLiteral("/dados/Poço 3.dat"), QStringLiteral("B"), QStringLiteral("0001")};
constexpr qint64 kInicio = 1796083200000; // 2026-12-01 00:00 UTC
constexpr int kLeituras = 12;

// Every kind of cell: decimals, a field with no value, a conditional item's text, a literal text
// with the separator and quotes, and an item that first appears half way.
LeituraVariaveis leitura(int i)
{
    LeituraVariaveis l{kPoco, kInicio + i * 60000, {}};
    const QString nivel = QString::number(10 + i * 0.25);
    l.valores << valorItem(1, QStringLiteral("Nível"), QStringLiteral("m"), 1, nivel,
                           i == 4 ? QStringLiteral("Sem Registro") : nivel + QStringLiteral(" m"));
    l.valores << valorItem(2, QStringLiteral("Bomba"), QString(), 2, QString::number(i % 2),
                           i % 2 ? QStringLiteral("Ligada") : QStringLiteral("Desligada"));
    l.valores << valorItem(0, QStringLiteral("Obs"), QString(), 3, QStringLiteral("x"),
                           QStringLiteral("a;b \"%1\"").arg(i));
    if (i >= 6)
        l.valores << valorItem(1, QStringLiteral("Vazão"), QStringLiteral("m³/h"), 4, QString::number(-1.5e-3 * i),
                               QString::number(-1.5e-3 * i));
    return l;
}

// The points of the chart's item curves, in drawing order.
QList<QPointF> pontos(FrmGraficos &janela)
{
    QList<QPointF> r;
    for (QAbstractSeries *s : janela.vista()->chart()->series()) {
        if (auto *linha = qobject_cast<QLineSeries *>(s))
            r += linha->points();
    }
    return r;
}

} // namespace

void TstServidorGraficos::initTestCase()
{
    QLM_EXIGE_SERVIDOR();
    m_pg = new BancoPgTeste;
    QVERIFY2(m_pg->ok(), qPrintable(m_pg->erro()));
    m_banco = new BancoLeituras;
    QVERIFY(m_banco->abre(QDir(m_pasta.path()).filePath(kArquivoLeituras)).aberto());
    for (int i = 0; i < kLeituras; ++i) {
        QVERIFY(m_banco->gravaLeitura(leitura(i)));
        // A parameters reading among them is not a row of the export.
        if (i == 5)
            QVERIFY(m_banco->gravaParametros(
                {kPoco, kInicio + i * 60000 + 1, {{1, QStringLiteral("P1"), QStringLiteral("7")}}}));
    }
    QVERIFY(encaminha(m_pasta.path(), m_pg->config(), m_banco->caminho()));
}

void TstServidorGraficos::cleanupTestCase()
{
    delete m_banco;
    delete m_pg;
}

void TstServidorGraficos::exportacaoIgualALocal_data()
{
    QTest::addColumn<qint64>("de");
    QTest::addColumn<qint64>("ate");
    QTest::newRow("todas") << kInicio << kInicio + kLeituras * 60000;
    // Both ends on a reading; the new item's column is there only from its first reading.
    QTest::newRow("parte") << kInicio + 2 * 60000 << kInicio + 7 * 60000;
    QTest::newRow("antes do item novo") << kInicio << kInicio + 5 * 60000;
    QTest::newRow("nenhuma") << kInicio - 3600000 << kInicio - 1;
}

void TstServidorGraficos::exportacaoIgualALocal()
{
    QFETCH(qint64, de);
    QFETCH(qint64, ate);
    QTemporaryDir saida;
    PedidoExportacao pedido{m_banco->caminho(), kPoco, de, ate, saida.filePath(QStringLiteral("local.csv"))};
    const ResultadoExportacao local = exportaCsv(pedido);
    QVERIFY2(local.ok(), qPrintable(textoExportacao(local)));
    pedido.banco.clear();
    pedido.destino = saida.filePath(QStringLiteral("servidor.csv"));
    const ResultadoExportacao servidor = exportaCsvServidor(m_pg->config(), pedido);
    QVERIFY2(servidor.ok(), qPrintable(textoExportacao(servidor)));
    QCOMPARE(servidor.estado, local.estado);
    QCOMPARE(servidor.linhas, local.linhas);
    QCOMPARE(servidor.colunas, local.colunas);
    QCOMPARE(conteudoArquivo(pedido.destino), conteudoArquivo(saida.filePath(QStringLiteral("local.csv"))));
}

void TstServidorGraficos::graficosDoServidor()
{
    const FrmGraficos::Relogio relogio = [] { return kInicio + kLeituras * 60000; };
    FrmGraficos janela(*m_banco, nullptr, relogio);
    janela.resize(900, 500);
    janela.show();
    auto *origem = janela.findChild<QComboBox *>(QStringLiteral("CmbOrigem"));
    auto *situacao = janela.findChild<QLabel *>(QStringLiteral("LabSituacao"));
    QVERIFY(origem && situacao);
    QVERIFY(!origem->isVisible());
    janela.selecionaEstacao(kPoco);
    janela.setPeriodo(FrmGraficos::Periodo::UltimaHora);
    QTRY_VERIFY(!pontos(janela).isEmpty());
    const QList<QPointF> local = pontos(janela);

    janela.setFonteServidor(new FonteServidor(m_pg->config()));
    QVERIFY(origem->isVisible());
    QCOMPARE(origem->currentText(), QStringLiteral("Este computador"));
    QSignalSpy terminou(&janela, &FrmGraficos::consultaTerminada);
    janela.setOrigem(FrmGraficos::Origem::Servidor);
    QCOMPARE(janela.origem(), FrmGraficos::Origem::Servidor);
    // The answer comes later, on the window's thread; the window says it is waiting meanwhile.
    QCOMPARE(situacao->text(), QStringLiteral("Consultando o servidor..."));
    QTRY_VERIFY_WITH_TIMEOUT(!terminou.isEmpty(), 30000);
    QCOMPARE(situacao->text(), QString());
    auto *estacao = janela.findChild<QComboBox *>(QStringLiteral("CmbEstacao"));
    QCOMPARE(estacao->currentText(), QStringLiteral("Poço 3 — B 0001"));
    auto *itens = janela.findChild<QListWidget *>(QStringLiteral("LstItens"));
    QStringList nomes;
    for (int i = 0; i < itens->count(); ++i)
        nomes << itens->item(i)->text();
    QCOMPARE(nomes,
             QStringList({QStringLiteral("Nível (m)"), QStringLiteral("Bomba"), QStringLiteral("Vazão (m³/h)")}));
    QCOMPARE(pontos(janela), local);

    // The export from the window reads the server too: the local file's bytes.
    QTemporaryDir saida;
    janela.setEscolheArquivo(
        [&](QWidget *, const QString &, const QString &) { return saida.filePath(QStringLiteral("janela.csv")); });
    QSignalSpy exportou(&janela, &FrmGraficos::exportacaoTerminada);
    // The range the export's dialog offers, accepted as it is.
    QTimer::singleShot(0, [] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->accept(); });
    janela.exporta();
    QTRY_VERIFY_WITH_TIMEOUT(!exportou.isEmpty(), 30000);
    QCOMPARE(exportou.first().first().toBool(), true);
    PedidoExportacao pedido{m_banco->caminho(), kPoco, janela.de(), janela.ate(),
                            saida.filePath(QStringLiteral("local.csv"))};
    QVERIFY(exportaCsv(pedido).ok());
    QCOMPARE(conteudoArquivo(saida.filePath(QStringLiteral("janela.csv"))), conteudoArquivo(pedido.destino));

    // Back to this computer: local answers, at once.
    janela.setOrigem(FrmGraficos::Origem::Local);
    QCOMPARE(pontos(janela), local);
}

void TstServidorGraficos::servidorInacessivel()
{
    QTemporaryDir semServidor;
    ConfigServidor config = m_pg->config();
    config.host = semServidor.path();
    FrmGraficos janela(*m_banco);
    janela.show();
    janela.setFonteServidor(new FonteServidor(config));
    auto *situacao = janela.findChild<QLabel *>(QStringLiteral("LabSituacao"));
    QSignalSpy terminou(&janela, &FrmGraficos::consultaTerminada);
    janela.setOrigem(FrmGraficos::Origem::Servidor);
    QCOMPARE(situacao->text(), QStringLiteral("Consultando o servidor..."));
    QTRY_VERIFY_WITH_TIMEOUT(!terminou.isEmpty(), 30000);
    QVERIFY2(situacao->text().startsWith(QStringLiteral("Não foi possível consultar o servidor: ")),
             qPrintable(situacao->text()));
    QVERIFY2(situacao->text().contains(QStringLiteral("No such file or directory")), qPrintable(situacao->text()));
    QCOMPARE(janela.findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->count(), 0);
    // A drawing afterwards (a resize) keeps the reason in sight.
    QSignalSpy redesenhado(&janela, &FrmGraficos::redesenhado);
    janela.resize(janela.width() + 120, janela.height());
    QVERIFY(redesenhado.wait());
    QVERIFY2(situacao->text().startsWith(QStringLiteral("Não foi possível consultar o servidor: ")),
             qPrintable(situacao->text()));
    // This computer's readings are still there to choose.
    janela.setOrigem(FrmGraficos::Origem::Local);
    QCOMPARE(janela.findChild<QComboBox *>(QStringLiteral("CmbEstacao"))->count(), 1);
}

void TstServidorGraficos::respostaAntigaDescartada()
{
    QTemporaryDir semServidor;
    ConfigServidor config = m_pg->config();
    config.host = semServidor.path();
    FrmGraficos janela(*m_banco);
    janela.setFonteServidor(new FonteServidor(config));
    auto *situacao = janela.findChild<QLabel *>(QStringLiteral("LabSituacao"));
    auto *estacao = janela.findChild<QComboBox *>(QStringLiteral("CmbEstacao"));
    QSignalSpy terminou(&janela, &FrmGraficos::consultaTerminada);
    // Back to this computer before the server's failure arrives: the failure is not this
    // origin's, and its empty list of stations must not replace this computer's.
    janela.setOrigem(FrmGraficos::Origem::Servidor);
    janela.setOrigem(FrmGraficos::Origem::Local);
    QCOMPARE(estacao->count(), 1);
    terminou.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!terminou.isEmpty(), 30000);
    QCOMPARE(estacao->count(), 1);
    QVERIFY2(!situacao->text().startsWith(QStringLiteral("Não foi possível")), qPrintable(situacao->text()));
}

QTEST_MAIN(TstServidorGraficos)
#include "tst_servidor_graficos.moc"
