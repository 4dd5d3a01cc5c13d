/*
 * Builds the main window's help menu and works out which guide chapter fits the window in use.
 * capituloPara tries the focus widget, then the active or current MDI child, then the main window
 * itself, and its key goes to abreGuia. abreGuia reuses a guide window that is already a direct
 * child of the main window, or makes one. instalaAjuda wires both menu actions through a QPointer,
 * so a trigger after the main window is gone does nothing.
 */
#include "guia/ui/ajuda.h"

#include "guia/ui/frmguia.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

namespace {
// Walks from the widget up through its parents. At each level a non-empty property wins over the
// class's chapter, and the first level that names either one ends the walk. A null widget, or a
// chain where no level names a chapter, gives an empty key.
QString capituloDe(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const QString proprio = w->property(kPropriedadeCapitulo).toString();
        if (!proprio.isEmpty())
            return proprio;
        const QString daClasse = capituloDaClasse(QString::fromLatin1(w->metaObject()->className()));
        if (!daClasse.isEmpty())
            return daClasse;
    }
    return {};
}
} // namespace

QString capituloPara(QMainWindow &janela)
{
    QWidget *foco = QApplication::focusWidget();
    // Only a focus widget inside this main window counts, so focus in another top-level window
    // falls through to the MDI child.
    if (foco && (foco == &janela || janela.isAncestorOf(foco))) {
        const QString c = capituloDe(foco);
        if (!c.isEmpty())
            return c;
    }
    if (auto *area = janela.findChild<QMdiArea *>()) {
        // activeSubWindow is null when the MDI area is not the active window, so the current
        // subwindow stands in for it.
        if (QMdiSubWindow *sub = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow()) {
            const QString c = capituloDe(sub->widget());
            if (!c.isEmpty())
                return c;
        }
    }
    return capituloDe(&janela);
}

FrmGuia *abreGuia(QMainWindow &janela, const QString &capitulo)
{
    // Only direct children are searched, so a FrmGuia placed deeper is not taken for the guide.
    // Once made, the same window, with its search results, serves every later F1.
    auto *guia = janela.findChild<FrmGuia *>(QString(), Qt::FindDirectChildrenOnly);
    if (!guia)
        guia = new FrmGuia(kPastaGuia, &janela);
    guia->abreCapitulo(capitulo);
    guia->show();
    guia->raise();
    guia->activateWindow();
    return guia;
}

void mostraSobre(QWidget *pai, const SobrePrograma &sobre)
{
    // The box lives on the stack: exec blocks until it is closed, and the box is destroyed on
    // return.
    QMessageBox caixa(pai);
    caixa.setObjectName(QStringLiteral("FrmSobre"));
    caixa.setWindowTitle(QStringLiteral("Sobre o QLM"));
    caixa.setTextFormat(Qt::RichText);
    caixa.setText(textoSobre(sobre));
    caixa.setTextInteractionFlags(Qt::TextSelectableByMouse);
    caixa.setIconPixmap(QApplication::windowIcon().pixmap(48, 48));
    caixa.exec();
}

void instalaAjuda(QMainWindow &janela, std::function<SobrePrograma()> sobre)
{
    QMenu *menu = janela.menuBar()->addMenu(QStringLiteral("A&juda"));
    menu->setObjectName(QStringLiteral("MnuAjuda"));
    menu->menuAction()->setObjectName(QStringLiteral("MnuAjuda"));
    QAction *guia = menu->addAction(QStringLiteral("&Guia do QLM"));
    guia->setObjectName(QStringLiteral("MnuGuia"));
    guia->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 reaches the guide from the MDI children too, which are inside the main window.
    guia->setShortcutContext(Qt::WindowShortcut);
    QAction *sobreAcao = menu->addAction(QStringLiteral("&Sobre o QLM"));
    sobreAcao->setObjectName(QStringLiteral("MnuSobre"));
    QPointer<QMainWindow> j(&janela);
    QObject::connect(guia, &QAction::triggered, &janela, [j] {
        if (j)
            abreGuia(*j, capituloPara(*j));
    });
    // sobre is called at each trigger, so the box shows the values as they are at that moment.
    QObject::connect(sobreAcao, &QAction::triggered, &janela, [j, sobre] {
        if (j)
            mostraSobre(j, sobre());
    });
}
