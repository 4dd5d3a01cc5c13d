/*
 * Draws trend curves in a Qt chart, with time along the bottom and one value axis per group of
 * items sharing a unit, set left and right in turn. mostra stores the range and curves and draws
 * at once. A rubber-band zoom changes the time axis, which aoMudarEixo records as m_zoom before
 * scheduling a redraw through a short single-shot timer. With aggregated curves it then emits
 * zoomEm, and setDetalhe takes the finer answer only for that same zoom. redesenha rebuilds every
 * series, limit line, label, alarm band and axis range, and sets m_desenhando so its own axis
 * changes are not read as a zoom. Moving the mouse shows the nearest point in a label, and the
 * right button, Escape or Backspace give the whole range back.
 */
#include "leituras/ui/vistatendencia.h"

#include "leituras/tendencia.h"
#include "store/ui/coralarme.h"

#include <QChart>
#include <QDateTime>
#include <QLocale>
#include <QDateTimeAxis>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kEsperaRedesenhoMs = 30;
// A point farther than this from the mouse is not "under" it.
constexpr double kAlcanceMouse = 24; // px: a point farther than this from the mouse is not "under" it
// This is the marker size used on a line with few points.
constexpr double kMarcador = 7;      // px: the markers of a line with few points

const QColor kCores[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                         QColor(0x94, 0x67, 0xbd), QColor(0xff, 0x7f, 0x0e), QColor(0x17, 0xbe, 0xcf)};
constexpr int kNumCores = int(std::size(kCores));
const Qt::PenStyle kTracos[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
} // namespace

QString nomeItemTendencia(const ItemRegistrado &item)
{
    // The unit is added only when unidadeEntreParenteses gives some text.
    const QString unidade = unidadeEntreParenteses(item.unidade);
    return unidade.isEmpty() ? item.titulo : item.titulo + u' ' + unidade;
}

// The chart given at construction: a chart set later would leave the view's own one behind.
VistaTendencia::VistaTendencia(QWidget *parent) : QChartView(new QChart, parent)
{
    m_grafico = chart();
    m_grafico->legend()->setAlignment(Qt::AlignBottom);
    m_grafico->setMargins(QMargins(4, 4, 4, 4));
    m_eixoX = new QDateTimeAxis;
    m_eixoX->setTickCount(7);
    m_grafico->addAxis(m_eixoX, Qt::AlignBottom);
    // The first value axis is created at once, so even a chart with no curves has one on the left.
    eixoValores(0);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::HorizontalRubberBand);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);

    m_valor = new QLabel(viewport());
    m_valor->setObjectName(QStringLiteral("LabValorPonto"));
    m_valor->setStyleSheet(
        QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #808080; padding: 2px 4px; }"));
    // The label lets the mouse through, so it never takes the moves that place it.
    m_valor->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_valor->hide();
    // The marker is an 8 px circle centred on its position, at z 20 above the lines.
    m_marca = new QGraphicsEllipseItem(-4, -4, 8, 8, m_grafico);
    m_marca->setPen(QPen(Qt::black, 1.2));
    m_marca->setZValue(20);
    m_marca->hide();

    m_redesenho.setSingleShot(true);
    m_redesenho.setInterval(kEsperaRedesenhoMs);
    connect(&m_redesenho, &QTimer::timeout, this, &VistaTendencia::redesenha);
    connect(m_eixoX, &QDateTimeAxis::rangeChanged, this, &VistaTendencia::aoMudarEixo);
    connect(m_grafico, &QChart::plotAreaChanged, this, [this](const QRectF &area) {
        posicionaRotulos();
        // A resize that keeps the plot width divided by kPixelsPorColuna the same only moves the
        // labels. Only a change in the column count redraws.
        if (std::max(1, int(area.width()) / kPixelsPorColuna) != m_colunas)
            m_redesenho.start();
    });
}

VistaTendencia::~VistaTendencia() = default;

void VistaTendencia::mostra(qint64 de, qint64 ate, QList<CurvaTendencia> curvas)
{
    m_de = de;
    m_ate = ate;
    m_curvas = std::move(curvas);
    m_detalhe.clear();
    // This is read before the zoom is reset, so zoomMudou(false) is emitted only when a zoom was
    // really dropped.
    const bool eraAmpliada = ampliada();
    m_zoom.reset();
    redesenha();
    if (eraAmpliada)
        Q_EMIT zoomMudou(false);
}

