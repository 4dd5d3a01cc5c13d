#pragma once
// The trend's drawing: the items' lines over a time range, thinned to the plot's pixel columns
// (decimaSerie) and drawn again on resize and zoom. One value axis per unit, left and right in
// turn, titled with the unit; a conditional item's limits as dashed lines with their texts; gaps
// left open; markers on the points when a line has few; the nearest point's value and time in a
// label that follows the mouse; each alarm interval as a band in the palette's alarm colour with
// its name above it and in its tool tip. Zoom with the left button's band; the right button, Escape or
// Backspace show the whole range again. What to draw comes from FrmGraficos; the rules live in
// leituras/tendencia.h.

#include "leituras/registros.h"
#include "leituras/tendencia.h"

#include <QChartView>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

class QDateTimeAxis;
class QGraphicsEllipseItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QValueAxis;

// One item's line: the whole range, oldest first.
struct CurvaTendencia
{
    ItemRegistrado item;
    QList<PontoSerie> pontos;
    qint64 lacuna = 0; // longest step still joined
    qint64 passo = 0;  // the points come from the rollups' buckets of passo ms; 0: the values
};

// "Title (unit)", the unit trimmed.
QString nomeItemTendencia(const ItemRegistrado &item);

class VistaTendencia : public QChartView
{
    Q_OBJECT
public:
    explicit VistaTendencia(QWidget *parent = nullptr);
    ~VistaTendencia() override;

    // The range chosen (UTC ms) and its lines: the zoom is dropped and the drawing follows.
    void mostra(qint64 de, qint64 ate, QList<CurvaTendencia> curvas);
    // The lines for new points; agenda() draws them.
    QList<CurvaTendencia> &curvas() { return m_curvas; }
    const QList<CurvaTendencia> &curvas() const { return m_curvas; }
    // Lines made from rollups are read again for a zoom (zoomEm): the finer lines of that range,
    // drawn while that zoom holds. Empty when there are none.
    void setDetalhe(qint64 de, qint64 ate, QList<CurvaTendencia> curvas);
    QList<CurvaTendencia> &detalhe() { return m_detalhe; }
    // A line that comes from rollups.
    bool agregada() const;
    // The plot's width in pixels as a source counts them (passoTendencia): the view's, a little
    // more than the plot's, so the data is never coarser than the plot.
    int pixels() const { return std::max(1, width()); }
    // Moves the chosen range (a moving period), keeping any zoom.
    void setFaixa(qint64 de, qint64 ate);
    // The range shown: the zoom, or the data's own when it is much shorter than the chosen range.
    std::pair<qint64, qint64> faixaVisivel() const;
    bool ampliada() const { return m_zoom.has_value(); }
    // The newest point with a number of any line, 0 for none.
    qint64 ultimoPonto() const;
    // The drawing reaches the newest reading: no zoom, or one that took in the newest point of its time.
    bool mostraOFim() const { return !m_zoom || m_zoomNoFim; }

    // The alarm intervals to mark (faixasAlarme); drawn with the next drawing.
    void setAlarmes(QList<FaixaAlarme> alarmes);
    const QList<FaixaAlarme> &alarmes() const { return m_alarmes; }
    // The bands drawn, in the order of the intervals; each names its alarm in its tool tip.
    QList<QGraphicsRectItem *> faixasDesenhadas() const;

    void agenda();    // draws after a short gathering delay
    void redesenha(); // draws now
    void desfazZoom();

    // The text under the mouse (empty when no point is near), for tests and a screen reader.
    QString textoValor() const;
    // The value label for the point nearest to pos (viewport coordinates); hides it when none is near.
    void mostraValorEm(const QPoint &pos);
    void escondeValor();

Q_SIGNALS:
    void redesenhado();
    void zoomMudou(bool ampliada);
    // A zoom chose [de, ate] (UTC ms).
    void zoomEm(qint64 de, qint64 ate);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Desenhada
    {
        QLineSeries *serie;
        int curva;
    };
    struct Rotulo
    {
        QGraphicsSimpleTextItem *texto;
        QLineSeries *linha; // the limit's line, whose axes place the text
        double valor;
    };

    void aoMudarEixo();
    QValueAxis *eixoValores(int indice);
    void desenhaCurva(int k, QValueAxis *eixo, qint64 de, qint64 ate, int traco, const QList<PontoSerie> &pontos);
    void desenhaLimites(const CurvaTendencia &curva, const QColor &cor, QValueAxis *eixo, qint64 de, qint64 ate);
    void ajustaEixoTempo(qint64 de, qint64 ate);
    void posicionaRotulos();
    void desenhaAlarmes(qint64 de, qint64 ate);
    void posicionaFaixas();

    QChart *m_grafico = nullptr;
    QDateTimeAxis *m_eixoX = nullptr;
    QList<QValueAxis *> m_eixosY; // one per unit, in the order of the groups
    QLabel *m_valor = nullptr;
    QGraphicsEllipseItem *m_marca = nullptr; // the point the label speaks of
    QList<CurvaTendencia> m_curvas;
    QList<CurvaTendencia> m_detalhe;
    std::pair<qint64, qint64> m_faixaDetalhe{0, 0};
    QList<Desenhada> m_desenhadas;
    QList<Rotulo> m_rotulos;
    struct Faixa
    {
        QGraphicsRectItem *faixa;
        QGraphicsSimpleTextItem *nome;
        FaixaAlarme alarme;
    };
    QList<FaixaAlarme> m_alarmes;
    QList<Faixa> m_faixas;
    qint64 m_de = 0;
    qint64 m_ate = 0;
    std::optional<std::pair<qint64, qint64>> m_zoom; // a range chosen with the mouse
    bool m_zoomNoFim = false;                        // the zoom took in the newest point of its time
    bool m_desenhando = false;
    int m_colunas = 0;  // of the last drawing
    QTimer m_redesenho; // gathers resizes, zooms and new readings into one drawing
};
