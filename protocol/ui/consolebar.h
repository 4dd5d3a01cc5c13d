#pragma once
// The command console bar (PanelTerminal): composes Y,Z,T,W from its lists and asks for the
// exchange; the main window runs it. The fields live in the hidden labels LabY..LabW, so a
// field that its operation hides keeps its value. Widget layer.

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;

class ConsoleBar : public QFrame
{
    Q_OBJECT
public:
    explicit ConsoleBar(QWidget *parent = nullptr);

    // The command the hidden labels LabY, LabZ, LabT and LabW hold: "0,2,1,0" at start.
    QString comando() const;

Q_SIGNALS:
    void transmite(const QString &comando); // Toolbar3 button 1
    void limpaTexto();                      // Toolbar3 button 2

private:
    void operacaoEscolhida(int indice); // CmbY Click
    void grupoEscolhido(int indice);    // CmbZ Click
    void posicaoMudou(const QString &texto);
    void valorMudou(const QString &texto);

    QComboBox *m_cmbY = nullptr;
    QComboBox *m_cmbZ = nullptr;
    QComboBox *m_cmbT = nullptr;
    QLineEdit *m_txtW = nullptr;
    QLabel *m_panelY = nullptr;
    QLabel *m_panelZ = nullptr;
    QLabel *m_panelT = nullptr;
    QLabel *m_panelW = nullptr;
    QLabel *m_labY = nullptr;
    QLabel *m_labZ = nullptr;
    QLabel *m_labT = nullptr;
    QLabel *m_labW = nullptr;
    QToolBar *m_toolbar3 = nullptr;
};