void VistaTendencia::setDetalhe(qint64 de, qint64 ate, QList<CurvaTendencia> curvas)
{
    // Detail is taken only while the zoom is still the range asked for and the curve count
    // matches, so a late answer for an earlier zoom is dropped.
    if (!m_zoom || *m_zoom != std::pair(de, ate) || curvas.size() != m_curvas.size())
        return;
    m_detalhe = std::move(curvas);
    m_faixaDetalhe = {de, ate};
    m_redesenho.start();
}

bool VistaTendencia::agregada() const
{
    // The curves count as aggregated when any of them has a step above zero.
    return std::any_of(m_curvas.cbegin(), m_curvas.cend(), [](const CurvaTendencia &c) { return c.passo > 0; });
}

// Only the range is stored. Nothing is drawn until a redraw is asked for (agenda or mostra).
void VistaTendencia::setFaixa(qint64 de, qint64 ate)
{
    m_de = de;
    m_ate = ate;
}

std::pair<qint64, qint64> VistaTendencia::faixaVisivel() const
{
    // A zoom wins. Otherwise faixaAjustada fits the chosen range using every curve's points.
    if (m_zoom)
        return *m_zoom;
    QList<QList<PontoSerie>> series;
    for (const CurvaTendencia &c : m_curvas)
        series << c.pontos;
    return faixaAjustada(m_de, m_ate, series);
}

qint64 VistaTendencia::ultimoPonto() const
{
    qint64 ultimo = 0;
    for (const CurvaTendencia &c : m_curvas) {
        // Each curve is scanned from its end to its last point with a value. The result is the
        // latest of these, or 0 when no curve has any value.
        for (auto p = c.pontos.crbegin(); p != c.pontos.crend(); ++p) {
            if (p->valor) {
                ultimo = std::max(ultimo, p->instante);
                break;
            }
        }
    }
    return ultimo;
}

void VistaTendencia::agenda()
{
    m_redesenho.start();
}

void VistaTendencia::desfazZoom()
{
    if (!m_zoom)
        return;
    m_zoom.reset();
    m_detalhe.clear();
    redesenha();
    Q_EMIT zoomMudou(false);
}

void VistaTendencia::aoMudarEixo()
{
    // redesenha sets the axis range itself, and that must not count as a user's zoom.
    if (m_desenhando)
        return;
    const qint64 de = m_eixoX->min().toMSecsSinceEpoch();
    const qint64 ate = m_eixoX->max().toMSecsSinceEpoch();
    const bool eraAmpliada = ampliada();
    m_zoom.reset();
    // The zoom is reset first, so faixaVisivel gives the whole range to compare against.
    const auto [inteiroDe, inteiroAte] = faixaVisivel();
    // A zoom out past the data's range goes back to the whole range.
    if (de > inteiroDe || ate < inteiroAte) {
        m_zoom = std::pair(std::max(de, m_de), std::min(ate, m_ate));
        // This records whether the zoom reaches the newest reading with a value.
        m_zoomNoFim = ate >= ultimoPonto();
    }
    // Detail survives only if it was read for exactly this zoom.
    if (!m_zoom || m_faixaDetalhe != *m_zoom)
        m_detalhe.clear();
    m_redesenho.start();
    // Finer data is asked for only when zoomed, with no detail yet, and some curve aggregated.
    if (m_zoom && m_detalhe.isEmpty() && agregada())
        Q_EMIT zoomEm(m_zoom->first, m_zoom->second);
    if (eraAmpliada != ampliada())
        Q_EMIT zoomMudou(ampliada());
}

