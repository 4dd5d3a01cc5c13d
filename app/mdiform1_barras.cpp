// The main window's bars: the menus, PanelGeral with Toolbar1, the station boxes and Toolbar2,
// and the status bar; Toolbar1's buttons forward to the commands.

#include "app/mdiform1.h"

#include "app/activityindicator.h"
#include "app/ajudaflutuante.h"
#include "app/icones.h"
#include "app/leiturasjanela.h"
#include "app/paineldata.h"
#include "app/painelstatus.h"
#include "guia/ui/ajuda.h"
#include "leituras/bancoleituras.h"
#include "programa/programa.h"
#include "servidor/configservidor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
// Help texts for the identifier and telephone boxes, given to m_ajuda->registra at the end of
// criaPanelGeral.
const QString kInfoIdent = QStringLiteral("Digite o identificador da estação");
const QString kInfoDisca = QStringLiteral("Digite o número do telefone conectado ao MTQ");

// A 3-D panel with its caption at the left and one text box to the right of it.
QFrame *painelComCaixa(QWidget *pai, const QString &nome, const QString &legenda, QLineEdit *caixa, int largura)
{
    // The caller creates the box without a parent, and this function reparents it into the panel.
    // The panel and its layout then own the caption and the box, and the caller keeps only a
    // pointer.
    auto *painel = new QFrame(pai);
    painel->setObjectName(nome);
    painel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *rotulo = new QLabel(legenda, painel);
    // The caption is the panel's own surface: pointer moves over it are the panel's.
    rotulo->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A mnemonic in the caption would move focus to the box instead of the label.
    rotulo->setBuddy(caixa);
    caixa->setParent(painel);
    // Minimum and maximum are the same, so the box is exactly largura pixels wide whatever room
    // the layout offers.
    caixa->setMinimumWidth(largura);
    caixa->setMaximumWidth(largura);
    auto *l = new QHBoxLayout(painel);
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(4);
    l->addWidget(rotulo);
    l->addWidget(caixa);
    return painel;
}

} // namespace

