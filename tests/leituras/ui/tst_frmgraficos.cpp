// "Gráficos" offscreen over a real SQLite file with half a million readings: it opens on the
// chosen station and item, draws at most two points a pixel column, keeps the gaps open (a silent
// station, "Sem Registro"), draws the conditional item's limits with their texts, shows the
// detail again on zoom, follows a new reading, and saves its PNG and CSV through the file seam.
// On a small station with items in "m" and "bar": an axis per unit, a line drawn twice still
// seen, the value under the mouse, distinct time labels, the range fitted to short data, the way
// back from a zoom, an export that reaches the newest reading, and the alarm intervals marked and
// named.

#include "leiturasonda.h"

#include "leituras/alarmesbanco.h"
#include "leituras/exportacaocsv.h"
#include "leituras/tendencia.h"
#include "leituras/ui/dlgexportacao.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/vistatendencia.h"
#include "store/ui/coralarme.h"
#include "tests/leituras/apoioleituras.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <cmath>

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

// Accepts the export's dialog when it shows, after `ajusta`.
void aceitaExportacao(std::function<void(DlgExportacao &)> ajusta = {})
{
    QTimer::singleShot(0, [ajusta = std::move(ajusta)] {
        auto *dialogo = qobject_cast<DlgExportacao *>(QApplication::activeModalWidget());
        QVERIFY(dialogo);
        if (ajusta)
            ajusta(*dialogo);
        dialogo->accept();
    });
}

// The labels a date-time axis shows: its ticks spread evenly over its range, in its format.
QStringList rotulosEixo(const QDateTimeAxis *eixo)
{
    QStringList rotulos;
    const qint64 de = eixo->min().toMSecsSinceEpoch();
    const qint64 ate = eixo->max().toMSecsSinceEpoch();
    for (int k = 0; k < eixo->tickCount(); ++k)
        rotulos
            << QDateTime::fromMSecsSinceEpoch(de + (ate - de) * k / (eixo->tickCount() - 1)).toString(eixo->format());
    return rotulos;
}

