/*
 * Draws each toolbar picture of the custom page with QPainter on a 48 x 48 grid, and iconePagina
 * turns that drawing into a QIcon through iconeDesenhado, which calls the lambda with a painter.
 * desenha chooses the picture by kind and builds it from three shared helpers (tabela, lapis,
 * medidor) plus its own shapes. Every helper sets its own pen and brush first, so the order in
 * which they are combined needs no reset between them. Only lapis changes the painter's transform,
 * and it saves and restores it.
 */
#include "page/ui/iconespagina.h"

#include "store/ui/iconedesenhado.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

// Dark grey outline colour, used for the pen of every picture.
const QColor kContorno(60, 60, 60);

// A sheet with a grid of rows, on a 48 x 48 grid.
void tabela(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kContorno, 2));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(r);
    p.setBrush(QColor(70, 110, 170));
    // A blue header band, 6 units tall, across the top of the sheet.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 6));
    p.setPen(QPen(QColor(120, 120, 120), 1.5));
    // Row lines start 12 units below the top and repeat every 7 units, stopping 2 units short of
    // the bottom. For Configura's sheet (top 6, bottom 40) this gives lines at y 18, 25 and 32.
    for (qreal y = r.top() + 12; y < r.bottom() - 2; y += 7)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    // Column divider, 2 units right of the centre, running from just under the header band to near
    // the bottom.
    p.drawLine(QPointF(r.center().x() + 2, r.top() + 8), QPointF(r.center().x() + 2, r.bottom() - 2));
}

// The pencil is drawn in its own frame: origin at (x, y), scaled, then turned 45 degrees. Along
// that axis the rubber end runs from -22 to -18, the body from -18 to 8, and the tip from 8 to 16.
void lapis(QPainter &p, qreal x, qreal y, qreal escala)
{
    p.save();
    p.translate(x, y);
    p.scale(escala, escala);
    p.rotate(45);
    p.setPen(QPen(kContorno, 1.5));
    p.setBrush(QColor(240, 190, 60));
    p.drawRect(QRectF(-4, -18, 8, 26));
    p.setBrush(QColor(230, 130, 140));
    p.drawRect(QRectF(-4, -22, 8, 4));
    QPainterPath ponta;
    ponta.moveTo(-4, 8);
    ponta.lineTo(4, 8);
    ponta.lineTo(0, 16);
    ponta.closeSubpath();
    p.setBrush(QColor(235, 215, 180));
    p.drawPath(ponta);
    p.restore();
}

