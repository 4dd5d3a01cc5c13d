#pragma once
// The one way the main window opens an MDI child: added to the area once (adicionaFilha), then
// shown and made the active one (mostraFilha). Widget layer.

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>

// Added hidden, with its icon (none: the program's), at its size hint or `minimo` when that is
// larger. apagaAoFechar: the user's close destroys it, and the next opening makes it anew.
inline QMdiSubWindow *adicionaFilha(QMdiArea &area, QWidget *filha, const QIcon &icone = QIcon(),
                                    QSize minimo = QSize(), bool apagaAoFechar = false)
{
    QMdiSubWindow *sub = area.addSubWindow(filha);
    if (apagaAoFechar)
        sub->setAttribute(Qt::WA_DeleteOnClose);
    if (!icone.isNull())
        sub->setWindowIcon(icone);
    if (minimo.isValid())
        sub->resize(sub->sizeHint().expandedTo(minimo));
    sub->hide();
    return sub;
}

// Shown and made the active one; a child not yet added goes in at `tamanho`, or 80 % of the area.
inline QMdiSubWindow *mostraFilha(QMdiArea &area, QWidget *filha, QSize tamanho = QSize())
{
    auto *sub = qobject_cast<QMdiSubWindow *>(filha->parentWidget());
    if (!sub) {
        sub = adicionaFilha(area, filha);
        sub->resize(tamanho.isValid() ? tamanho : area.size() * 0.8);
    }
    sub->show();
    area.setActiveSubWindow(sub);
    return sub;
}
