/*
 * Draws the program's command icons with QPainter on a 48 x 48 grid, one case per Icone value.
 * iconeComando hands a drawing lambda for the chosen value to iconeDesenhado. Both handsets come
 * from monofone, drawn in different colours and angles. preparaTemaIcones is separate: it points
 * the toolkit's theme lookups at Adwaita when that theme is installed and the platform gives no
 * usable theme.
 */
#include "app/icones.h"

#include "store/ui/iconedesenhado.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void monofone(QPainter &p, const QColor &cor, qreal angulo)
{
    // A telephone handset drawn on a 48 x 48 grid.
    p.save();
    // Moves the origin to the grid's centre, so the rotation below turns the handset about the
    // middle of the icon.
    p.translate(24, 24);
    p.rotate(angulo);
    QPainterPath path;
    path.moveTo(-17, -6);
    path.cubicTo(-17, -14, -9, -15, -9, -15);
    path.lineTo(-5, -7);
    path.lineTo(-9, -3);
    path.cubicTo(-7, 3, -3, 7, 3, 9);
    path.lineTo(7, 5);
    path.lineTo(15, 9);
    path.cubicTo(15, 9, 14, 17, 6, 17);
    path.cubicTo(-6, 17, -17, 6, -17, -6);
    // darker(140) divides the fill colour's brightness by 1.4, giving an outline in the same hue.
    p.setPen(QPen(cor.darker(140), 1.5));
    p.setBrush(cor);
    p.drawPath(path);
    // Undoes the translate and rotate, so the caller's painter is left as it was.
    p.restore();
}

