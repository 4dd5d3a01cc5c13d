#pragma once
// The custom page (FrmPersonalizada): an MDI child that will show the station's display items
// and parameters. For now it holds its top bar PanelTop with the block position selector
// (Label4 "Posição no Bloco" and Combo1), which the main window's "Visualizar Posição no Bloco"
// shows or hides. Widget layer.

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;

class FrmPersonalizada : public QWidget
{
    Q_OBJECT
public:
    explicit FrmPersonalizada(QWidget *parent = nullptr);

    // Label4 and Combo1 visible exactly when the main window's entry carries its check mark.
    void mostraPosicaoBloco(bool visivel);
    bool posicaoBlocoVisivel() const { return m_mostraBloco; }

    QFrame *panelTop() const { return m_panelTop; }

private:
    QFrame *m_panelTop = nullptr;
    QLabel *m_label4 = nullptr;
    QComboBox *m_combo1 = nullptr;
    bool m_mostraBloco = false;
};
