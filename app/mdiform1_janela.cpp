// "Janela": the MDI area's own arrangements and the list of its open windows, the active one
// checked. The list is built each time the menu opens, so it follows windows opened and closed.

#include "app/mdiform1.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

// The menu goes after every menu already on the bar. The part above the separator is fixed, and
// everything below it is rebuilt each time the menu opens.
void MDIForm1::criaMenuJanela()
{
    QMenu *janela = menuBar()->addMenu(QStringLiteral("Ja&nela"));
    janela->setObjectName(QStringLiteral("MnuJanela"));
    janela->menuAction()->setObjectName(QStringLiteral("MnuJanela"));
    // funcao is a pointer to a QMdiArea member function. It is captured by value and called on
    // m_mdi when the action fires.
    auto acao = [this, janela](const QString &nome, const QString &legenda, auto funcao) {
        QAction *a = janela->addAction(legenda);
        a->setObjectName(nome);
        m_menus.insert(nome, a);
        connect(a, &QAction::triggered, this, [this, funcao] { (m_mdi->*funcao)(); });
    };
    acao(QStringLiteral("MnuCascata"), QStringLiteral("&Cascata"), &QMdiArea::cascadeSubWindows);
    acao(QStringLiteral("MnuLadoALado"), QStringLiteral("&Lado a Lado"), &QMdiArea::tileSubWindows);
    // Minimised windows lined up along the bottom of the area.
    QAction *icones = janela->addAction(QStringLiteral("&Organizar Ícones"));
    icones->setObjectName(QStringLiteral("MnuOrganizarIcones"));
    m_menus.insert(icones->objectName(), icones);
    connect(icones, &QAction::triggered, this, [this] {
        const QList<QMdiSubWindow *> minimizadas = m_mdi->subWindowList();
        // Each minimised window goes to x, with its bottom on the viewport's bottom, and x then
        // grows by its width. Two 160-pixel windows land at x=0 and x=160.
        int x = 0;
        for (QMdiSubWindow *sub : minimizadas) {
            if (!sub->isMinimized() || !sub->isVisible())
                continue;
            sub->move(x, m_mdi->viewport()->height() - sub->height());
            x += sub->width();
        }
    });
    QAction *separador = janela->addSeparator();
    separador->setObjectName(QStringLiteral("MnuSeparaJanelas"));
    connect(janela, &QMenu::aboutToShow, this, [this, janela, separador] {
        // Everything after the separator is the previous list; deleting it first keeps entries
        // from piling up each time the menu opens.
        const QList<QAction *> antigas = janela->actions();
        for (qsizetype i = antigas.indexOf(separador) + 1; i < antigas.size(); ++i)
            delete antigas.at(i);
        QMdiSubWindow *ativa = m_mdi->activeSubWindow();
        int n = 0;
        for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
            // A window that is neither visible nor minimised gets no entry and no number.
            if (!sub->isVisible() && !sub->isMinimized())
                continue;
            ++n;
            QString titulo =
                sub->windowTitle().isEmpty() && sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
            titulo.replace(u'&', QStringLiteral("&&")); // a title's "&" is no mnemonic
            // Only the first nine entries get a mnemonic, "&1" through "&9"; the tenth and later
            // show a plain number.
            QAction *a = janela->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(titulo)
                                                  : QStringLiteral("%1 %2").arg(n).arg(titulo));
            a->setObjectName(QStringLiteral("MnuJanela%1").arg(n));
            a->setCheckable(true);
            a->setChecked(sub == ativa);
            // The entry can outlive its window until the menu is rebuilt; the QPointer turns into
            // null once the window is deleted, so a stale entry does nothing.
            connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
                if (!sub)
                    return;
                if (sub->isMinimized())
                    sub->showNormal();
                m_mdi->setActiveSubWindow(sub);
            });
        }
        // With no windows listed, the separator is hidden, so the menu does not end on a bare
        // line.
        separador->setVisible(n > 0);
    });
}
