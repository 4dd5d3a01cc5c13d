#pragma once
// The display configuration dialog FrmCfgTela ("Configura Relatório Personalizado"): the page
// title, the list of display items and the controls that build one item's display line. It
// keeps its lists only while it is open; "&OK" hands the built list to whoever opened it, which
// stores it (GravaConfiguracaoTela). Widget layer: the item record and its display line live in
// display/itemtela.h.

#include "display/gravacaotela.h"
#include "display/itemtela.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QToolBar;

class FrmCfgTela : public QDialog
{
    Q_OBJECT
public:
    // arquivoAtual: the current station file; the page title starts as its base name.
    explicit FrmCfgTela(const QString &arquivoAtual, QWidget *parent = nullptr);

    // Fills List1 and List2 from the page's stored lines (title, and the line without it).
    void carregaItens(const QStringList &linhasArmazenadas);

    // "&OK" hands the list and the page title here. Answering false keeps the dialog open with
    // everything in it (the file dialog was cancelled); true closes it.
    using Confirmacao = std::function<bool(const GravacaoTela &)>;
    void setConfirmacao(Confirmacao confirmacao) { m_confirmacao = std::move(confirmacao); }

    // The stored lines "&OK" would write, in order. An entry loaded and never put back by
    // "Troca" keeps its stored line byte for byte, damaged or not.
    QStringList linhasArmazenadas() const;

    QString linhaItem() const { return m_linhaItem; } // LinhaItem, the working line
    QStringList list2() const { return m_list2; }     // the display lines of the list
    const Condicoes &condicoes() const { return m_cond; }
    int condAtual() const { return m_condAtual; }

    void MontaLinhaItem();
    void MontaLinhaCondicional();
    void MostraItem();
    void MostraCondicao();
    void AplicaForma(int k);

    // Toolbar1's buttons, in their order on the bar: "Insere", "Deleta", "Troca", "Novo".
    enum class Botao { Insere, Deleta, Troca, Novo };
    void Toolbar1_ButtonClick(Botao botao);

private:
    void criaControles();
    void ligaEventos();
    void ordemTab();
    void SSComd1_Click();

    int formaSelecionada() const;                     // -1 when no kind is selected (a line of an unknown kind)
    void selecionaOpcao(QButtonGroup *grupo, int id); // no option checked when id has none
    void pintaCaixa(QLineEdit *caixa, bool cinza);
    void defineTexto(QLineEdit *caixa, const QString &texto);

    QLineEdit *m_txtTitulo = nullptr;
    QLineEdit *m_text1 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QGroupBox *m_panelUnidade = nullptr;
    QLineEdit *m_txtUnidade = nullptr;
    QButtonGroup *m_optForma = nullptr;
    QGroupBox *m_panFormato = nullptr;
    QButtonGroup *m_optFormato = nullptr;
    QGroupBox *m_panCond = nullptr;
    QTabBar *m_tabStrip1 = nullptr;
    QLabel *m_label14 = nullptr;
    QButtonGroup *m_optCond = nullptr;
    QLineEdit *m_txtValor = nullptr;
    QLineEdit *m_txtCond = nullptr;
    QToolBar *m_toolbar1 = nullptr;
    QListWidget *m_list1 = nullptr;
    QPushButton *m_ssCommand2 = nullptr;
    QPushButton *m_ssComd1 = nullptr;

    QStringList m_list2;
    // Per entry, the stored line it was loaded from; empty for entries built in the dialog.
    QList<std::optional<QString>> m_originais;
    Condicoes m_cond;
    int m_condAtual = 1;
    QString m_linhaItem;
    int m_ultimoMostrado = -1; // Text2: the entry last shown, -1 before any
    bool m_formaDesconhecida = false;
    Confirmacao m_confirmacao;
};
