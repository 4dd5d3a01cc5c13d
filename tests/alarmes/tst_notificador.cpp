// Desktop notifications of alarms on a private session bus (dbus-daemon --session) with a fake
// notification service owning its name: exactly one per alarm begun, none for an alarm that stays
// on, is acknowledged or ends; none when the preference is off; no error when no service answers.

#include "alarmes/notificador.h"
#include "tests/alarmes/apoioalarmes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// What a desktop's notification daemon receives.
class ServicoFalso : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList recebidas; // "title | body"

public Q_SLOTS:
    uint Notify(const QString &aplicacao, uint, const QString &, const QString &titulo, const QString &corpo,
                const QStringList &, const QVariantMap &dicas, int)
    {
        if (aplicacao == u"QLM" && dicas.contains(QStringLiteral("urgency")))
            recebidas << titulo + QStringLiteral(" | ") + corpo;
        return uint(recebidas.size());
    }
};

class TstNotificador : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    QString m_endereco;

private Q_SLOTS:
    void initTestCase()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon (package dbus) is needed");
        QTRY_VERIFY(m_daemon.canReadLine());
        m_endereco = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_endereco.isEmpty());
    }
    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    void semServicoNaoHaErro()
    {
        const QDBusConnection cliente = QDBusConnection::connectToBus(m_endereco, QStringLiteral("sem-servico"));
        QVERIFY(cliente.isConnected());
        Notificador n(cliente);
        QSignalSpy falta(&n, &Notificador::semServico);
        QSignalSpy enviada(&n, &Notificador::enviada);
        AlarmeGravado a;
        a.estacao = kNorte;
        a.texto = kTextoSemResposta;
        n.anuncia(a);
        QVERIFY(falta.wait());
        QCOMPARE(enviada.count(), 0);

        // No bus at all: the same quiet answer, at once.
        Notificador semBarramento(QDBusConnection(QStringLiteral("nenhum")));
        QSignalSpy faltaBarramento(&semBarramento, &Notificador::semServico);
        semBarramento.anuncia(a);
        QCOMPARE(faltaBarramento.count(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("sem-servico"));
    }

    void umaNotificacaoPorAlarmeComecado()
    {
        QDBusConnection servico = QDBusConnection::connectToBus(m_endereco, QStringLiteral("servico"));
        ServicoFalso falso;
        QVERIFY(servico.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &falso,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(servico.registerService(QStringLiteral("org.freedesktop.Notifications")));

        const QDBusConnection cliente = QDBusConnection::connectToBus(m_endereco, QStringLiteral("cliente"));
        ExecucaoAlarmes x;
        Notificador n(cliente);
        connect(&*x.central, &CentralAlarmes::alarmeComecou, &n, &Notificador::anuncia);
        QSignalSpy enviada(&n, &Notificador::enviada);

        x.le(kNorte, 1000, QStringLiteral("Normal"));
        x.le(kNorte, 2000, QStringLiteral("Baixo")); // begins
        x.le(kNorte, 3000, QStringLiteral("Baixo")); // still on
        x.banco.reconhece({x.banco.ativos().at(0).id}, QStringLiteral("tecnico"), 3500);
        x.le(kNorte, 4000, QStringLiteral("Baixo"));
        x.le(kNorte, 5000, QStringLiteral("Normal")); // ends
        n.setAtivo(false);
        x.le(kLeste, 5500, QStringLiteral("Alto")); // preference off
        n.setAtivo(true);
        x.falha(kSul, 6000, Desfecho::Silenciosa);
        x.falha(kSul, 7000, Desfecho::Silenciosa); // begins "sem resposta"
        x.falha(kSul, 8000, Desfecho::Silenciosa);
        // Calls from one connection arrive in order: anything sent for the ack or the end would
        // come before the second.
        QTRY_COMPARE(falso.recebidas.size(), 2);
        QCOMPARE(falso.recebidas, (QStringList{"Alarme em B 0001 (NORTE.DAT) | Situação do nível: Baixo",
                                               "Alarme em C 0002 (SUL.DAT) | sem resposta"}));
        QTRY_COMPARE(enviada.count(), 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("cliente"));
        QDBusConnection::disconnectFromBus(QStringLiteral("servico"));
    }
};

QTEST_GUILESS_MAIN(TstNotificador)
#include "tst_notificador.moc"
