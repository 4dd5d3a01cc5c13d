#pragma once
// Where the windows were: the main window's geometry (and whether it was maximized) and each
// named dialog's, kept in an INI file between runs. Widget layer.

#include <QObject>
#include <QString>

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

    // Installed on the application: every dialog with an object name ("FrmConfig") comes back
    // where it was closed.
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QSettings *m_config;
};