void medidor(QPainter &p, const QPointF &centro, qreal raio)
{
    p.setPen(QPen(kContorno, 2));
    p.setBrush(QColor(245, 245, 240));
    p.drawEllipse(centro, raio, raio);
    // Green, yellow and red bands along the dial.
    const QRectF arco(centro.x() - raio + 4, centro.y() - raio + 4, 2 * raio - 8, 2 * raio - 8);
    const QColor faixas[] = {QColor(60, 160, 70), QColor(230, 190, 40), QColor(210, 60, 50)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(faixas[i], 4, Qt::SolidLine, Qt::FlatCap));
        // Qt angles are in sixteenths of a degree, counted counterclockwise from three o'clock,
        // and a negative span runs clockwise. The bands start at 200, 127 and 54 degrees and each
        // spans 70 degrees, which leaves 3-degree gaps between them.
        p.drawArc(arco, (200 - i * 73) * 16, -70 * 16);
    }
    // A needle at 50 degrees falls inside the red band, which runs from 54 down to -16 degrees.
    const qreal angulo = 50.0 * std::numbers::pi / 180.0;
    p.setPen(QPen(QColor(30, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The y term is negated because screen y grows downward. A length of raio - 6 reaches the
    // inner edge of the 4-unit-wide bands.
    p.drawLine(centro, centro + QPointF(std::cos(angulo) * (raio - 6), -std::sin(angulo) * (raio - 6)));
    p.setBrush(kContorno);
    // The hub is drawn last so that it covers the needle's base.
    p.drawEllipse(centro, 2.5, 2.5);
}

void desenha(QPainter &p, IconePagina qual)
{
    switch (qual) {
    case IconePagina::Configura:
        tabela(p, QRectF(4, 6, 32, 34));
        // The pencil overlaps the sheet's right edge.
        lapis(p, 34, 28, 0.9);
        break;
    case IconePagina::Parametros: {
        // Three sliders: the station's adjustable values.
        p.setPen(QPen(kContorno, 2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRoundedRect(QRectF(5, 5, 38, 38), 4, 4);
        // x centres of the three slider knobs; the tracks lie at y 14, 24 and 34.
        const qreal pos[] = {30, 16, 24};
        for (int i = 0; i < 3; ++i) {
            const qreal y = 14 + i * 10;
            p.setPen(QPen(QColor(120, 120, 120), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(11, y), QPointF(37, y));
            p.setPen(QPen(kContorno, 1.5));
            p.setBrush(QColor(70, 110, 170));
            p.drawRoundedRect(QRectF(pos[i] - 3, y - 4, 6, 8), 1.5, 1.5);
        }
        break;
    }
    case IconePagina::Leitura:
        medidor(p, QPointF(24, 26), 18);
        break;
    case IconePagina::Geral:
        tabela(p, QRectF(4, 4, 26, 30));
        // A smaller gauge at the lower right, overlapping the corner of the sheet.
        medidor(p, QPointF(31, 31), 13);
        break;
    case IconePagina::Edita: {
        // A title line being written.
        p.setPen(QPen(kContorno, 2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRoundedRect(QRectF(4, 18, 36, 14), 2, 2);
        p.setPen(QPen(QColor(70, 110, 170), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 25), QPointF(24, 25));
        lapis(p, 32, 16, 0.9);
        break;
    }
    case IconePagina::Envia: {
        // An arrow from the list to the station's antenna.
        p.setPen(QPen(kContorno, 2));
        p.setBrush(QColor(250, 250, 245));
        p.drawRoundedRect(QRectF(4, 14, 16, 22), 2, 2);
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        for (qreal y = 20; y < 34; y += 5)
            p.drawLine(QPointF(7, y), QPointF(17, y));
        // Arrow outline: a shaft from x 18 to 32 between y 21 and 29, then a head widening from y
        // 14 to 36, with its point at (45, 25).
        QPainterPath seta;
        seta.moveTo(18, 21);
        seta.lineTo(32, 21);
        seta.lineTo(32, 14);
        seta.lineTo(45, 25);
        seta.lineTo(32, 36);
        seta.lineTo(32, 29);
        seta.lineTo(18, 29);
        seta.closeSubpath();
        p.setPen(QPen(QColor(40, 110, 50), 1.5));
        p.setBrush(QColor(70, 170, 80));
        p.drawPath(seta);
        break;
    }
    case IconePagina::Automatica: {
        // A clock face ringed by an arrow that comes round again.
        p.setPen(QPen(kContorno, 2));
        p.setBrush(QColor(250, 250, 245));
        p.drawEllipse(QPointF(24, 24), 13, 13);
        p.setPen(QPen(kContorno, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(24, 15));
        p.drawLine(QPointF(24, 24), QPointF(30, 27));
        p.setPen(QPen(QColor(40, 110, 50), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A positive span runs counterclockwise from 110 degrees round to 40 degrees. That leaves
        // a gap at the upper right, and the arrowhead sits at the 110-degree end.
        p.drawArc(QRectF(4, 4, 40, 40), 110 * 16, 290 * 16);
        QPainterPath ponta;
        ponta.moveTo(10, 2);
        ponta.lineTo(19, 7);
        ponta.lineTo(10, 13);
        ponta.closeSubpath();
        p.setPen(QPen(QColor(40, 110, 50), 1.5));
        p.setBrush(QColor(70, 170, 80));
        p.drawPath(ponta);
        break;
    }
    }
}

} // namespace

QIcon iconePagina(IconePagina qual)
{
    // qual is captured by value, so the callable holds no reference to the argument.
    return iconeDesenhado([qual](QPainter &p) { desenha(p, qual); });
}
