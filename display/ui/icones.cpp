#include "display/ui/icones.h"

#include "store/ui/iconedesenhado.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

// The item list: a sheet with three entries, drawn on a 48 x 48 grid. The badge at its lower
// right says what the button does to the list.
void lista(QPainter &p)
{
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 4, 30, 36));
    p.setPen(QPen(QColor(80, 110, 170), 3, Qt::SolidLine, Qt::FlatCap));
    for (int y = 12; y <= 28; y += 8)
        p.drawLine(QPointF(9, y), QPointF(29, y));
}

void desenha(QPainter &p, IconeCfgTela qual)
{
    switch (qual) {
    case IconeCfgTela::Insere: {
        // A green plus: an entry added at the end.
        lista(p);
        p.setPen(QPen(QColor(30, 110, 40), 2));
        p.setBrush(QColor(60, 170, 70));
        QPainterPath mais;
        mais.addRect(QRectF(31, 22, 8, 24));
        mais.addRect(QRectF(23, 30, 24, 8));
        p.drawPath(mais.simplified());
        break;
    }
    case IconeCfgTela::Deleta: {
        // A red cross: the selected entry removed.
        lista(p);
        p.setPen(QPen(QColor(200, 40, 30), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(26, 26), QPointF(43, 43));
        p.drawLine(QPointF(43, 26), QPointF(26, 43));
        break;
    }
    case IconeCfgTela::Troca: {
        // Two arrows going round: the selected entry replaced by the item being edited.
        lista(p);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 90, 180), 4, Qt::SolidLine, Qt::RoundCap));
        const QRectF circulo(24, 24, 20, 20);
        p.drawArc(circulo, 30 * 16, 150 * 16);
        p.drawArc(circulo, 210 * 16, 150 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 180));
        p.drawPolygon(QPolygonF({QPointF(38, 20), QPointF(47, 30), QPointF(35, 31)}));
        p.drawPolygon(QPolygonF({QPointF(30, 48), QPointF(21, 38), QPointF(33, 37)}));
        break;
    }
    case IconeCfgTela::Novo: {
        // A blank sheet with a spark: the controls emptied for a new item.
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(Qt::white);
        QPainterPath folha;
        folha.moveTo(8, 4);
        folha.lineTo(28, 4);
        folha.lineTo(38, 14);
        folha.lineTo(38, 44);
        folha.lineTo(8, 44);
        folha.closeSubpath();
        p.drawPath(folha);
        p.drawPolyline(QPolygonF({QPointF(28, 4), QPointF(28, 14), QPointF(38, 14)}));
        QPainterPath estrela;
        const QPointF c(34, 34);
        for (int i = 0; i < 8; ++i) {
            const qreal raio = i % 2 == 0 ? 13 : 4.5;
            const qreal ang = (i * 45.0 - 90.0) * std::numbers::pi / 180.0;
            const QPointF pt(c.x() + raio * std::cos(ang), c.y() + raio * std::sin(ang));
            if (i == 0)
                estrela.moveTo(pt);
            else
                estrela.lineTo(pt);
        }
        estrela.closeSubpath();
        p.setPen(QPen(QColor(190, 130, 0), 1.5));
        p.setBrush(QColor(250, 200, 40));
        p.drawPath(estrela);
        break;
    }
    }
}

} // namespace

QIcon iconeCfgTela(IconeCfgTela qual)
{
    return iconeDesenhado([qual](QPainter &p) { desenha(p, qual); });
}
