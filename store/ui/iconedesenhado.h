#pragma once
// The program's pictures are drawn in code on a 48 x 48 grid, so that they need no image files;
// this turns one such drawing into an icon at the sizes toolbars and menus ask for. Header only,
// for the ui libraries (QtGui).

#include <QIcon>
#include <QPainter>
#include <QPixmap>

template <typename Desenho> QIcon iconeDesenhado(Desenho desenha)
{
    QIcon icone;
    for (int lado : {16, 24, 32, 48}) {
        QPixmap pixmap(lado, lado);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(lado / 48.0, lado / 48.0);
        desenha(p);
        p.end();
        icone.addPixmap(pixmap);
    }
    return icone;
}
