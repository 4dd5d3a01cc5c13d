/*
 * Sends one Notify call per begun alarm to the freedesktop notification service over the given
 * D-Bus connection, without waiting for the reply. The reply, or the lack of a bus, is reported
 * through enviada or semServico, and setAtivo gates every call.
 */
#include "alarmes/notificador.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

namespace {
const QString kServico = QStringLiteral("org.freedesktop.Notifications");
const QString kCaminho = QStringLiteral("/org/freedesktop/Notifications");
// The desktop keeps an alarm's notification until the technician closes it.
constexpr int kSemExpirar = 0;
} // namespace

Notificador::Notificador(const QDBusConnection &barramento, QObject *parent) : QObject(parent), m_barramento(barramento)
{
}

QString Notificador::titulo(const AlarmeGravado &alarme)
{
    const ChaveEstacao &e = alarme.estacao;
    // For letter B, ident 0001 and file dir/est.cfg, the title is "Alarme em B 0001 (est.cfg)".
    return QStringLiteral("Alarme em %1 %2 (%3)").arg(e.letra, e.ident, QFileInfo(e.arquivo).fileName());
}

QString Notificador::corpo(const AlarmeGravado &alarme)
{
    // A station alarm has no item title, so the body is its text alone.
    return alarme.titulo.isEmpty() ? alarme.texto : alarme.titulo + QStringLiteral(": ") + alarme.texto;
}

void Notificador::anuncia(const AlarmeGravado &alarme)
{
    if (!m_ativo)
        return;
    // With no bus, each alarm reports the connection's last error through semServico and nothing
    // is queued.
    if (!m_barramento.isConnected()) {
        Q_EMIT semServico(m_barramento.lastError().message());
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(kServico, kCaminho, kServico, QStringLiteral("Notify"));
    QVariantMap dicas;
    dicas.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // critical
    dicas.insert(QStringLiteral("category"), QStringLiteral("device.error"));
    // The arguments follow Notify's order: application name, replaces id 0 (a new notification),
    // icon, summary, body, no actions, hints and timeout.
    m << QStringLiteral("QLM") << uint(0) << QStringLiteral("qlm") << titulo(alarme) << corpo(alarme) << QStringList()
      << dicas << kSemExpirar;
    // Not started on demand: a desktop without the service simply has none.
    m.setAutoStartService(false);
    // The watcher is parented to this notifier, so it goes with it if no answer arrives; otherwise
    // deleteLater frees it after the reply.
    auto *espera = new QDBusPendingCallWatcher(m_barramento.asyncCall(m), this);
    connect(espera, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // A successful Notify returns the id of the notification it created.
        const QDBusPendingReply<uint> r = *w;
        if (r.isError())
            Q_EMIT semServico(r.error().message());
        else
            Q_EMIT enviada(r.value());
        w->deleteLater();
    });
}
