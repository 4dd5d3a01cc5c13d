/*
 * Maps widgets to help texts and filters their events: each mouse move over a registered widget
 * hands its text to the mostra callback. The filter never consumes events.
 */
#include "app/ajudaflutuante.h"

#include <QEvent>
#include <QWidget>

AjudaFlutuante::AjudaFlutuante(std::function<void(const QString &)> mostra, QObject *parent)
    : QObject(parent), m_mostra(std::move(mostra))
{
}

void AjudaFlutuante::registra(QWidget *w, const QString &texto)
{
    if (!w)
        return;
    // Without tracking a widget sees no move while no button is held.
    w->setMouseTracking(true);
    // The filter and cleanup are set up once per widget, and registering again only replaces the
    // text. Dropping the entry on destroyed keeps a dead pointer out of the hash.
    if (!m_textos.contains(w)) {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, this, [this](QObject *o) { m_textos.remove(o); });
    }
    m_textos.insert(w, texto);
}

bool AjudaFlutuante::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const auto it = m_textos.constFind(watched);
        if (it != m_textos.constEnd())
            m_mostra(it.value());
    }
    return QObject::eventFilter(watched, event);
}
