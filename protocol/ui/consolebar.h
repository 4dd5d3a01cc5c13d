#pragma once
// The command console bar (PanelTerminal): composes Y,Z,T,W from its lists and asks for the
// exchange; the main window runs it. Widget layer.

#include <QWidget>

class ConsoleBar : public QWidget
{
    Q_OBJECT
public:
    explicit ConsoleBar(QWidget *parent = nullptr);

    // The command the hidden labels LabY, LabZ, LabT and LabW hold: "0,2,1,0" at start.
    QString comando() const;

Q_SIGNALS:
    void transmite(const QString &comando); // Toolbar3 button 1
    void limpaTexto();                      // Toolbar3 button 2
};
