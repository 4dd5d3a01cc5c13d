#pragma once
// The wait box "Aguarde!": a small fixed modeless window shown while a reading talks to the
// station. The caller sets LabInfo, shows it and closes it when its exchange is over (closing
// deletes it). Widget layer.

#include <QWidget>

class ActivityIndicator;
class QLabel;
class SerialLink;
struct AppState;

class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);

    void setInfo(const QString &texto); // LabInfo: "Lendo Relatório", "Lendo Parâmetros." ...
    QString info() const;
    ActivityIndicator *indicador() const { return m_indicador; }

    // Pulses the indicator on each change of the receive buffer while the terminal view is not
    // active (in the terminal view the main window's indicator shows the activity).
    void acompanha(SerialLink &link, const AppState &estado);

    // Shows a new wait box over `parent` with LabInfo set; the caller closes it. With a link and
    // the state, it follows the link's activity.
    static Form2 *mostra(QWidget *parent, const QString &info, SerialLink *link = nullptr,
                         const AppState *estado = nullptr);

private:
    ActivityIndicator *m_indicador = nullptr;
    QLabel *m_labInfo = nullptr;
};
