#pragma once
// An MDI child shown: added to the area the first time (at `tamanho`, or 80 % of the area when
// none is given), then shown and made the active one. Widget layer.

#include <QMdiArea>
#include <QMdiSubWindow>

inline QMdiSubWindow *mostraFilha(QMdiArea &area, QWidget *filha, QSize tamanho = QSize())
{
    auto *sub = qobject_cast<QMdiSubWindow *>(filha->parentWidget());
    if (!sub) {
        sub = area.addSubWindow(filha);
        sub->resize(tamanho.isValid() ? tamanho : area.size() * 0.8);
    }
    sub->show();
    area.setActiveSubWindow(sub);
    return sub;
}
