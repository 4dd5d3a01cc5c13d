/*
 * Keeps window geometries in an INI file, each under the key "geometria/<name>". The main window
 * is restored by mostraPrincipal and saved by guardaPrincipal. Dialogs are handled by the
 * application-wide event filter, which restores a dialog on Show and saves it on Hide. Each write
 * first asks gravavel() and is synced at once.
 */
#include "app/geometria.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>

namespace {

QString chave(const QString &nome)
{
    // Groups every key under one INI section, so "FrmConfig" becomes "geometria/FrmConfig".
    return QStringLiteral("geometria/") + nome;
}

} // namespace

// The QSettings is parented to this object, so it is deleted along with it.
LembraGeometria::LembraGeometria(const QString &arquivo, QObject *parent)
    : QObject(parent), m_config(new QSettings(arquivo, QSettings::IniFormat, this))
{
}

LembraGeometria::~LembraGeometria() = default;

void LembraGeometria::mostraPrincipal(QMainWindow &janela)
{
    // The main window is stored under the fixed name "MDIForm1", whatever its object name is.
    const QByteArray guardada = m_config->value(chave(QStringLiteral("MDIForm1"))).toByteArray();
    // restoreGeometry brings a window kept on a screen that is gone back onto one that exists.
    if (!guardada.isEmpty() && janela.restoreGeometry(guardada) && !janela.isMaximized()) {
        janela.show();
        return;
    }
    // Without a window manager "maximized" is only a wish: fill the screen by hand too.
    if (QScreen *tela = QGuiApplication::primaryScreen())
        janela.setGeometry(tela->availableGeometry());
    janela.showMaximized();
}

void LembraGeometria::guardaPrincipal(const QMainWindow &janela)
{
    if (!gravavel())
        return;
    m_config->setValue(chave(QStringLiteral("MDIForm1")), janela.saveGeometry());
    // sync() puts the value on disk now instead of waiting for QSettings to be destroyed.
    m_config->sync();
}

bool LembraGeometria::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::Show && evento->type() != QEvent::Hide)
        return false;
    auto *dialogo = qobject_cast<QDialog *>(objeto);
    // The object name is the key, so unnamed dialogs and dialogs embedded in other widgets are
    // ignored.
    if (!dialogo || !dialogo->isWindow() || dialogo->objectName().isEmpty())
        return false;
    const QString k = chave(dialogo->objectName());
    if (evento->type() == QEvent::Show) {
        const QByteArray guardada = m_config->value(k).toByteArray();
        if (!guardada.isEmpty())
            dialogo->restoreGeometry(guardada);
    } else if (gravavel()) {
        m_config->setValue(k, dialogo->saveGeometry());
        m_config->sync();
    }
    // The filter only watches: the event always goes on to the dialog.
    return false;
}