// Pixels of the picture within `area` close to `cor`.
int pixelsDaCor(const QImage &imagem, const QRect &area, const QColor &cor)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = imagem.pixelColor(x, y);
            if (std::abs(c.red() - cor.red()) + std::abs(c.green() - cor.green()) + std::abs(c.blue() - cor.blue()) <
                60)
                ++n;
        }
    }
    return n;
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

    // A station of its own: `quantas` readings `passo` apart up to now, of a level in "m", the same
    // level again under another title, and a pressure in "bar".
    ChaveEstacao gravaDuasUnidades(int quantas, qint64 passo)
    {
        static int n = 0;
        const ChaveEstacao estacao{m_pasta.filePath(QStringLiteral("Duas%1.dat").arg(++n)), QStringLiteral("D"),
                                   QStringLiteral("0001")};
        QList<LeituraVariaveis> leituras;
        for (int i = 0; i < quantas; ++i) {
            const QString nivel = QString::number(2 + std::sin(i / 4.0), 'f', 3);
            const QString pressao = QString::number(40 + 5 * std::cos(i / 6.0), 'f', 2);
            leituras.append({estacao,
                             m_agora - qint64(quantas - i) * passo,
                             {valorItem(1, QStringLiteral("Nível do reservatório"), QStringLiteral(" m"), 1, nivel,
                                        nivel + QStringLiteral(" m")),
                              valorItem(1, QStringLiteral("Situação do nível"), QStringLiteral(" m"), 2, nivel,
                                        nivel + QStringLiteral(" m")),
                              valorItem(1, QStringLiteral("Pressão de recalque"), QStringLiteral(" bar"), 3, pressao,
                                        pressao + QStringLiteral(" bar"))}});
        }
        [&] { QVERIFY(m_banco.gravaLeituras(leituras)); }();
        return estacao;
    }

    // The window on that station with all its items marked, over `periodo`.
    FrmGraficos *abreEm(const ChaveEstacao &estacao, FrmGraficos::Periodo periodo)
    {
        auto *w = new FrmGraficos(m_banco, nullptr, [this] { return m_agora; });
        w->resize(1100, 700);
        w->show();
        w->selecionaEstacao(estacao);
        QList<qint64> ids;
        for (const ItemRegistrado &item : m_banco.itens(estacao))
            ids << item.id;
        w->marcaItens(ids);
        QSignalSpy redesenho(w, &FrmGraficos::redesenhado);
        w->setPeriodo(periodo);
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

    // A year every 10 min with one reading far above the rest: drawn from the hourly rollups, the
    // spike is there; zoomed to its day, the day is read again, finer, and the spike is still there.
    void aYearShowsALoneSpike()
    {
        const ChaveEstacao ano{m_pasta.filePath(QStringLiteral("Ano.dat")), QStringLiteral("E"),
                               QStringLiteral("0005")};
        constexpr qint64 kDez = 600'000;
        constexpr qint64 kDia = 24 * 3600 * 1000LL;
        const qint64 fim = m_agora;
        const qint64 pico = fim - 100 * kDia + 7 * kDez;
        QList<LeituraVariaveis> leituras;
        for (qint64 t = fim - 365 * kDia; t < fim; t += kDez) {
            const QString v = t == pico ? QStringLiteral("50.0") : QString::number(2 + (t / kDez) % 5 / 10.0, 'f', 1);
            leituras.append({ano, t, {valorItem(1, QStringLiteral("Nível"), QStringLiteral(" m"), 1, v, v)}, kDez});
        }
        QVERIFY(m_banco.gravaLeituras(leituras));
        std::unique_ptr<FrmGraficos> w(new FrmGraficos(m_banco, nullptr, [this] { return m_agora; }));
        w->resize(1100, 700);
        w->show();
        w->selecionaEstacao(ano);
        QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
        w->setIntervalo(QDateTime::fromMSecsSinceEpoch(fim - 365 * kDia), QDateTime::fromMSecsSinceEpoch(fim));
        redesenho.wait(200);
        QCOMPARE(w->tendencia()->curvas().constFirst().passo, qint64(3'600'000));
        const auto maior = [&] {
            double m = 0;
            for (QLineSeries *l : linhasItem(w->vista()->chart())) {
                for (const QPointF &p : l->points())
                    m = std::max(m, p.y());
            }
            return m;
        };
        QCOMPARE(maior(), 50.0);
        auto *eixo = qobject_cast<QDateTimeAxis *>(w->vista()->chart()->axes(Qt::Horizontal).constFirst());
        redesenho.clear();
        eixo->setRange(QDateTime::fromMSecsSinceEpoch(pico - kDia / 2),
                       QDateTime::fromMSecsSinceEpoch(pico + kDia / 2));
        QVERIFY(redesenho.wait());
        QCOMPARE(w->tendencia()->detalhe().constFirst().passo, qint64(0));
        QCOMPARE(maior(), 50.0);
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
            if (ok) {
                QCOMPARE(QImage(caminho).size(), w->vista()->size());
                // The picture says what it shows.
                const QString legenda = QImage(caminho).text(QStringLiteral("Description"));
                QVERIFY2(legenda.contains(QStringLiteral("Demo")) &&
                             legenda.contains(QStringLiteral("Situação do nível")) &&
                             legenda.contains(QDateTime::fromMSecsSinceEpoch(w->tendencia()->faixaVisivel().second)
                                                  .toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
                         qPrintable(legenda));
            }
            QVERIFY2(proposto.endsWith(QLatin1String(".png")), qPrintable(proposto));
        } else {
            // The range shown: an hour zoomed in, both ends included.
            auto *eixo = qobject_cast<QDateTimeAxis *>(w->vista()->chart()->axes(Qt::Horizontal).constFirst());
            const qint64 de = instante(400'000);
            QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
            eixo->setRange(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(de + 3600 * 1000));
            QVERIFY(redesenho.wait());
            QSignalSpy terminada(w.get(), &FrmGraficos::exportacaoTerminada);
            aceitaExportacao();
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

    // Metres and bar each on an axis of its own, on either side, titled with the unit; the level
    // drawn twice (two items, the same numbers) shows both colours.
    void anAxisPerUnitAndCoincidentLinesStayVisible()
    {
        const ChaveEstacao estacao = gravaDuasUnidades(40, 60'000);
        std::unique_ptr<FrmGraficos> w(abreEm(estacao, FrmGraficos::Periodo::UltimaHora));
        QChart *grafico = w->vista()->chart();
        QTRY_COMPARE(linhasItem(grafico).size(), 3);
        const QList<QAbstractAxis *> eixos = grafico->axes(Qt::Vertical);
        QCOMPARE(eixos.size(), 2);
        QCOMPARE(eixos[0]->titleText(), QStringLiteral("(m)"));
        QCOMPARE(eixos[0]->alignment(), Qt::AlignLeft);
        QCOMPARE(eixos[1]->titleText(), QStringLiteral("(bar)"));
        QCOMPARE(eixos[1]->alignment(), Qt::AlignRight);
        const QList<QLineSeries *> linhas = linhasItem(grafico);
        QCOMPARE(linhas[0]->attachedAxes().constLast(), eixos[0]);
        QCOMPARE(linhas[1]->attachedAxes().constLast(), eixos[0]);
        QCOMPARE(linhas[2]->attachedAxes().constLast(), eixos[1]);
        QCOMPARE(linhas[1]->name(), QStringLiteral("Situação do nível (m)"));
        QVERIFY(linhas[0]->pen().color() != linhas[1]->pen().color());
        QCOMPARE(linhas[0]->pen().style(), Qt::SolidLine);
        QVERIFY(linhas[1]->pen().style() != Qt::SolidLine);
        // Few points: each one marked.
        QVERIFY(linhas[0]->pointsVisible());
        // Both colours on the screen, inside the plot (the legend has its own patches).
        QTest::qWait(50);
        const QImage imagem = w->vista()->grab().toImage();
        const QRect area = w->vista()->mapFromScene(grafico->mapToScene(grafico->plotArea())).boundingRect();
        QVERIFY2(pixelsDaCor(imagem, area, linhas[0]->pen().color()) > 30, "the first line is hidden");
        QVERIFY2(pixelsDaCor(imagem, area, linhas[1]->pen().color()) > 30, "the second line is hidden");
    }

    void timeLabelsOfATenMinuteZoomAreDistinct()
    {
        std::unique_ptr<FrmGraficos> w(abre());
        auto *eixo = qobject_cast<QDateTimeAxis *>(w->vista()->chart()->axes(Qt::Horizontal).constFirst());
        // From 20 s past a minute: labels in whole minutes would repeat before the fix.
        const qint64 de = instante(400'000) + 20'000;
        QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
        eixo->setRange(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(de + 600'000));
        QVERIFY(redesenho.wait());
        QStringList rotulos = rotulosEixo(eixo);
        QVERIFY(rotulos.size() >= 4);
        QCOMPARE(QSet<QString>(rotulos.cbegin(), rotulos.cend()).size(), rotulos.size());
        // Two minutes and a half, then the whole week: still distinct, the week with its dates.
        eixo->setRange(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(de + 150'000));
        QVERIFY(redesenho.wait());
        rotulos = rotulosEixo(eixo);
        QCOMPARE(QSet<QString>(rotulos.cbegin(), rotulos.cend()).size(), rotulos.size());
        w->findChild<QPushButton *>(QStringLiteral("CmdPeriodoInteiro"))->click();
        rotulos = rotulosEixo(eixo);
        QCOMPARE(QSet<QString>(rotulos.cbegin(), rotulos.cend()).size(), rotulos.size());
        QVERIFY2(rotulos.first().contains(u'/'), qPrintable(rotulos.join(u' ')));
    }

    void theValueUnderTheMouseIsShown()
    {
        const ChaveEstacao estacao = gravaDuasUnidades(40, 60'000);
        std::unique_ptr<FrmGraficos> w(abreEm(estacao, FrmGraficos::Periodo::UltimaHora));
        QChart *grafico = w->vista()->chart();
        QTRY_COMPARE(linhasItem(grafico).size(), 3);
        QLineSeries *pressao = linhasItem(grafico).constLast();
        const QPointF ponto = pressao->at(20);
        const QPoint onde = w->vista()->mapFromScene(grafico->mapToScene(grafico->mapToPosition(ponto, pressao)));
        QTest::mouseMove(w->vista()->viewport(), onde + QPoint(3, -2));
        auto *rotulo = w->vista()->findChild<QLabel *>(QStringLiteral("LabValorPonto"));
        QTRY_VERIFY(rotulo->isVisible());
        const QString texto = rotulo->text();
        QVERIFY2(texto.contains(QStringLiteral("Pressão de recalque")), qPrintable(texto));
        QVERIFY2(texto.contains(w->locale().toString(ponto.y(), 'g', 8) + QStringLiteral(" bar")), qPrintable(texto));
        QVERIFY2(texto.contains(QDateTime::fromMSecsSinceEpoch(qint64(ponto.x())).toString(QStringLiteral("HH:mm:ss"))),
                 qPrintable(texto));
        // Far from every line, nothing is said.
        QTest::mouseMove(w->vista()->viewport(), QPoint(2, 2));
        QTRY_VERIFY(!rotulo->isVisible());
    }

    // Half an hour of data in "Último dia": the drawing spans the data, not the day; a zoom comes
    // back by the button, Escape and the right button; "De" and "Até" show the period chosen.
    void shortDataFitsAndZoomComesBack()
    {
        const ChaveEstacao estacao = gravaDuasUnidades(30, 60'000);
        std::unique_ptr<FrmGraficos> w(abreEm(estacao, FrmGraficos::Periodo::UltimoDia));
        QChart *grafico = w->vista()->chart();
        QTRY_COMPARE(linhasItem(grafico).size(), 3);
        auto *eixo = qobject_cast<QDateTimeAxis *>(grafico->axes(Qt::Horizontal).constFirst());
        const qint64 primeiro = m_agora - 30 * 60'000;
        QVERIFY(eixo->min().toMSecsSinceEpoch() <= primeiro);
        QVERIFY(eixo->min().toMSecsSinceEpoch() >= primeiro - 5 * 60'000);
        QVERIFY(eixo->max().toMSecsSinceEpoch() <= m_agora);
        QCOMPARE(w->findChild<QDateTimeEdit *>(QStringLiteral("TxtDe"))->dateTime(),
                 QDateTime::fromMSecsSinceEpoch(m_agora - 24 * 3600'000LL));

        auto *inteiro = w->findChild<QPushButton *>(QStringLiteral("CmdPeriodoInteiro"));
        QVERIFY(!inteiro->isEnabled());
        QVERIFY(inteiro->toolTip().contains(QStringLiteral("botão direito")));
        const QDateTime de = eixo->min();
        const QDateTime ate = eixo->max();
        auto amplia = [&] {
            QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
            eixo->setRange(de.addSecs(300), de.addSecs(900));
            QVERIFY(redesenho.wait());
            QVERIFY(inteiro->isEnabled());
        };
        amplia();
        inteiro->click();
        QCOMPARE(eixo->min(), de);
        QCOMPARE(eixo->max(), ate);
        QVERIFY(!inteiro->isEnabled());
        amplia();
        QTest::keyClick(w->findChild<QListWidget *>(QStringLiteral("LstItens")), Qt::Key_Escape);
        QCOMPARE(eixo->max(), ate);
        amplia();
        QTest::mouseClick(w->vista()->viewport(), Qt::RightButton, {}, w->vista()->viewport()->rect().center());
        QCOMPARE(eixo->min(), de);
    }

    // "Última hora", a zoom up to the newest reading, then a newer one: the export's dialog offers
    // "Até agora" and the file ends with the newest; the message names the file and the range.
    void theNewestReadingIsExported()
    {
        const ChaveEstacao estacao = gravaDuasUnidades(40, 10'000);
        std::unique_ptr<FrmGraficos> w(abreEm(estacao, FrmGraficos::Periodo::UltimaHora));
        QChart *grafico = w->vista()->chart();
        QTRY_COMPARE(linhasItem(grafico).size(), 3);
        auto *eixo = qobject_cast<QDateTimeAxis *>(grafico->axes(Qt::Horizontal).constFirst());
        QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
        eixo->setRange(QDateTime::fromMSecsSinceEpoch(m_agora - 200'000), QDateTime::fromMSecsSinceEpoch(m_agora));
        QVERIFY(redesenho.wait());
        // 20 s later, a reading the window has not drawn yet.
        m_agora += 20'000;
        const qint64 nova = m_agora - 1000;
        QVERIFY(m_banco.gravaLeitura({estacao,
                                      nova,
                                      {valorItem(1, QStringLiteral("Nível do reservatório"), QStringLiteral(" m"), 1,
                                                 QStringLiteral("2.5"), QStringLiteral("2.5 m"))}}));
        const QString destino = m_pasta.filePath(QStringLiteral("novas"));
        w->setEscolheArquivo([&](QWidget *, const QString &, const QString &) { return destino; });
        bool agora = false;
        aceitaExportacao([&](DlgExportacao &d) { agora = d.ateAgora(); });
        QSignalSpy terminada(w.get(), &FrmGraficos::exportacaoTerminada);
        w->exporta();
        QVERIFY(terminada.wait(60000));
        QVERIFY(agora);
        const QList<QByteArray> linhas = conteudoArquivo(destino + QStringLiteral(".csv")).split('\n');
        QVERIFY(linhas.size() > 3);
        QVERIFY2(linhas[linhas.size() - 2].startsWith(dataHoraCsv(nova)), linhas[linhas.size() - 2].constData());
        QVERIFY(linhas[linhas.size() - 2].contains(";2,5;"));
        const QString mensagem = w->findChild<QLabel *>(QStringLiteral("LabSituacao"))->text();
        QVERIFY2(mensagem.contains(QStringLiteral("\"novas.csv\"")) &&
                     mensagem.contains(
                         QDateTime::fromMSecsSinceEpoch(m_agora).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
                 qPrintable(mensagem));
    }

    // Each alarm of the items shown and of the station is a band in the alarm colour, named on the
    // chart, in its tool tip and to a screen reader; one of another station is not; a reading
    // that ends the active one ends its band.
    void alarmIntervalsAreMarkedAndNamed()
    {
        const ChaveEstacao estacao = gravaDuasUnidades(40, 60'000);
        const ItemRegistrado nivel = m_banco.itens(estacao).constFirst();
        AlarmesBanco alarmes;
        alarmes.setConexao(m_banco.conexao());
        const auto evento = [&](EventoAlarme::Tipo tipo, TipoAlarme qual, qint64 minutos, const ChaveEstacao &e) {
            EventoAlarme ev;
            ev.evento = tipo;
            ev.tipo = qual;
            ev.estacao = e;
            if (qual == TipoAlarme::Item) {
                ev.titulo = nivel.titulo;
                ev.linha = nivel.linha;
                ev.texto = QStringLiteral("Baixo");
            } else {
                ev.texto = kTextoSemResposta;
            }
            ev.instante = m_agora - minutos * 60'000;
            return ev;
        };
        using T = EventoAlarme::Tipo;
        QVERIFY(alarmes.registra({evento(T::Inicio, TipoAlarme::Item, 30, estacao)}));
        QVERIFY(alarmes.registra({evento(T::Fim, TipoAlarme::Item, 20, estacao)}));
        QVERIFY(alarmes.registra({evento(T::Inicio, TipoAlarme::SemResposta, 5, estacao)}));
        ChaveEstacao outra = estacao;
        outra.letra = QStringLiteral("Z");
        QVERIFY(alarmes.registra({evento(T::Inicio, TipoAlarme::SemResposta, 25, outra)}));

        std::unique_ptr<FrmGraficos> w(abreEm(estacao, FrmGraficos::Periodo::UltimaHora));
        VistaTendencia *vista = w->tendencia();
        QTRY_COMPARE(vista->faixasDesenhadas().size(), 2);
        QList<QGraphicsRectItem *> faixas = vista->faixasDesenhadas();
        QVERIFY2(faixas[0]->toolTip().startsWith(QStringLiteral("Alarme: Nível do reservatório: Baixo\n")),
                 qPrintable(faixas[0]->toolTip()));
        QVERIFY2(faixas[1]->toolTip().startsWith(QStringLiteral("Alarme: sem resposta\n")) &&
                     faixas[1]->toolTip().endsWith(QStringLiteral("em curso")),
                 qPrintable(faixas[1]->toolTip()));
        QCOMPARE(faixas[0]->brush().color().rgb(), corAlarme(vista->palette()).rgb());
        QVERIFY2(vista->accessibleDescription().contains(QStringLiteral("Nível do reservatório: Baixo")),
                 qPrintable(vista->accessibleDescription()));
        // Where they are: 10 min of the hour, and from 5 min ago to the plot's end.
        QTRY_VERIFY(faixas[0]->rect().width() > 1);
        const QRectF area = vista->chart()->plotArea();
        const QRectF ida = faixas[0]->rect();
        QVERIFY2(std::abs(ida.width() / area.width() - 10.0 / 60) < 0.03, qPrintable(QString::number(ida.width())));
        QCOMPARE(faixas[1]->rect().right(), area.right());
        QCOMPARE(ida.height(), area.height());
        QStringList nomes;
        for (QGraphicsItem *filho : vista->chart()->childItems()) {
            if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(filho); t && t->isVisible())
                nomes << t->text();
        }
        QVERIFY2(nomes.contains(QStringLiteral("⚠ Nível do reservatório: Baixo")) &&
                     nomes.contains(QStringLiteral("⚠ sem resposta")),
                 qPrintable(nomes.join(u'|')));

        // The station answers again: its band ends at that reading.
        QSignalSpy redesenho(w.get(), &FrmGraficos::redesenhado);
        m_agora += 60'000;
        QVERIFY(alarmes.registra({evento(T::Fim, TipoAlarme::SemResposta, 0, estacao)}));
        QVERIFY(m_banco.gravaLeitura(
            {estacao,
             m_agora,
             {valorItem(1, QStringLiteral("Nível do reservatório"), QStringLiteral(" m"), 1, "2", "2 m")}}));
        QVERIFY(redesenho.wait());
        faixas = vista->faixasDesenhadas();
        QCOMPARE(faixas.size(), 2);
        QVERIFY2(!faixas[1]->toolTip().endsWith(QStringLiteral("em curso")), qPrintable(faixas[1]->toolTip()));
    }

    // A station file whose name holds quotes: the proposed names are plain and end in their kind.
    void aQuotedStationNameGivesASaneFileName()
    {
        PlanoLeituras plano = m_plano;
        plano.estacao.arquivo = m_pasta.filePath(QStringLiteral("Es\"ta\"ção.dat"));
        plano.inicio = m_agora - 10 * kPasso;
        plano.quantas = 10;
        plano.semResposta = {};
        plano.atraso = {};
        QVERIFY(gravaLeiturasOnda(m_banco, plano));
        std::unique_ptr<FrmGraficos> w(abreEm(plano.estacao, FrmGraficos::Periodo::UltimaHora));
        QStringList propostos;
        w->setEscolheArquivo([&](QWidget *, const QString &p, const QString &) {
            propostos << p;
            return QString();
        });
        aceitaExportacao();
        w->exporta();
        w->salvaImagem();
        QCOMPARE(propostos.size(), 2);
        QCOMPARE(QFileInfo(propostos[0]).fileName(),
                 QStringLiteral("Es_ta_ção-%1.csv")
                     .arg(QDateTime::fromMSecsSinceEpoch(m_agora).toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(QFileInfo(propostos[1]).fileName().endsWith(QLatin1String(".png")));
        QVERIFY(!propostos[1].contains(u'"'));
    }
};

QTEST_MAIN(TstFrmGraficos)
#include "tst_frmgraficos.moc"
