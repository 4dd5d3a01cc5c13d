// "Gráficos" offscreen over a real SQLite file with half a million readings: it opens on the
// chosen station and item, draws at most two points a pixel column, keeps the gaps open (a silent
// station, "Sem Registro"), draws the conditional item's limits with their texts, shows the
// detail again on zoom, follows a new reading, and saves its PNG and CSV through the file seam.

#include "leiturasonda.h"

#include "leituras/tendencia.h"
#include "leituras/ui/frmgraficos.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

namespace {
constexpr qint64 kPontos = 500'000;
constexpr qint64 kPasso = 1000;
constexpr qint64 kInicio = 1'700'000'000'000;
// Readings 200,000 to 200,099 found the station silent; before reading 300,000 it was off for 2 h.
constexpr qint64 kSemRegistro = 200'000;
constexpr qint64 kSilencio = 300'000;
constexpr qint64 kSilencioMs = 2 * 3600 * 1000;

qint64 instante(qint64 i)
{
    return kInicio + i * kPasso + (i >= kSilencio ? kSilencioMs : 0);
}

// The item's lines, one per run between gaps (the limits' lines have no name).
QList<QLineSeries *> linhasItem(QChart *grafico)
{
    QList<QLineSeries *> linhas;
    for (QAbstractSeries *s : grafico->series()) {
        if (!s->name().isEmpty())
            linhas << static_cast<QLineSeries *>(s);
    }
    return linhas;
}
} // namespace