QValueAxis *VistaTendencia::eixoValores(int indice)
{
    while (m_eixosY.size() <= indice) {
        auto *eixo = new QValueAxis;
        eixo->setLabelFormat(QStringLiteral("%.4g"));
        // Left and right in turn, so two units never share a side until there are three.
        m_grafico->addAxis(eixo, m_eixosY.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        m_eixosY << eixo;
    }
    return m_eixosY[indice];
}

void VistaTendencia::redesenha()
{
    // Stopping the timer means a redraw already pending does not run again after this one.
    m_redesenho.stop();
    m_desenhando = true;
    // The limit labels are deleted by hand, while removeAllSeries deletes the chart's series.
    for (const Rotulo &r : std::as_const(m_rotulos))
        delete r.texto;
    m_rotulos.clear();
    m_desenhadas.clear();
    m_grafico->removeAllSeries();

    const auto [de, ateVisivel] = faixaVisivel();
    // The end is at least de + 1, so a range of a single instant still gives the axis a width.
    const qint64 ate = std::max(ateVisivel, de + 1);
    m_colunas = std::max(1, int(m_grafico->plotArea().width()) / kPixelsPorColuna);
    QList<QList<PontoSerie>> desenhadas;
    QStringList unidades;
    // Detail is drawn only while zoomed. setDetalhe keeps it the same length as m_curvas, so index
    // k matches in both.
    const QList<CurvaTendencia> &fontes = m_zoom && !m_detalhe.isEmpty() ? m_detalhe : m_curvas;
    for (qsizetype k = 0; k < m_curvas.size(); ++k) {
        // decimaSerie reduces each curve to the range and the column count before drawing.
        desenhadas << decimaSerie(fontes[k].pontos, de, ate, m_colunas, fontes[k].lacuna);
        unidades << m_curvas[k].item.unidade;
    }
    const QList<int> tracos = tracosCurvas(desenhadas, kNumCores);
    QList<QList<int>> grupos = gruposPorUnidade(unidades);
    // With no curves, one empty group keeps a single value axis.
    if (grupos.isEmpty())
        grupos.append(QList<int>{});
    // Axes beyond the group count are taken off the end and deleted.
    while (m_eixosY.size() > grupos.size()) {
        QValueAxis *eixo = m_eixosY.takeLast();
        m_grafico->removeAxis(eixo);
        delete eixo;
    }
    for (int g = 0; g < grupos.size(); ++g) {
        QValueAxis *eixo = eixoValores(g);
        double menor = INFINITY;
        double maior = -INFINITY;
        for (const int k : grupos[g]) {
            desenhaCurva(k, eixo, de, ate, tracos[k], desenhadas[k]);
            for (const PontoSerie &p : std::as_const(desenhadas[k])) {
                if (p.valor) {
                    menor = std::min(menor, *p.valor);
                    maior = std::max(maior, *p.valor);
                }
            }
            // The limits widen the scale too, so their lines always fall inside the axis.
            for (const LimiteCondicao &limite : limitesCondicao(m_curvas[k].item.linha)) {
                menor = std::min(menor, limite.valor);
                maior = std::max(maior, limite.valor);
            }
        }
        const EscalaValores escala = escalaValores(menor, maior);
        eixo->setRange(escala.base, escala.topo);
        eixo->setTickCount(escala.marcas);
        eixo->setTitleText(grupos[g].isEmpty() ? QString() : unidadeEntreParenteses(unidades[grupos[g].first()]));
        // With more than one axis, each speaks in the colour of its first line.
        const QColor cor = grupos.size() > 1 ? kCores[grupos[g].first() % kNumCores] : QColor(Qt::black);
        eixo->setLabelsBrush(cor);
        eixo->setTitleBrush(cor);
    }
    ajustaEixoTempo(de, ate);
    desenhaAlarmes(de, ate);
    m_desenhando = false;
    // The labels are placed after the axes have their new ranges, since mapToPosition depends on
    // them.
    posicionaRotulos();
    if (m_valor->isVisible())
        mostraValorEm(m_valor->property("mouse").toPoint());
    Q_EMIT redesenhado();
}

void VistaTendencia::desenhaCurva(int k, QValueAxis *eixo, qint64 de, qint64 ate, int traco,
                                  const QList<PontoSerie> &pontos)
{
    const CurvaTendencia &curva = m_curvas[k];
    const QColor cor = kCores[k % kNumCores];
    QPen caneta(cor, 1.6, kTracos[traco % int(std::size(kTracos))]);
    const qsizetype comNumero =
        std::count_if(pontos.cbegin(), pontos.cend(), [](const PontoSerie &p) { return p.valor.has_value(); });
    // marcaPontos decides from the number of points with values and the plot width whether every
    // point gets a marker.
    const bool marcas = marcaPontos(comNumero, m_grafico->plotArea().width());
    bool primeira = true;
    QList<QPointF> trecho;
    auto acrescenta = [&] {
        // Empty runs are skipped except for the first, so each curve has at least one series and
        // its legend entry even without any values.
        if (trecho.isEmpty() && !primeira)
            return;
        auto *serie = new QLineSeries;
        serie->setPen(caneta);
        serie->replace(trecho);
        // A value alone between two gaps is a dot; few points are each marked.
        serie->setPointsVisible(marcas || trecho.size() == 1);
        if (marcas)
            serie->setMarkerSize(kMarcador);
        serie->setName(nomeItemTendencia(curva.item));
        m_grafico->addSeries(serie);
        serie->attachAxis(m_eixoX);
        serie->attachAxis(eixo);
        // One entry in the legend per item: its first run.
        m_grafico->legend()->markers(serie).constFirst()->setVisible(primeira);
        m_desenhadas.append({serie, k});
        primeira = false;
        trecho.clear();
    };
    for (const PontoSerie &p : pontos) {
        // A point without a value closes the run; consecutive gaps add nothing.
        if (!p.valor) {
            acrescenta();
            continue;
        }
        trecho.append(QPointF(double(p.instante), *p.valor));
    }
    acrescenta();
    desenhaLimites(curva, cor, eixo, de, ate);
}

void VistaTendencia::desenhaLimites(const CurvaTendencia &curva, const QColor &cor, QValueAxis *eixo, qint64 de,
                                    qint64 ate)
{
    // Each limit is a lighter, dashed horizontal line across [de, ate], hidden from the legend,
    // with a label of its texts and value.
    QPen tracejado(cor.lighter(130), 1, Qt::DashLine);
    for (const LimiteCondicao &limite : limitesCondicao(curva.item.linha)) {
        auto *linha = new QLineSeries;
        linha->setPen(tracejado);
        linha->append(double(de), limite.valor);
        linha->append(double(ate), limite.valor);
        m_grafico->addSeries(linha);
        linha->attachAxis(m_eixoX);
        linha->attachAxis(eixo);
        m_grafico->legend()->markers(linha).constFirst()->setVisible(false);
        auto *texto = new QGraphicsSimpleTextItem(
            QStringLiteral("%1 (%2)").arg(limite.textos.join(QStringLiteral(" / ")), locale().toString(limite.valor)),
            m_grafico);
        texto->setBrush(cor.darker(130));
        QFont fonte = texto->font();
        fonte.setPointSizeF(fonte.pointSizeF() * 0.85);
        texto->setFont(fonte);
        texto->setZValue(10);
        // The label is kept with its line and value, so that posicionaRotulos can place it.
        m_rotulos.append({texto, linha, limite.valor});
    }
}

void VistaTendencia::ajustaEixoTempo(qint64 de, qint64 ate)
{
    // As many labels as fit side by side, each fine enough to differ from its neighbours.
    const QFontMetrics medida(m_eixoX->labelsFont());
    const double largura = m_grafico->plotArea().width();
    // Tick counts from 7 down to 4 are tried, keeping the first whose labels fit with 16 px each,
    // else 3. With a 600 px plot and 80 px labels, 7 × 96 = 672 is too wide and 6 × 96 = 576 fits,
    // so 6 is used.
    int marcas = 7;
    for (; marcas > 3; --marcas) {
        const QString formato = formatoTempo(de, ate, marcas);
        // The label of the end instant serves as the sample width.
        const int rotulo = medida.horizontalAdvance(QDateTime::fromMSecsSinceEpoch(ate).toString(formato));
        if (marcas * (rotulo + 16) <= largura)
            break;
    }
    m_eixoX->setTickCount(marcas);
    m_eixoX->setFormat(formatoTempo(de, ate, marcas));
    m_eixoX->setRange(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(ate));
}

void VistaTendencia::setAlarmes(QList<FaixaAlarme> alarmes)
{
    m_alarmes = std::move(alarmes);
}

QList<QGraphicsRectItem *> VistaTendencia::faixasDesenhadas() const
{
    QList<QGraphicsRectItem *> r;
    for (const Faixa &f : m_faixas)
        r << f.faixa;
    return r;
}

void VistaTendencia::desenhaAlarmes(qint64 de, qint64 ate)
{
    // The bands are rebuilt on each redraw. Only alarms touching [de, ate] are drawn, and one that
    // ends exactly at de still counts.
    for (const Faixa &f : std::as_const(m_faixas)) {
        delete f.faixa;
        delete f.nome;
    }
    m_faixas.clear();
    // The chart keeps its own light theme: the tint is taken from the window's palette so that it
    // is the page's alarm colour, and drawn translucent so the lines stay on top of it.
    const QColor cor = corAlarme(palette());
    QColor fundo = cor;
    fundo.setAlpha(90);
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    QStringList descricao;
    for (const FaixaAlarme &a : std::as_const(m_alarmes)) {
        if (a.ate < de || a.de > ate)
            continue;
        const QString quando =
            QDateTime::fromMSecsSinceEpoch(a.de).toString(formato) + QStringLiteral(" – ") +
            (a.ativo ? QStringLiteral("em curso") : QDateTime::fromMSecsSinceEpoch(a.ate).toString(formato));
        auto *faixa = new QGraphicsRectItem(m_grafico);
        faixa->setBrush(fundo);
        faixa->setPen(QPen(cor.darker(130), 1));
        faixa->setZValue(1.5); // over the plot's background, under the grid and the lines
        faixa->setToolTip(QStringLiteral("Alarme: %1\n%2").arg(a.nome, quando));
        auto *nome = new QGraphicsSimpleTextItem(QStringLiteral("⚠ ") + a.nome, m_grafico);
        nome->setBrush(cor.darker(200));
        QFont fonte = nome->font();
        fonte.setPointSizeF(fonte.pointSizeF() * 0.85);
        nome->setFont(fonte);
        nome->setZValue(10);
        nome->setToolTip(faixa->toolTip());
        m_faixas.append({faixa, nome, a});
        descricao << QStringLiteral("%1, %2").arg(a.nome, quando);
    }
    // The accessible description lists the drawn alarms, or is empty when none is drawn.
    setAccessibleDescription(descricao.isEmpty() ? QString()
                                                 : QStringLiteral("Alarmes: ") + descricao.join(QStringLiteral("; ")));
}

void VistaTendencia::posicionaFaixas()
{
    const QRectF area = m_grafico->plotArea();
    // Positions come from the axis's current range, so bands follow a zoom.
    const double de = double(m_eixoX->min().toMSecsSinceEpoch());
    const double ate = double(m_eixoX->max().toMSecsSinceEpoch());
    if (ate <= de)
        return;
    const auto x = [&](qint64 t) {
        // Instants map linearly and are clamped to the plot. With an axis of 0..1000 and an area
        // at left 50, width 500, t = 200 gives 150 and t = -100 gives 50.
        return std::clamp(area.left() + (double(t) - de) / (ate - de) * area.width(), area.left(), area.right());
    };
    // Names in two rows, each shown only where it does not run into the next one of its row.
    double livre[2] = {area.left(), area.left()};
    for (int i = 0; i < m_faixas.size(); ++i) {
        const Faixa &f = m_faixas[i];
        const double esquerda = x(f.alarme.de);
        // Each band is at least 2 px wide.
        const double direita = std::max(x(f.alarme.ate), esquerda + 2); // an instant is still seen
        f.faixa->setRect(QRectF(esquerda, area.top(), direita - esquerda, area.height()));
        const QRectF caixa = f.nome->boundingRect();
        // Even indices use the first row of names and odd ones the second.
        const int linha = i % 2;
        // Beside its band's start; a band near the right end keeps its name inside the plot.
        const double inicio = std::min(esquerda + 3, area.right() - caixa.width() - 2);
        // A name that would start before the end of the last shown name in its row, plus 8 px, is
        // hidden.
        const bool cabe = inicio >= livre[linha];
        f.nome->setPos(inicio, area.top() + 2 + linha * caixa.height());
        f.nome->setVisible(cabe);
        if (cabe)
            livre[linha] = inicio + caixa.width() + 8;
    }
}

void VistaTendencia::posicionaRotulos()
{
    posicionaFaixas();
    const QRectF area = m_grafico->plotArea();
    for (const Rotulo &r : std::as_const(m_rotulos)) {
        // The y comes through the limit's own line, so it is in its axis's scale. The label shows
        // only when that y lies within the plot's height.
        const QPointF ponto = m_grafico->mapToPosition(QPointF(m_eixoX->min().toMSecsSinceEpoch(), r.valor), r.linha);
        const QRectF caixa = r.texto->boundingRect();
        r.texto->setPos(area.left() + 6, ponto.y() - caixa.height() - 1);
        r.texto->setVisible(ponto.y() >= area.top() && ponto.y() <= area.bottom());
    }
}

QString VistaTendencia::textoValor() const
{
    return m_valor->isVisible() ? m_valor->text() : QString();
}

void VistaTendencia::mostraValorEm(const QPoint &pos)
{
    const QPointF cena = mapToScene(pos);
    const QPointF local = m_grafico->mapFromScene(cena);
    // Outside the plot area grown by the reach on every side, the label is hidden.
    if (!m_grafico->plotArea().adjusted(-kAlcanceMouse, -kAlcanceMouse, kAlcanceMouse, kAlcanceMouse).contains(local)) {
        escondeValor();
        return;
    }
    // The search starts at the reach squared, so only points within that circle count. On equal
    // distances the later point wins.
    double melhor = kAlcanceMouse * kAlcanceMouse;
    const Desenhada *achada = nullptr;
    QPointF valor, posicao;
    for (const Desenhada &d : std::as_const(m_desenhadas)) {
        // Only the points within reach across: the line's points are in time order.
        const double de = m_grafico->mapToValue(local - QPointF(kAlcanceMouse, 0), d.serie).x();
        const double ate = m_grafico->mapToValue(local + QPointF(kAlcanceMouse, 0), d.serie).x();
        const QList<QPointF> pontos = d.serie->points();
        auto p =
            std::lower_bound(pontos.cbegin(), pontos.cend(), de, [](const QPointF &a, double x) { return a.x() < x; });
        for (; p != pontos.cend() && p->x() <= ate; ++p) {
            const QPointF onde = m_grafico->mapToPosition(*p, d.serie);
            const QPointF delta = onde - local;
            const double distancia = QPointF::dotProduct(delta, delta);
            if (distancia <= melhor) {
                melhor = distancia;
                achada = &d;
                valor = *p;
                posicao = onde;
            }
        }
    }
    if (!achada) {
        escondeValor();
        return;
    }
    const ItemRegistrado &item = m_curvas[achada->curva].item;
    const QString unidade = item.unidade.trimmed();
    // The value uses the locale with up to 8 significant digits.
    QString numero = locale().toString(valor.y(), 'g', 8);
    if (!unidade.isEmpty())
        numero += u' ' + unidade;
    m_valor->setText(
        QStringLiteral("%1: %2\n%3")
            .arg(item.titulo, numero,
                 QDateTime::fromMSecsSinceEpoch(qint64(valor.x())).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    m_valor->adjustSize();
    // The mouse position is kept so redesenha can refresh the label in the same place.
    m_valor->setProperty("mouse", pos);
    // Beside the mouse, inside the view.
    QPoint canto = pos + QPoint(14, 14);
    const QRect fora = viewport()->rect();
    if (canto.x() + m_valor->width() > fora.right())
        canto.setX(pos.x() - 14 - m_valor->width());
    if (canto.y() + m_valor->height() > fora.bottom())
        canto.setY(pos.y() - 14 - m_valor->height());
    m_valor->move(canto);
    m_valor->show();
    // The marker is filled in the colour of the series found.
    m_marca->setBrush(achada->serie->pen().color());
    m_marca->setPos(posicao);
    m_marca->show();
}

void VistaTendencia::escondeValor()
{
    m_valor->hide();
    m_marca->hide();
}

void VistaTendencia::mouseMoveEvent(QMouseEvent *event)
{
    // The base class runs first, so the rubber band keeps working while the value follows the
    // mouse.
    QChartView::mouseMoveEvent(event);
    mostraValorEm(event->position().toPoint());
}

void VistaTendencia::mouseReleaseEvent(QMouseEvent *event)
{
    // The right button shows the whole range again, not half as much more.
    if (event->button() == Qt::RightButton) {
        desfazZoom();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void VistaTendencia::keyPressEvent(QKeyEvent *event)
{
    // These keys undo the zoom, and every other key goes to QChartView.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace) {
        desfazZoom();
        event->accept();
        return;
    }
    QChartView::keyPressEvent(event);
}

void VistaTendencia::leaveEvent(QEvent *event)
{
    // Leaving the view hides the label and marker, which mouse moves would otherwise leave behind.
    escondeValor();
    QChartView::leaveEvent(event);
}
