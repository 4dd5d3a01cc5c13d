/*
 * Builds the display configuration dialog: its controls and layout, their connections and the tab
 * order, done by the constructor in that order since the connections and the order need the
 * controls in place. Each edit of the position, unit, format or a condition ends in
 * MontaLinhaItem, which rebuilds the working line; condition edits first go into m_cond at the
 * slot m_condAtual names, counted from 1, and a choice in the list shows its entry through
 * MostraItem. Each text box and the position box gets a ValidadorLimpeza with limpaTexto, or
 * limpaPosicao for the position, the cleaning the line builders apply.
 */
#include "display/ui/frmcfgtela.h"

#include "display/ui/icones.h"
#include "store/fields.h"
#include "store/ui/validadorlimpeza.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The dialog's controls and their wiring. The item being edited is in frmcfgtela_item.cpp, the
// item list and its commands in frmcfgtela_lista.cpp.

namespace {

QGroupBox *painel(QWidget *pai, const QString &nome, const QString &legenda)
{
    auto *g = new QGroupBox(legenda, pai);
    g->setObjectName(nome);
    return g;
}

// Radio buttons get ids 0, 1, ... in the order of legendas, so idClicked hands over the index, and
// names such as "OptForma0"; the group belongs to dono while the buttons sit in pai and its
// layout.
QButtonGroup *opcoes(QWidget *dono, QWidget *pai, const QString &nome, const QStringList &legendas, QBoxLayout *layout)
{
    auto *grupo = new QButtonGroup(dono);
    grupo->setObjectName(nome);
    for (int i = 0; i < legendas.size(); ++i) {
        auto *b = new QRadioButton(legendas[i], pai);
        b->setObjectName(nome + QString::number(i));
        b->setAccessibleName(legendas[i].trimmed());
        grupo->addButton(b, i);
        layout->addWidget(b);
    }
    return grupo;
}

} // namespace

FrmCfgTela::FrmCfgTela(const QString &arquivoAtual, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCfgTela"));
    setWindowTitle(QStringLiteral("Configura Relatório Personalizado"));
    // With the fixed layout size set at the end of criaControles, the dialog cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    criaControles();
    ligaEventos();
    ordemTab();

    // The opening state: "Literal", "#     ( Inteiro )" and "N.U.", the format and condition
    // panels disabled, the limit and text boxes grey, and the working line 0,1,"".
    selecionaOpcao(m_optForma, 0);
    AplicaForma(0);
    // GravaConfiguracaoTela asks for a new file name only when the title differs from NomeBase of
    // the current file, so a title left as it starts keeps that file.
    m_txtTitulo->setText(NomeBase(arquivoAtual));
}

