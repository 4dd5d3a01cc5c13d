#pragma once
// The wait box "Aguarde!": a small fixed modeless window shown while a reading talks to the
// station. The caller sets LabInfo, shows it and closes it when its exchange is over (closing
// deletes it). Widget layer.

#include <QWidget>

#include <functional>

class ActivityIndicator;
class QLabel;
class SerialLink;

class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);

    void setInfo(const QString &texto); // LabInfo: "Lendo Relatório", "Lendo Parâmetros." ...
    QString info() const;
    ActivityIndicator *indicador() const { return m_indicador; }

    // Pulses the indicator on each change of the receive buffer while terminalAtivo answers false
    // (in the terminal view the main window's indicator shows the activity); always without one.
    void acompanha(SerialLink &link, std::function<bool()> terminalAtivo = {});

    // Shows a new wait box over `parent` with LabInfo set; the caller closes it. With a link, it
    // follows the link's activity as acompanha does.
    static Form2 *mostra(QWidget *parent, const QString &info, SerialLink *link = nullptr,
                         std::function<bool()> terminalAtivo = {});

private:
    ActivityIndicator *m_indicador = nullptr;
    QLabel *m_labInfo = nullptr;
};