// Builds the bar in this order: Arquivo, Editar, Configuração, Vista, Comunicação, then Janela
// from criaMenuJanela and Ajuda from instalaAjuda. Every action and separator is stored in m_menus
// under its object name, so other code can reach any entry by that name.
void MDIForm1::criaMenus()
{
    QMenuBar *barra = menuBar();
    // The shortcut defaults to an empty sequence, and an empty sequence sets no shortcut. The
    // action is registered in m_menus under the same name it carries as its object name.
    auto acao = [this](QMenu *menu, const QString &nome, const QString &legenda, const QKeySequence &atalho = {}) {
        QAction *a = menu->addAction(legenda);
        a->setObjectName(nome);
        if (!atalho.isEmpty())
            a->setShortcut(atalho);
        m_menus.insert(nome, a);
        return a;
    };
    // Separators are named and registered like commands, so they can also be found by name and
    // shown or hidden.
    auto separador = [this](QMenu *menu, const QString &nome) {
        QAction *a = menu->addSeparator();
        a->setObjectName(nome);
        m_menus.insert(nome, a);
        return a;
    };
    // The menu and its action on the bar share one object name, so a search by name finds the menu
    // itself or the entry that opens it.
    auto novoMenu = [barra](const QString &nome, const QString &legenda) {
        QMenu *m = barra->addMenu(legenda);
        m->setObjectName(nome);
        m->menuAction()->setObjectName(nome);
        return m;
    };

    QMenu *arquivo = novoMenu(QStringLiteral("MnuArquivo"), QStringLiteral("&Arquivo"));
    connect(acao(arquivo, QStringLiteral("MnuCarregar"), QStringLiteral("&Abrir"), QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, &MDIForm1::Abrir);
    connect(acao(arquivo, QStringLiteral("MnuGravar"), QStringLiteral("&Salvar"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &MDIForm1::Salvar);
    connect(acao(arquivo, QStringLiteral("MnuSalvarComo"), QStringLiteral("S&alvar Como")), &QAction::triggered, this,
            &MDIForm1::SalvarComo);
    separador(arquivo, QStringLiteral("MnuSepara1"))->setVisible(false);
    acao(arquivo, QStringLiteral("MnuImprimir"), QStringLiteral("&Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P))
        ->setVisible(false);
    separador(arquivo, QStringLiteral("MnuSepara4"));
    // The export and the two views further down go to m_leituras through lambdas, not to slots of
    // this window, so m_leituras must exist before these actions can fire.
    connect(acao(arquivo, QStringLiteral("MnuExportarLeituras"), QStringLiteral("Exportar Leituras...")),
            &QAction::triggered, this, [this] { m_leituras->exportaLeituras(); });
    separador(arquivo, QStringLiteral("MnuSeparaLeituras"));
    // The object name keeps the accented "í", and a lookup in m_menus must use the same spelling.
    connect(acao(arquivo, QStringLiteral("MnuSaída"), QStringLiteral("&Saída")), &QAction::triggered, this,
            &MDIForm1::Saida);

    QMenu *editar = novoMenu(QStringLiteral("MnuEditar"), QStringLiteral("Editar"));
    acao(editar, QStringLiteral("MnuCopiar"), QStringLiteral("Copiar"));
    acao(editar, QStringLiteral("MnuColar"), QStringLiteral("Colar"));
    // Hiding the menu's own action takes the whole Editar menu off the bar, while its two actions
    // stay in m_menus.
    editar->menuAction()->setVisible(false);

    QMenu *config = novoMenu(QStringLiteral("MnuConfig"), QStringLiteral("&Configuração"));
    connect(acao(config, QStringLiteral("MnuCfgCOM"), QStringLiteral("&Configura Serial"),
                 QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &MDIForm1::ConfiguraSerial);
    separador(config, QStringLiteral("MnuSepara3"));
    // As a checkable action, each press flips its check mark before triggered is emitted with the
    // new state.
    QAction *bloco = acao(config, QStringLiteral("MnuVisuBloco"), QStringLiteral("Visualizar Posição no Bloco"),
                          QKeySequence(Qt::Key_F6));
    bloco->setCheckable(true);
    connect(bloco, &QAction::triggered, this, &MDIForm1::VisualizaBloco);
    separador(config, QStringLiteral("MnuSeparaBanco"));
    connect(acao(config, QStringLiteral("MnuBancoLeituras"), QStringLiteral("Banco de Leituras...")),
            &QAction::triggered, this, &MDIForm1::ServidorDeLeituras);

    QMenu *vista = novoMenu(QStringLiteral("MnuVista"), QStringLiteral("&Vista"));
    connect(acao(vista, QStringLiteral("MnuTerminal"), QStringLiteral("&Terminal"), QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, &MDIForm1::AbreTerminal);
    connect(acao(vista, QStringLiteral("MnuTelaPers"), QStringLiteral("Tela &personalizada"), QKeySequence(Qt::Key_F4)),
            &QAction::triggered, this, &MDIForm1::AbreTelaPersonalizada);
    connect(acao(vista, QStringLiteral("MnuGraficos"), QStringLiteral("&Gráficos"), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, [this] { m_leituras->abreGraficos(); });
    connect(acao(vista, QStringLiteral("MnuRegistroTrocas"), QStringLiteral("&Registro de Trocas"),
                 QKeySequence(Qt::CTRL | Qt::Key_J)),
            &QAction::triggered, this, [this] { m_leituras->abreRegistroTrocas(); });
    connect(acao(vista, QStringLiteral("MnuRonda"), QStringLiteral("&Ronda de Coleta"), QKeySequence(Qt::Key_F7)),
            &QAction::triggered, this, &MDIForm1::AbreRonda);
    separador(vista, QStringLiteral("MnuSepara2"));
    connect(acao(vista, QStringLiteral("MnuDiscar"), QStringLiteral("&Discar")), &QAction::triggered, this,
            &MDIForm1::Discar);
    connect(acao(vista, QStringLiteral("MnuDesligaModem"), QStringLiteral("Desligar &Modem")), &QAction::triggered,
            this, &MDIForm1::DesligarModem);

    QMenu *comunicacao = novoMenu(QStringLiteral("MnuComunicação"), QStringLiteral("&Comunicação"));
    acao(comunicacao, QStringLiteral("MnuConfigPerson"), QStringLiteral("&Configura tela personalizada"));
    acao(comunicacao, QStringLiteral("MnuLePar"), QStringLiteral("Lê &parâmetro"));
    acao(comunicacao, QStringLiteral("MnuLeitura"), QStringLiteral("&Leitura"));
    separador(comunicacao, QStringLiteral("Mnu1"));
    acao(comunicacao, QStringLiteral("MnuGeral"), QStringLiteral("Leitura &geral"));
    separador(comunicacao, QStringLiteral("Mnu2"));
    acao(comunicacao, QStringLiteral("MnuEnviaPar"), QStringLiteral("&Envia novo parâmetro"));
    acao(comunicacao, QStringLiteral("MnuEditaPar"), QStringLiteral("E&dita parâmetro"));
    comunicacao->menuAction()->setVisible(false);

    // Modem commands start disabled; AplicaModo enables them in modem mode.
    m_menus.value(QStringLiteral("MnuDiscar"))->setEnabled(false);
    // These lookups only find their actions because acao stored them above; a name spelled
    // differently would return a null pointer here.
    m_menus.value(QStringLiteral("MnuDesligaModem"))->setEnabled(false);

    // Called after the five menus above, so Janela lands after Comunicação and before the Ajuda
    // menu added next.
    criaMenuJanela();

    // "Ajuda" last on the bar: the guide (F1) and "Sobre o QLM" with what this run is using.
    instalaAjuda(*this, [this] {
        // The server settings are read from the preferences path inside the callback, so they
        // reflect that file whenever the callback runs.
        const ConfigServidor s = leConfigServidor(m_programa.preferencias().caminho());
        // There are three cases. An inactive server gives an empty text, and a named service gives
        // "serviço " plus its name. Otherwise the first arg fills %1 and %2 and the second fills
        // %3: banco "leituras", host "srv" and porta 5432 give "leituras em srv:5432".
        const QString servidor = !s.ativo ? QString()
                                 : !s.servico.isEmpty()
                                     ? QStringLiteral("serviço ") + s.servico
                                     : QStringLiteral("%1 em %2:%3").arg(s.banco, s.host).arg(s.porta);
        BancoLeituras &banco = m_programa.banco();
        // The database path is passed only while the database is open; otherwise it is empty.
        return SobrePrograma{QApplication::applicationVersion(), QString::fromLatin1(qVersion()), m_programa.pasta(),
                             banco.aberto() ? banco.caminho() : QString(), servidor};
    });
}

// Lays out one row, left to right: Toolbar1, the station list, the Ident panel, the hidden Fone
// panel, Toolbar2, the hidden AT command box, a stretch, and the activity indicator at the far
// right. It then wires the boxes to GuardaEstacao and registers help.
void MDIForm1::criaPanelGeral()
{
    m_panelGeral = new QFrame(this);
    m_panelGeral->setObjectName(QStringLiteral("PanelGeral"));
    m_panelGeral->setFrameStyle(QFrame::Panel | QFrame::Raised);

    // The key serves as the action's text, tooltip and object name. The tool button made for the
    // action gets the same name and accessible name, and widgetForAction can return null, hence
    // the check.
    auto botao = [](QToolBar *barra, Icone icone, const QString &chave) {
        QAction *a = barra->addAction(iconeComando(icone), chave);
        a->setObjectName(chave);
        a->setToolTip(chave);
        if (QWidget *w = barra->widgetForAction(a)) {
            w->setAccessibleName(chave);
            w->setObjectName(chave);
        }
        return a;
    };

    m_toolbar1 = new QToolBar(m_panelGeral);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setIconSize(QSize(24, 24));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction *configuracoes = botao(m_toolbar1, Icone::Configuracoes, QStringLiteral("Configurações"));
    QAction *abrir = botao(m_toolbar1, Icone::Abrir, QStringLiteral("Abrir"));
    QAction *imprimir = botao(m_toolbar1, Icone::Imprimir, QStringLiteral("Imprimir"));
    imprimir->setVisible(false);
    QAction *gravar = botao(m_toolbar1, Icone::Gravar, QStringLiteral("Gravar"));
    QAction *separador = m_toolbar1->addSeparator();
    QAction *relatorio = botao(m_toolbar1, Icone::Relatorio, QStringLiteral("Relatório"));
    // The separator is kept in the list so that each index matches a place on the bar: index 4 is
    // the separator and 5 is Relatório.
    m_botoes1 = {configuracoes, abrir, imprimir, gravar, separador, relatorio}; // by place on the bar
    // The hidden "Imprimir" and the separator start nothing.
    connect(configuracoes, &QAction::triggered, this, &MDIForm1::ConfiguraSerial);
    connect(abrir, &QAction::triggered, this, &MDIForm1::Abrir);
    connect(gravar, &QAction::triggered, this, &MDIForm1::Salvar);
    connect(relatorio, &QAction::triggered, this, &MDIForm1::Relatorio);

    m_cmbEstacao = new QComboBox(m_panelGeral);
    m_cmbEstacao->setObjectName(QStringLiteral("CmbEstacao"));
    m_cmbEstacao->setAccessibleName(QStringLiteral("Estação"));
    // The list is editable with NoInsert, so typed text never becomes an item. indiceEstacao maps
    // the text back to an index only on an exact, case-sensitive match, and otherwise returns -1.
    m_cmbEstacao->setEditable(true);
    m_cmbEstacao->setInsertPolicy(QComboBox::NoInsert);
    // Letters B through Z make 25 items, from "Estação B" at index 0 to "Estação Z" at index 24.
    // Showing 25 rows lets the whole list open without scrolling.
    for (char16_t letra = u'B'; letra <= u'Z'; ++letra)
        m_cmbEstacao->addItem(QStringLiteral("Estação ") + QChar(letra));
    m_cmbEstacao->setMaxVisibleItems(25);
    m_cmbEstacao->setCurrentIndex(0);
    m_cmbEstacao->setMinimumContentsLength(10);
    // Events for the list reach this window's eventFilter first.
    m_cmbEstacao->installEventFilter(this);

    // Created without a parent; painelComCaixa reparents it into PanelIdent.
    m_txtIdent = new QLineEdit(QStringLiteral("0001"));
    m_txtIdent->setObjectName(QStringLiteral("TxtIdent"));
    m_txtIdent->setAccessibleName(QStringLiteral("Identificador"));
    // Widths come from the width of the digit "0" in the box's font. With an 8-pixel digit, the
    // Ident box is 8*6+16 = 64 pixels and the Fone box is 8*16+16 = 144 pixels.
    const int digito = m_txtIdent->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_panelIdent = painelComCaixa(m_panelGeral, QStringLiteral("PanelIdent"), QStringLiteral(" Ident."), m_txtIdent,
                                  digito * 6 + 16);

    m_txtDisca = new QLineEdit;
    m_txtDisca->setObjectName(QStringLiteral("TxtDisca"));
    m_txtDisca->setAccessibleName(QStringLiteral("Telefone"));
    m_txtDisca->setPlaceholderText(QStringLiteral("telefone"));
    m_panelDisca = painelComCaixa(m_panelGeral, QStringLiteral("PanelDisca"), QStringLiteral(" Fone"), m_txtDisca,
                                  digito * 16 + 16);
    // The Fone panel starts hidden, so only its widget holds a place in the layout.
    m_panelDisca->hide();

    m_toolbar2 = new QToolBar(m_panelGeral);
    m_toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    m_toolbar2->setIconSize(QSize(24, 24));
    m_toolbar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction *disca = botao(m_toolbar2, Icone::Disca, QStringLiteral("Disca"));
    QAction *desliga = botao(m_toolbar2, Icone::DesligaFone, QStringLiteral("Desliga Fone"));
    m_toolbar2->addSeparator();
    QAction *terminal = botao(m_toolbar2, Icone::Terminal, QStringLiteral("Terminal"));
    QAction *tela = botao(m_toolbar2, Icone::TelaPersonalizada, QStringLiteral("Tela Personalizada"));
    disca->setEnabled(false);
    desliga->setEnabled(false);
    terminal->setVisible(false);
    tela->setVisible(false);
    // Disca and Desliga Fone start disabled, while Terminal and Tela Personalizada start hidden.
    m_botoes2 = {disca, desliga, terminal, tela}; // in BotaoBarra2's order
    connect(disca, &QAction::triggered, this, &MDIForm1::Discar);
    connect(desliga, &QAction::triggered, this, &MDIForm1::DesligarModem);
    connect(terminal, &QAction::triggered, this, &MDIForm1::AbreTerminal);
    connect(tela, &QAction::triggered, this, &MDIForm1::AbreTelaPersonalizada);

    // The AT prefix box is hidden but still holds "ATDP", and GuardaEstacao stores its text as the
    // record's cmdAT.
    m_txtCmdAT = new QLineEdit(QStringLiteral("ATDP"), m_panelGeral);
    m_txtCmdAT->setObjectName(QStringLiteral("TxtCmdAT"));
    m_txtCmdAT->hide();

    // The indicator starts hidden, and its events also pass through this window's eventFilter.
    m_ani = new ActivityIndicator(m_panelGeral);
    m_ani->setToolTip(QStringLiteral("Atividade na linha serial"));
    m_ani->hide();
    m_ani->installEventFilter(this);

    auto *l = new QHBoxLayout(m_panelGeral);
    l->setContentsMargins(2, 2, 6, 2);
    l->setSpacing(6);
    // The boxes keep their own height, centred on the toolbars' row, instead of stretching to
    // the bar's full height.
    l->addWidget(m_toolbar1);
    // The alignment keeps each box at its own height instead of filling the row; the toolbars are
    // added without it and take the row's height.
    l->addWidget(m_cmbEstacao, 0, Qt::AlignVCenter);
    l->addWidget(m_panelIdent, 0, Qt::AlignVCenter);
    l->addWidget(m_panelDisca, 0, Qt::AlignVCenter);
    l->addWidget(m_toolbar2);
    l->addWidget(m_txtCmdAT);
    // The stretch takes all spare width, which pushes the activity indicator against the right
    // edge.
    l->addStretch(1);
    l->addWidget(m_ani);

    // Every change of a box, by the user or by the program, keeps the record in step.
    connect(m_cmbEstacao, &QComboBox::currentIndexChanged, this, &MDIForm1::GuardaEstacao);
    // These are connected only after the boxes have their first values, so building them stores
    // nothing. GuardaEstacao also returns early until a station file is set.
    connect(m_txtIdent, &QLineEdit::textChanged, this, &MDIForm1::GuardaEstacao);
    connect(m_txtDisca, &QLineEdit::textChanged, this, &MDIForm1::GuardaEstacao);
    connect(m_txtCmdAT, &QLineEdit::textChanged, this, &MDIForm1::GuardaEstacao);

    m_ajuda->registra(m_txtIdent, kInfoIdent);
    m_ajuda->registra(m_txtDisca, kInfoDisca);
    // An initializer list is named here because a braced list of different widget types could not
    // be deduced for the loop.
    for (QWidget *w : std::initializer_list<QWidget *>{m_panelGeral, m_panelIdent, m_panelDisca})
        m_ajuda->registra(w, QString());
    // Each toolbar is registered, along with the widget for every action it holds, hidden actions
    // included.
    for (QToolBar *barra : {m_toolbar1, m_toolbar2}) {
        m_ajuda->registra(barra, QString());
        for (QAction *a : barra->actions())
            m_ajuda->registra(barra->widgetForAction(a), QString());
    }
}

// Adds the date panel, then Modem, Local, Última Leitura, InfoModem and Info in that order. Every
// panel is stored in m_paineis under its key, and the later lookups here rely on those keys.
void MDIForm1::criaStatusBar()
{
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("StatusBar1"));
    // The date panel gets the session's clock and is parented by the status bar when added.
    m_painelData = new PainelData(sessao().relogio());
    m_painelData->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_painelData->setContentsMargins(4, 0, 4, 0);
    m_paineis.insert(QStringLiteral("Data"), m_painelData);
    barra->addWidget(m_painelData);
    const QStringList chaves{QStringLiteral("Modem"), QStringLiteral("Local"), QStringLiteral("Última Leitura"),
                             QStringLiteral("InfoModem"), QStringLiteral("Info")};
    for (const QString &chave : chaves) {
        // Only Modem and Local start with a text, which is their own key; the other panels start
        // empty.
        const bool textoFixo = chave == QLatin1String("Modem") || chave == QLatin1String("Local");
        QLabel *p = painelStatus(chave, textoFixo ? chave : QString());
        m_paineis.insert(chave, p);
        if (chave == QLatin1String("Info")) {
            // Takes the remaining width; a long text must not widen the window.
            p->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            barra->addWidget(p, 1);
        } else {
            barra->addWidget(p);
        }
    }
    // The minimum width is measured on a sample of the longest reading date and time in the
    // window's font, so the panel does not grow as readings arrive.
    m_paineis.value(QStringLiteral("Última Leitura"))
        ->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("UL: 00/00/0000 00:00:00")));
    // Wide enough for the usual dial results, so that the panel keeps its width from "Discando"
    // to "CONNECT 9600"; a fixed minimum also keeps a long garbled answer from setting the
    // window's own minimum width.
    m_paineis.value(QStringLiteral("InfoModem"))
        ->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("NO DIALTONE 00")) + 8);
    // Both modem panels start hidden, so the bar at first shows Data, Local, Última Leitura and
    // Info.
    m_paineis.value(QStringLiteral("Modem"))->hide();
    m_paineis.value(QStringLiteral("InfoModem"))->hide();
}