void FrmCfgTela::criaControles()
{
    m_txtTitulo = new QLineEdit(this);
    m_txtTitulo->setObjectName(QStringLiteral("TxtTitulo"));
    m_txtTitulo->setAccessibleName(QStringLiteral("Título"));
    m_txtTitulo->setValidator(new ValidadorLimpeza(limpaTexto, m_txtTitulo));
    QGroupBox *ssPanel8 = painel(this, QStringLiteral("SSPanel8"), QStringLiteral(" Título"));
    (new QHBoxLayout(ssPanel8))->addWidget(m_txtTitulo);

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(QStringLiteral("Texto"));
    m_text1->setValidator(new ValidadorLimpeza(limpaTexto, m_text1));
    QGroupBox *ssPanel6 = painel(this, QStringLiteral("SSPanel6"), QStringLiteral(" Texto"));
    (new QHBoxLayout(ssPanel6))->addWidget(m_text1);

    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setAccessibleName(QStringLiteral("Posição no Bloco"));
    // Editable without insertion: a typed position, such as 250, stays the combo's text and is not
    // added to the 1 to 100 list.
    m_combo1->setEditable(true);
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->setMaxVisibleItems(12);
    for (int i = 1; i <= 100; ++i)
        m_combo1->addItem(QString::number(i));
    m_combo1->setCurrentIndex(0);
    // limpaPosicao also refuses commas, as the position is the unquoted field of the line.
    m_combo1->setValidator(new ValidadorLimpeza(limpaPosicao, m_combo1));
    m_combo1->setMinimumContentsLength(5);
    QGroupBox *ssPanel7 = painel(this, QStringLiteral("SSPanel7"), QStringLiteral(" Posição no Bloco"));
    (new QHBoxLayout(ssPanel7))->addWidget(m_combo1);

    QGroupBox *ssPanel2 = painel(this, QStringLiteral("SSPanel2"), QStringLiteral("Mostrar sob forma:"));
    auto *colForma = new QVBoxLayout(ssPanel2);
    // Ids 0, 1 and 2 are the FormaItem values Literal, Formatado and Condicional, and AplicaForma
    // gets the id as it is.
    m_optForma =
        opcoes(this, ssPanel2, QStringLiteral("OptForma"),
               {QStringLiteral("Literal"), QStringLiteral("Formatado"), QStringLiteral("Condicional")}, colForma);
    colForma->addStretch(1);

    m_txtUnidade = new QLineEdit(this);
    m_txtUnidade->setObjectName(QStringLiteral("TxtUnidade"));
    m_txtUnidade->setAccessibleName(QStringLiteral("Unidade"));
    m_txtUnidade->setValidator(new ValidadorLimpeza(limpaTexto, m_txtUnidade));
    m_panelUnidade = painel(this, QStringLiteral("PanelUnidade"), QStringLiteral(" Unidade"));
    (new QHBoxLayout(m_panelUnidade))->addWidget(m_txtUnidade);

    m_panFormato = painel(this, QStringLiteral("PanFormato"), QStringLiteral("Formatado"));
    auto *colFormato = new QVBoxLayout(m_panFormato);
    // Ids 0 and 1 are the FormatoItem values Inteiro and Decimal.
    m_optFormato = opcoes(this, m_panFormato, QStringLiteral("OptFormato"),
                          {QStringLiteral("#     ( Inteiro )"), QStringLiteral("#.# ( Decimal )")}, colFormato);
    // The captions hold # signs and blanks, so screen readers get plain words.
    m_optFormato->button(0)->setAccessibleName(QStringLiteral("Inteiro"));
    m_optFormato->button(1)->setAccessibleName(QStringLiteral("Decimal"));

    // The condition panel: the five tabs over the controls of the slot they show.
    m_panCond = painel(this, QStringLiteral("PanCond"), QStringLiteral("Condicional"));
    m_tabStrip1 = new QTabBar(m_panCond);
    m_tabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip1->setAccessibleName(QStringLiteral("Condição"));
    m_tabStrip1->setExpanding(false);
    m_tabStrip1->setDrawBase(false);
    // One tab per condition slot, kCondicoes in all, captioned from 1.
    for (int n = 1; n <= kCondicoes; ++n)
        m_tabStrip1->addTab(QStringLiteral("Condição %1").arg(n));
    auto *corpo = new QFrame(m_panCond);
    corpo->setObjectName(QStringLiteral("CorpoCondicao"));
    corpo->setFrameShape(QFrame::StyledPanel);
    m_label14 = new QLabel(QStringLiteral("Se o valor lido da posição do bloco for:"), corpo);
    m_label14->setObjectName(QStringLiteral("Label14"));
    auto *linhaCond = new QHBoxLayout;
    // Ids 0 to 5 are the condition codes, 0 not used and 1 "=" up to 5 ">=", so the id clicked is
    // stored as the code.
    m_optCond = opcoes(this, corpo, QStringLiteral("OptCond"),
                       {QStringLiteral("N.U."), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                        QStringLiteral("< = "), QStringLiteral("> =")},
                       linhaCond);
    // Screen readers get words for the signs.
    const QStringList nomesCond = {QStringLiteral("Não usada"),        QStringLiteral("Igual a"),
                                   QStringLiteral("Menor que"),        QStringLiteral("Maior que"),
                                   QStringLiteral("Menor ou igual a"), QStringLiteral("Maior ou igual a")};
    for (int i = 0; i < nomesCond.size(); ++i)
        m_optCond->button(i)->setAccessibleName(nomesCond[i]);
    linhaCond->addStretch(1);
    auto *label4 = new QLabel(QStringLiteral("Que o valor:"), corpo);
    label4->setObjectName(QStringLiteral("Label4"));
    m_txtValor = new QLineEdit(corpo);
    m_txtValor->setObjectName(QStringLiteral("TxtValor"));
    m_txtValor->setAccessibleName(QStringLiteral("Que o valor"));
    m_txtValor->setValidator(new ValidadorLimpeza(limpaTexto, m_txtValor));
    label4->setBuddy(m_txtValor);
    auto *label5 = new QLabel(QStringLiteral("Mostrar texto:"), corpo);
    label5->setObjectName(QStringLiteral("Label5"));
    m_txtCond = new QLineEdit(corpo);
    m_txtCond->setObjectName(QStringLiteral("TxtCond"));
    m_txtCond->setAccessibleName(QStringLiteral("Mostrar texto"));
    m_txtCond->setValidator(new ValidadorLimpeza(limpaTexto, m_txtCond));
    label5->setBuddy(m_txtCond);
    auto *gradeCond = new QGridLayout(corpo);
    gradeCond->addWidget(m_label14, 0, 0, 1, 2);
    gradeCond->addLayout(linhaCond, 1, 0, 1, 2);
    gradeCond->addWidget(label4, 2, 0);
    gradeCond->addWidget(m_txtValor, 2, 1);
    gradeCond->addWidget(label5, 3, 0);
    gradeCond->addWidget(m_txtCond, 3, 1);
    auto *colCond = new QVBoxLayout(m_panCond);
    colCond->setSpacing(0);
    colCond->addWidget(m_tabStrip1);
    colCond->addWidget(corpo);

    m_toolbar1 = new QToolBar(this);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setIconSize(QSize(24, 24));
    struct BotaoBarra
    {
        Botao botao;
        IconeCfgTela icone;
        QString chave;
        QString dica;
    };
    // Each entry gives the command passed to Toolbar1_ButtonClick, the icon, the text and object
    // name, and the tooltip; only Novo has a longer tooltip.
    const BotaoBarra botoes[] = {
        {Botao::Insere, IconeCfgTela::Insere, QStringLiteral("Insere"), QStringLiteral("Insere")},
        {Botao::Deleta, IconeCfgTela::Deleta, QStringLiteral("Deleta"), QStringLiteral("Deleta")},
        {Botao::Troca, IconeCfgTela::Troca, QStringLiteral("Troca"), QStringLiteral("Troca")},
        {Botao::Novo, IconeCfgTela::Novo, QStringLiteral("Novo"), QStringLiteral("Adicionar Novo")},
    };
    for (const BotaoBarra &b : botoes) {
        QAction *a = m_toolbar1->addAction(iconeCfgTela(b.icone), b.chave);
        a->setObjectName(b.chave);
        a->setToolTip(b.dica);
        // botao is captured by value, so each action keeps its own command after the loop moves
        // on.
        connect(a, &QAction::triggered, this, [this, botao = b.botao] { Toolbar1_ButtonClick(botao); });
        // The tool button behind the action is named too, and ordemTab places it in the tab order.
        if (QWidget *w = m_toolbar1->widgetForAction(a)) {
            w->setObjectName(b.chave);
            w->setAccessibleName(b.chave);
            // Tab focus only: clicking a tool button leaves focus in the box being edited.
            w->setFocusPolicy(Qt::TabFocus);
        }
    }

    m_list1 = new QListWidget(this);
    m_list1->setObjectName(QStringLiteral("List1"));
    m_list1->setAccessibleName(QStringLiteral("Itens"));
    // Single selection, so at most one entry is ever selected for the handlers in ligaEventos.
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list1->setTextElideMode(Qt::ElideRight);
    m_list1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list1->setUniformItemSizes(true);

    m_ssCommand2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_ssCommand2->setObjectName(QStringLiteral("SSCommand2"));
    m_ssComd1 = new QPushButton(QStringLiteral("&OK"), this);
    m_ssComd1->setObjectName(QStringLiteral("SSComd1"));
    // Enter in a text box must not store the list: neither button is the default.
    for (QPushButton *b : {m_ssCommand2, m_ssComd1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Top strip; title and position; kind and unit beside the condition panel; format with the
    // buttons beside the toolbar and the list.
    auto *grade = new QGridLayout(this);
    grade->setContentsMargins(10, 10, 10, 10);
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(8);
    grade->addWidget(ssPanel8, 0, 0, 1, 2);
    auto *linhaTexto = new QHBoxLayout;
    linhaTexto->addWidget(ssPanel6, 1);
    linhaTexto->addWidget(ssPanel7);
    grade->addLayout(linhaTexto, 1, 0, 1, 2);
    auto *esquerda = new QVBoxLayout;
    esquerda->addWidget(ssPanel2);
    esquerda->addWidget(m_panelUnidade);
    grade->addLayout(esquerda, 2, 0);
    grade->addWidget(m_panCond, 2, 1);
    auto *baixoEsquerda = new QVBoxLayout;
    baixoEsquerda->addWidget(m_panFormato);
    baixoEsquerda->addStretch(1);
    baixoEsquerda->addWidget(m_ssCommand2);
    baixoEsquerda->addWidget(m_ssComd1);
    grade->addLayout(baixoEsquerda, 3, 0);
    auto *direita = new QVBoxLayout;
    direita->setSpacing(2);
    direita->addWidget(m_toolbar1);
    direita->addWidget(m_list1);
    grade->addLayout(direita, 3, 1);
    grade->setColumnStretch(1, 1);
    // Eight text rows high plus 8 pixels, whatever the font.
    m_list1->setFixedHeight(m_list1->fontMetrics().height() * 8 + 8);
    // The condition panel is kept at 380 pixels wide, or at its natural width if that is larger.
    const int largura = std::max(m_panCond->sizeHint().width(), 380);
    m_panCond->setMinimumWidth(largura);
    // The dialog takes its layout's size hint as a fixed size, so it follows the font and cannot
    // be resized.
    grade->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmCfgTela::ligaEventos()
{
    // Every change of position, unit or format rebuilds the working line at once.
    connect(m_combo1, &QComboBox::currentTextChanged, this, [this] { MontaLinhaItem(); });
    connect(m_txtUnidade, &QLineEdit::textChanged, this, [this] { MontaLinhaItem(); });
    connect(m_optFormato, &QButtonGroup::idClicked, this, [this] { MontaLinhaItem(); });
    connect(m_optCond, &QButtonGroup::idClicked, this, [this](int i) {
        // The code goes into the slot shown before the line is rebuilt, so the line always carries
        // all five slots as edited; m_condAtual must be 1 to 5 here.
        m_cond[m_condAtual - 1].codigo = qint16(i);
        MontaLinhaItem();
    });
    // textChanged fires on setText too, so code filling these boxes for another slot must move
    // m_condAtual to it first, or the slot left behind is overwritten with the new slot's values.
    connect(m_txtValor, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_cond[m_condAtual - 1].limite = t;
        MontaLinhaItem();
    });
    connect(m_txtCond, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_cond[m_condAtual - 1].texto = t;
        MontaLinhaItem();
    });
    connect(m_tabStrip1, &QTabBar::currentChanged, this, [this] { MostraCondicao(); });
    // idClicked comes from clicks, not from setChecked, so m_formaDesconhecida is cleared only
    // when the user picks a kind.
    connect(m_optForma, &QButtonGroup::idClicked, this, [this](int k) {
        m_formaDesconhecida = false;
        AplicaForma(k);
    });
    // A click shows the entry even when it is already selected (to undo edits of the controls);
    // a selection moved by the keys or by "Deleta" shows it too.
    connect(m_list1, &QListWidget::itemSelectionChanged, this, [this] {
        // The selection also changes when it becomes empty; MostraItem runs only with an entry
        // selected.
        if (!m_list1->selectedItems().isEmpty())
            MostraItem();
    });
    connect(m_list1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A click on an unselected entry fires both signals, so MostraItem runs twice for it.
        if (item && item->isSelected())
            MostraItem();
    });
    connect(m_ssComd1, &QPushButton::clicked, this, &FrmCfgTela::SSComd1_Click);
    // Cancelar rejects at once: nothing is stored.
    connect(m_ssCommand2, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmCfgTela::ordemTab()
{
    // Band by band, top to bottom; in each band the left column before the right one.
    QList<QWidget *> ordem = {m_txtTitulo, m_text1, m_combo1};
    for (QAbstractButton *b : m_optForma->buttons())
        ordem << b;
    ordem << m_txtUnidade << m_tabStrip1;
    for (QAbstractButton *b : m_optCond->buttons())
        ordem << b;
    ordem << m_txtValor << m_txtCond;
    for (QAbstractButton *b : m_optFormato->buttons())
        ordem << b;
    ordem << m_ssCommand2 << m_ssComd1;
    for (QAction *a : m_toolbar1->actions())
        ordem << m_toolbar1->widgetForAction(a);
    ordem << m_list1;
    // Each widget's Tab leads to the next in the list, and Shift+Tab follows the same chain back.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}
