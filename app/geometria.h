#pragma once
// Where the windows were: the main window's geometry (and whether it was maximized) and each
// named dialog's, kept in an INI file between runs. Widget layer.

#include <QObject>
#include <QString>

#include <functional>

class QMainWindow;
class QSettings;

class LembraGeometria : public QObject
{
    Q_OBJECT
public:
    // arquivo: the INI file (beside "QLM.INI" in the program's folder).
    explicit LembraGeometria(const QString &arquivo, QObject *parent = nullptr);
    ~LembraGeometria() override;

    // Shows the main window where it was, maximized when nothing was kept or it was maximized.
    void mostraPrincipal(QMainWindow &janela);
    void guardaPrincipal(const QMainWindow &janela);
    // Places are written only while this answers true (a program refused on its folder writes
    // nothing there); always, when none is given.
    void setGravavel(std::function<bool()> gravavel) { m_gravavel = std::move(gravavel); }

    // Installed on the application: every dialog with an object name ("FrmConfig") comes back
    // where it was closed.
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool gravavel() const { return !m_gravavel || m_gravavel(); }

    QSettings *m_config;
    std::function<bool()> m_gravavel;
};
