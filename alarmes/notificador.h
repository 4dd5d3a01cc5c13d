#pragma once
// Announces an alarm that began on the desktop: one call of Notify on the freedesktop notification
// service (org.freedesktop.Notifications on the session bus) per alarm, with its station, item and
// text. The call never waits for an answer; when no service answers, or there is no session bus,
// nothing is shown (the program's own list and count are enough). Core layer (QtCore + QtDBus).

#include "leituras/registrosalarme.h"

#include <QDBusConnection>
#include <QObject>

class Notificador : public QObject
{
    Q_OBJECT
public:
    // The program passes the session bus; a test passes a connection to its private bus.
    explicit Notificador(const QDBusConnection &barramento, QObject *parent = nullptr);

    // The preference: off, nothing is sent.
    void setAtivo(bool ativo) { m_ativo = ativo; }
    bool ativo() const { return m_ativo; }

    // The notification's title and body, as the desktop shows them.
    static QString titulo(const AlarmeGravado &alarme);
    static QString corpo(const AlarmeGravado &alarme);

public Q_SLOTS:
    void anuncia(const AlarmeGravado &alarme);

Q_SIGNALS:
    // The service's answer to one call (for a test and a log); no box is shown either way.
    void enviada(uint id);
    void semServico(const QString &detalhe);

private:
    QDBusConnection m_barramento;
    bool m_ativo = true;
};