class TstFrmGraficos : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    BancoLeituras m_banco;
    PlanoLeituras m_plano;
    qint64 m_agora = instante(kPontos - 1) + kPasso;

    FrmGraficos *abre()
    {
        auto *w = new FrmGraficos(m_banco, nullptr, [this] { return m_agora; });
        w->resize(1100, 700);
        w->show();
        w->selecionaEstacao(m_plano.estacao);
        QSignalSpy redesenho(w, &FrmGraficos::redesenhado);
        w->setPeriodo(FrmGraficos::Periodo::UltimaSemana);
        // A resize of the plot area draws once more, after a short gathering delay.
        redesenho.wait(200);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_banco.abre(m_pasta.filePath(kArquivoLeituras)).aberto());
        m_plano.estacao.arquivo = m_pasta.filePath(QStringLiteral("Demo.dat"));
        m_plano.inicio = kInicio;
        m_plano.passo = kPasso;
        m_plano.quantas = kPontos;
        m_plano.onda.periodoS = 6 * 3600;
        m_plano.semResposta = [](qint64 i) { return i >= kSemRegistro && i < kSemRegistro + 100; };
        m_plano.atraso = [](qint64 i) { return i >= kSilencio ? kSilencioMs : 0; };
        QVERIFY(gravaLeiturasOnda(m_banco, m_plano));
    }

    void drawsTwoPointsAPixelColumnAtMostAndKeepsTheGaps()
    {
        std::unique_ptr<FrmGraficos> w(abre());
        QChart *grafico = w->vista()->chart();
        const QList<QLineSeries *> linhas = linhasItem(grafico);
        // The whole data, a gap of "Sem Registro" and a silence: three runs.
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas.first()->name(), QStringLiteral("Situação do nível"));
        qsizetype pontos = 0;
        for (QLineSeries *l : linhas) {
            pontos += l->count();
            for (const QPointF &p : l->points()) {
                const qint64 t = qint64(p.x());
                QVERIFY2(!(t >= instante(kSemRegistro) && t < instante(kSemRegistro + 100)), "a point in the gap");
                QVERIFY2(!(t > instante(kSilencio - 1) && t < instante(kSilencio)), "a point in the silence");
            }
        }
        const qreal largura = grafico->plotArea().width();
        QVERIFY2(pontos <= 2 * largura, qPrintable(QStringLiteral("%1 points over %2 px").arg(pontos).arg(largura)));
        QVERIFY2(pontos > largura, "the line lost its detail");
        // The runs end and start next to the gaps: no value carried across them.
        QCOMPARE(qint64(linhas[0]->points().last().x()), instante(kSemRegistro - 1));
        QCOMPARE(qint64(linhas[1]->points().first().x()), instante(kSemRegistro + 100));
        QCOMPARE(qint64(linhas[1]->points().last().x()), instante(kSilencio - 1));
        QCOMPARE(qint64(linhas[2]->points().first().x()), instante(kSilencio));
    }

    void conditionLimitsAreDrawnWithTheirTexts()
    {
        std::unique_ptr<FrmGraficos> w(abre());
        QChart *grafico = w->vista()->chart();
        QList<qreal> niveis;
        for (QAbstractSeries *s : grafico->series()) {
            auto *l = static_cast<QLineSeries *>(s);
            if (s->name().isEmpty() && l->count() == 2 && l->at(0).y() == l->at(1).y())
                niveis << l->at(0).y();
        }
        std::sort(niveis.begin(), niveis.end());
        QCOMPARE(niveis, (QList<qreal>{1, 4.5}));
        QStringList textos;
        for (QGraphicsItem *filho : grafico->childItems()) {
            if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(filho); t && t->isVisible())
                textos << t->text();
        }
        textos.sort();
        QCOMPARE(textos.size(), 2);
        QVERIFY2(textos[0].startsWith(QLatin1String("Alto")), qPrintable(textos.join(u'|')));
        QVERIFY2(textos[1].startsWith(QLatin1String("Baixo / Normal")), qPrintable(textos.join(u'|')));
    }

    // Zoomed to one hour, the line is drawn again from the data: its extremes are the data's.
    void zoomDrawsTheDetailFromTheData()
    {
        std::unique_ptr<FrmGraficos> w(abre());
        QChart *grafico = w->vista()->chart();
        auto *eixo = qobject_cast<QDateTimeAxis *>(grafico->axes(Qt::Horizontal).constFirst());
        const qint64 de = instante(400'000);
        const qint64 ate = de + 3600 * 1000;
        QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
        eixo->setRange(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(ate));
        QVERIFY(redesenho.wait());
        double menor = 1e9, maior = -1e9;
        qsizetype pontos = 0;
        for (QLineSeries *l : linhasItem(grafico)) {
            for (const QPointF &p : l->points()) {
                QVERIFY(qint64(p.x()) >= de && qint64(p.x()) <= ate);
                menor = std::min(menor, p.y());
                maior = std::max(maior, p.y());
                ++pontos;
            }
        }
        double menorDados = 1e9, maiorDados = -1e9;
        const QList<ItemRegistrado> itens = m_banco.itens(m_plano.estacao);
        for (const PontoSerie &p : m_banco.serie(itens.constFirst().id, de, ate)) {
            menorDados = std::min(menorDados, *p.valor);
            maiorDados = std::max(maiorDados, *p.valor);
        }
        QCOMPARE(menor, menorDados);
        QCOMPARE(maior, maiorDados);
        QVERIFY(pontos <= 2 * grafico->plotArea().width());
    }

    // Formatted and conditional items always; a literal one when its value reads as a number.
    void offersTheNumericItems()
    {
        const ChaveEstacao outra{m_pasta.filePath(QStringLiteral("Outra.dat")), QStringLiteral("C"),
                                 QStringLiteral("0003")};
        auto valor = [](const QString &linha, const QString &bruto) {
            ValorItem v;
            v.titulo = linha.section(u'"', 1, 1);
            v.forma = linha.section(u',', 1, 1).toInt();
            v.posicao = linha.section(u',', 2, 2).toInt();
            v.unidade = v.forma == 2 ? QString() : linha.section(u'"', 3, 3);
            v.linha = linha;
            v.bruto = bruto;
            v.texto = bruto + v.unidade;
            return v;
        };
        QVERIFY(m_banco.gravaLeitura(
            {outra,
             m_agora,
             {valor(kLinhasDemo[0], QStringLiteral("2.5")), valor(kLinhasDemo[1], QStringLiteral("18.7")),
              valor(QStringLiteral("\"Tensão\",0,4,\" V\""), QStringLiteral("221")),
              valor(QStringLiteral("\"Bomba 1\",0,9,\"\""), QStringLiteral("LIGADA"))}}));
        std::unique_ptr<FrmGraficos> w(abre());
        w->selecionaEstacao(outra);
        auto *lista = w->findChild<QListWidget *>(QStringLiteral("LstItens"));
        QStringList nomes;
        for (int i = 0; i < lista->count(); ++i)
            nomes << lista->item(i)->text();
        QCOMPARE(nomes, (QStringList{QStringLiteral("Situação do nível"), QStringLiteral("Vazão de saída (l/s)"),
                                     QStringLiteral("Tensão (V)")}));
    }

    void aNewReadingAppears()
    {
        std::unique_ptr<FrmGraficos> w(abre());
        QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
        PlanoLeituras uma = m_plano;
        uma.inicio = m_agora;
        uma.atraso = {};
        m_agora += kPasso;
        QVERIFY(m_banco.gravaLeitura(leituraOnda(uma, 0)));
        QVERIFY(redesenho.wait());
        QCOMPARE(qint64(linhasItem(w->vista()->chart()).constLast()->points().constLast().x()), uma.inicio);
        QCOMPARE(w->ate(), m_agora);
    }

    void savesThePictureAndTheReadings_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("ok");
        QTest::newRow("picture") << "tendencia.png" << true;
        QTest::newRow("picture into a missing folder") << "nao/existe.png" << false;
        QTest::newRow("readings") << "leituras.csv" << true;
    }
    void savesThePictureAndTheReadings()
    {
        QFETCH(QString, nome);
        QFETCH(bool, ok);
        std::unique_ptr<FrmGraficos> w(abre());
        QString proposto;
        w->setEscolheArquivo([&](QWidget *, const QString &p, const QString &) {
            proposto = p;
            return m_pasta.filePath(nome);
        });
        const QString caminho = m_pasta.filePath(nome);
        if (nome.endsWith(QLatin1String(".png"))) {
            QSignalSpy gravada(w.get(), &FrmGraficos::imagemGravada);
            w->salvaImagem();
            QCOMPARE(gravada.size(), 1);
            QCOMPARE(gravada.at(0).at(0).toBool(), ok);
            QCOMPARE(QFile::exists(caminho), ok);
            if (ok)
                QCOMPARE(QImage(caminho).size(), w->vista()->size());
            QVERIFY2(proposto.endsWith(QLatin1String(".png")), qPrintable(proposto));
        } else {
            // The range shown: an hour zoomed in, both ends included.
            auto *eixo = qobject_cast<QDateTimeAxis *>(w->vista()->chart()->axes(Qt::Horizontal).constFirst());
            const qint64 de = instante(400'000);
            QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
            eixo->setRange(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(de + 3600 * 1000));
            QVERIFY(redesenho.wait());
            QSignalSpy terminada(w.get(), &FrmGraficos::exportacaoTerminada);
            w->exporta();
            QVERIFY(terminada.wait(60000));
            QCOMPARE(terminada.at(0).at(0).toBool(), ok);
            QFile csv(caminho);
            QVERIFY(csv.open(QIODevice::ReadOnly));
            const QList<QByteArray> linhas = csv.readAll().split('\n');
            QVERIFY(linhas.first().contains("Situação do nível"));
            QCOMPARE(linhas.size() - 2, 3601); // header, readings, and nothing after the last line end
            QVERIFY2(proposto.startsWith(m_pasta.filePath(QStringLiteral("Demo-"))), qPrintable(proposto));
        }
    }
};

QTEST_MAIN(TstFrmGraficos)
#include "tst_frmgraficos.moc"
