#pragma once
// A status bar panel: a sunken label named by its key (tests and the screen reader find it by
// that name). Widget layer.

#include <QLabel>
#include <QStatusBar>

inline QLabel *painelStatus(const QString &chave, const QString &texto = QString())
{
    auto *p = new QLabel(texto);
    p->setObjectName(chave);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setContentsMargins(4, 0, 4, 0);
    return p;
}

// A panel at the right of the bar, hidden until its owner has something to show.
inline QLabel *painelPermanente(QStatusBar *barra, const QString &chave)
{
    QLabel *p = painelStatus(chave);
    p->hide();
    barra->addPermanentWidget(p);
    return p;
}