void programa(QPainter &p)
{
    // A station cabinet whose display shows a serial waveform: the drawing of the installed
    // icon (data/icones/br.com.quelmar.qlm.svg), on the same 48 x 48 grid.
    const QColor borda(0x23, 0x30, 0x47);
    QLinearGradient caixa(0, 2.5, 0, 45.5);
    caixa.setColorAt(0, QColor(0x6f, 0x8f, 0xbd));
    caixa.setColorAt(1, QColor(0x3a, 0x4f, 0x70));
    p.setPen(QPen(borda, 1.5));
    p.setBrush(caixa);
    p.drawRoundedRect(QRectF(5, 2.5, 38, 43), 4.5, 4.5);
    QLinearGradient visor(0, 7, 0, 25);
    visor.setColorAt(0, QColor(0xc4, 0xf5, 0xcb));
    visor.setColorAt(1, QColor(0x86, 0xd5, 0x97));
    p.setPen(QPen(borda, 1.2));
    p.setBrush(visor);
    p.drawRoundedRect(QRectF(9.5, 7, 29, 18), 2, 2);
    p.setPen(QPen(QColor(0x1c, 0x5a, 0x2a), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A square wave inside the display rectangle (y 7 to 25), stepping between the low level y
    // 20.5 and the high level y 11.5, and ending at the middle height 16.
    p.drawPolyline(QPolygonF({{12.5, 20.5},
                              {16, 20.5},
                              {16, 11.5},
                              {20.5, 11.5},
                              {20.5, 20.5},
                              {25, 20.5},
                              {25, 11.5},
                              {28.5, 11.5},
                              {28.5, 20.5},
                              {32, 20.5},
                              {32, 16},
                              {35.5, 16}}));
    p.setPen(QPen(borda, 1.2));
    p.setBrush(QColor(0xf2, 0xc5, 0x3a));
    p.drawEllipse(QPointF(15, 34.5), 4, 4);
    p.setBrush(QColor(0xe0, 0x46, 0x3b));
    p.drawEllipse(QPointF(33, 34.5), 4, 4);
    p.setPen(QPen(borda, 1));
    p.setBrush(QColor(0xd9, 0xe1, 0xec));
    p.drawRoundedRect(QRectF(21, 31, 6, 7), 1, 1);
}

void desenha(QPainter &p, Icone qual)
{
    const QPen contorno(QColor(60, 60, 60), 2);
    p.setPen(contorno);
    switch (qual) {
    case Icone::Configuracoes: {
        // Cog wheel.
        p.translate(24, 24);
        p.setBrush(QColor(120, 130, 145));
        // Eight teeth 45° apart, each reaching from radius 11 to radius 21. The body of radius 14,
        // drawn after them, covers their inner ends.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.rotate(i * 45.0);
            p.drawRoundedRect(QRectF(-4, -21, 8, 10), 1.5, 1.5);
            p.restore();
        }
        p.drawEllipse(QPointF(0, 0), 14, 14);
        p.setBrush(QColor(235, 235, 235));
        p.drawEllipse(QPointF(0, 0), 6, 6);
        break;
    }
    case Icone::Abrir: {
        // Open folder.
        p.setBrush(QColor(200, 160, 60));
        p.drawRoundedRect(QRectF(4, 10, 36, 30), 2, 2);
        QPainterPath tampa;
        tampa.moveTo(10, 20);
        // The front of the folder reaches x 45, past the back's right edge at 40. Its lower corner
        // at x 39 gives the slanted open front.
        tampa.lineTo(45, 20);
        tampa.lineTo(39, 40);
        tampa.lineTo(4, 40);
        tampa.closeSubpath();
        p.setBrush(QColor(240, 200, 90));
        p.drawPath(tampa);
        break;
    }
    case Icone::Imprimir: {
        // Paper feeding in at the top, then the printer body, then the printed sheet drawn over
        // the body's lower part.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(14, 4, 20, 16));
        p.setBrush(QColor(110, 110, 120));
        p.drawRoundedRect(QRectF(4, 18, 40, 18), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(14, 30, 20, 14));
        break;
    }
    case Icone::Gravar: {
        // Floppy disk.
        p.setBrush(QColor(50, 90, 160));
        p.drawRoundedRect(QRectF(5, 5, 38, 38), 3, 3);
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(13, 5, 22, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 26, 26, 17));
        p.setBrush(QColor(50, 90, 160));
        p.drawRect(QRectF(27, 8, 5, 7));
        break;
    }
    case Icone::Relatorio: {
        // A report on a clipboard: a sheet of text lines, unlike the plain sheet of a file.
        p.setBrush(QColor(176, 124, 62));
        p.drawRoundedRect(QRectF(7, 6, 34, 39), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 11, 26, 30));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(16, 2, 16, 8), 2, 2);
        p.setPen(QPen(QColor(50, 90, 160), 3, Qt::SolidLine, Qt::FlatCap));
        // Text lines at y 18, 24, 30 and 36; the last ends at x 25, like the short last line of a
        // paragraph.
        for (int y = 18; y <= 36; y += 6)
            p.drawLine(QPointF(15, y), QPointF(y == 36 ? 25 : 33, y));
        break;
    }
    case Icone::Disca:
        monofone(p, QColor(40, 160, 60), 0);
        break;
    case Icone::DesligaFone:
        // The same handset as Disca, red and turned 135° into the hung-up position.
        monofone(p, QColor(200, 50, 40), 135);
        break;
    case Icone::Terminal: {
        p.setBrush(QColor(30, 30, 35));
        p.drawRoundedRect(QRectF(3, 7, 42, 34), 3, 3);
        p.setPen(QPen(QColor(120, 230, 120), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(10, 16), QPointF(17, 23), QPointF(10, 30)}));
        p.drawLine(QPointF(21, 32), QPointF(32, 32));
        break;
    }
    case Icone::TelaPersonalizada: {
        // A small table of values.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 6, 40, 36));
        p.setBrush(QColor(80, 110, 170));
        p.drawRect(QRectF(4, 6, 40, 8));
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        // Row lines at y 23, 32 and 41, under the header band that ends at y 14.
        for (int y = 23; y < 42; y += 9)
            p.drawLine(QPointF(5, y), QPointF(43, y));
        // A column divider running from the header's bottom edge to the table's last row line.
        p.drawLine(QPointF(22, 14), QPointF(22, 41));
        break;
    }
    case Icone::Programa:
        programa(p);
        break;
    }
}

} // namespace

QIcon iconeComando(Icone qual)
{
    // The lambda captures qual by value, so the icon does not depend on the caller's variable.
    return iconeDesenhado([qual](QPainter &p) { desenha(p, qual); });
}

void preparaTemaIcones()
{
    // Outside a desktop session the platform names no theme (or only "hicolor", which holds
    // application icons). Adwaita's legacy folders hold full-colour PNGs that need no SVG plugin.
    const QStringList caminhos = QIcon::themeSearchPaths();
    // A theme counts as installed when any search path holds "<theme>/index.theme".
    auto instalado = [&caminhos](const QString &tema) {
        for (const QString &c : caminhos) {
            if (QFileInfo::exists(QDir(c).filePath(tema + QStringLiteral("/index.theme"))))
                return true;
        }
        return false;
    };
    const QString atual = QIcon::themeName();
    // A named theme set by the desktop is kept; only an empty theme name or "hicolor" is replaced.
    if ((atual.isEmpty() || atual == QLatin1String("hicolor")) && instalado(QStringLiteral("Adwaita")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // An existing fallback theme is left as it is.
    if (QIcon::fallbackThemeName().isEmpty() && instalado(QStringLiteral("Adwaita")))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}
