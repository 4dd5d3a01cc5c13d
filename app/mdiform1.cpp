#include "app/mdiform1.h"

#include "app/activityindicator.h"
#include "app/ajudaflutuante.h"
#include "app/contextopaginajanela.h"
#include "app/icones.h"
#include "app/paineldata.h"
#include "app/registroestacao.h"
#include "app/relatorio.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/exchange.h"
#include "protocol/ui/consolebar.h"
#include "protocol/ui/frmterminal.h"
#include "serial/cfgserial.h"
#include "serial/portconfig.h"
#include "serial/ui/frmconfig.h"
#include "store/fields.h"
#include "store/numtext.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kAvisoRecusa = QStringLiteral("Comunicação em andamento: comando recusado");
const QString kInfoIdent = QStringLiteral("Digite o identificador da estação");
const QString kInfoDisca = QStringLiteral("Digite o número do telefone conectado ao MTQ");

QString secao1()
{
    return chaveSecao(1);
}

// A 3-D panel with its caption at the left and one text box to the right of it.
QFrame *painelComCaixa(QWidget *pai, const QString &nome, const QString &legenda, QLineEdit *caixa, int largura)
{
    auto *painel = new QFrame(pai);
    painel->setObjectName(nome);
    painel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *rotulo = new QLabel(legenda, painel);
    // The caption is the panel's own surface: pointer moves over it are the panel's.
    rotulo->setAttribute(Qt::WA_TransparentForMouseEvents);
    rotulo->setBuddy(caixa);
    caixa->setParent(painel);
    caixa->setMinimumWidth(largura);
    caixa->setMaximumWidth(largura);
    auto *l = new QHBoxLayout(painel);
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(4);
    l->addWidget(rotulo);
    l->addWidget(caixa);
    return painel;
}

QLabel *painelStatus(const QString &chave, const QString &texto)
{
    auto *p = new QLabel(texto);
    p->setObjectName(chave);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setContentsMargins(4, 0, 4, 0);
    return p;
}
} // namespace

MDIForm1::MDIForm1(const QString &pastaPrograma, SerialLine &line, QWidget *parent)
    : QMainWindow(parent), m_pasta(QDir(pastaPrograma).absolutePath()), m_store(m_state.NumErro), m_link(line, m_state),
      m_modem(m_link), m_erros(this)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Quelmar Controles Eletrônicos Ltda"));
    setWindowIcon(iconeComando(Icone::Programa));

    m_ajuda = new AjudaFlutuante([this](const QString &t) { MostraInfo(t); }, this);

    criaMenus();
    criaPanelGeral();

    m_console = new ConsoleBar(this);
    m_console->hide();
    connect(m_console, &ConsoleBar::transmite, this, &MDIForm1::transmite);
    connect(m_console, &ConsoleBar::limpaTexto, this, [this] {
        if (m_terminal)
            m_terminal->limpaTexto();
    });

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->installEventFilter(this);

    auto *centro = new QWidget(this);
    auto *coluna = new QVBoxLayout(centro);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(m_panelGeral);
    coluna->addWidget(m_console);
    coluna->addWidget(m_mdi, 1);
    setCentralWidget(centro);

    criaStatusBar();

    m_ajuda->registra(m_mdi->viewport(), QString());
    m_ajuda->registra(m_mdi, QString());
    m_ajuda->registra(m_console, QString());

    ligaLinha();
    resize(900, 600);
}

MDIForm1::~MDIForm1() = default;

// ---------------------------------------------------------------------------------------------
// Frame

void MDIForm1::criaMenus()
{
    QMenuBar *barra = menuBar();
    auto acao = [this](QMenu *menu, const QString &nome, const QString &legenda, const QKeySequence &atalho = {}) {
        QAction *a = menu->addAction(legenda);
        a->setObjectName(nome);
        if (!atalho.isEmpty())
            a->setShortcut(atalho);
        m_menus.insert(nome, a);
        return a;
    };
    auto separador = [this](QMenu *menu, const QString &nome) {
        QAction *a = menu->addSeparator();
        a->setObjectName(nome);
        m_menus.insert(nome, a);
        return a;
    };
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
    connect(acao(arquivo, QStringLiteral("MnuSaída"), QStringLiteral("&Saída")), &QAction::triggered, this,
            &MDIForm1::Saida);

    QMenu *editar = novoMenu(QStringLiteral("MnuEditar"), QStringLiteral("Editar"));
    acao(editar, QStringLiteral("MnuCopiar"), QStringLiteral("Copiar"));
    acao(editar, QStringLiteral("MnuColar"), QStringLiteral("Colar"));
    editar->menuAction()->setVisible(false);

    QMenu *config = novoMenu(QStringLiteral("MnuConfig"), QStringLiteral("&Configuração"));
    connect(acao(config, QStringLiteral("MnuCfgCOM"), QStringLiteral("&Configura Serial"),
                 QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &MDIForm1::ConfiguraSerial);
    separador(config, QStringLiteral("MnuSepara3"));
    QAction *bloco = acao(config, QStringLiteral("MnuVisuBloco"), QStringLiteral("Visualizar Posição no Bloco"),
                          QKeySequence(Qt::Key_F6));
    bloco->setCheckable(true);
    connect(bloco, &QAction::triggered, this, &MDIForm1::VisualizaBloco);

    QMenu *vista = novoMenu(QStringLiteral("MnuVista"), QStringLiteral("&Vista"));
    connect(acao(vista, QStringLiteral("MnuTerminal"), QStringLiteral("&Terminal"), QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, &MDIForm1::AbreTerminal);
    connect(acao(vista, QStringLiteral("MnuTelaPers"), QStringLiteral("Tela &personalizada"), QKeySequence(Qt::Key_F4)),
            &QAction::triggered, this, &MDIForm1::AbreTelaPersonalizada);
    acao(vista, QStringLiteral("MnuGraficos"), QStringLiteral("&Gráficos"), QKeySequence(Qt::Key_F5))
        ->setVisible(false);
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
    m_menus.value(QStringLiteral("MnuDesligaModem"))->setEnabled(false);
}

void MDIForm1::criaPanelGeral()
{
    m_panelGeral = new QFrame(this);
    m_panelGeral->setObjectName(QStringLiteral("PanelGeral"));
    m_panelGeral->setFrameStyle(QFrame::Panel | QFrame::Raised);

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
    m_botoes1[0] = botao(m_toolbar1, Icone::Configuracoes, QStringLiteral("Configurações"));
    m_botoes1[1] = botao(m_toolbar1, Icone::Abrir, QStringLiteral("Abrir"));
    m_botoes1[2] = botao(m_toolbar1, Icone::Imprimir, QStringLiteral("Imprimir"));
    m_botoes1[2]->setVisible(false);
    m_botoes1[3] = botao(m_toolbar1, Icone::Gravar, QStringLiteral("Gravar"));
    m_botoes1[4] = m_toolbar1->addSeparator();
    m_botoes1[5] = botao(m_toolbar1, Icone::Relatorio, QStringLiteral("Relatório"));
    for (int i = 0; i < 6; ++i)
        connect(m_botoes1[i], &QAction::triggered, this, [this, i] { toolbar1Click(i + 1); });

    m_cmbEstacao = new QComboBox(m_panelGeral);
    m_cmbEstacao->setObjectName(QStringLiteral("CmbEstacao"));
    m_cmbEstacao->setAccessibleName(QStringLiteral("Estação"));
    m_cmbEstacao->setEditable(true);
    m_cmbEstacao->setInsertPolicy(QComboBox::NoInsert);
    for (char16_t letra = u'B'; letra <= u'Z'; ++letra)
        m_cmbEstacao->addItem(QStringLiteral("Estação ") + QChar(letra));
    m_cmbEstacao->setMaxVisibleItems(25);
    m_cmbEstacao->setCurrentIndex(0);
    m_cmbEstacao->setMinimumContentsLength(10);
    m_cmbEstacao->installEventFilter(this);

    m_txtIdent = new QLineEdit(QStringLiteral("0001"));
    m_txtIdent->setObjectName(QStringLiteral("TxtIdent"));
    m_txtIdent->setAccessibleName(QStringLiteral("Identificador"));
    const int digito = m_txtIdent->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_panelIdent = painelComCaixa(m_panelGeral, QStringLiteral("PanelIdent"), QStringLiteral(" Ident."), m_txtIdent,
                                  digito * 6 + 16);

    m_txtDisca = new QLineEdit;
    m_txtDisca->setObjectName(QStringLiteral("TxtDisca"));
    m_txtDisca->setAccessibleName(QStringLiteral("Telefone"));
    m_txtDisca->setPlaceholderText(QStringLiteral("telefone"));
    m_panelDisca = painelComCaixa(m_panelGeral, QStringLiteral("PanelDisca"), QStringLiteral(" Fone"), m_txtDisca,
                                  digito * 16 + 16);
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
    for (QAction *a : {disca, desliga, terminal, tela})
        m_botoes2.insert(a->text(), a);
    connect(disca, &QAction::triggered, this, &MDIForm1::Discar);
    connect(desliga, &QAction::triggered, this, &MDIForm1::DesligarModem);
    connect(terminal, &QAction::triggered, this, &MDIForm1::AbreTerminal);
    connect(tela, &QAction::triggered, this, &MDIForm1::AbreTelaPersonalizada);

    m_txtCmdAT = new QLineEdit(QStringLiteral("ATDP"), m_panelGeral);
    m_txtCmdAT->setObjectName(QStringLiteral("TxtCmdAT"));
    m_txtCmdAT->hide();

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
    l->addWidget(m_cmbEstacao, 0, Qt::AlignVCenter);
    l->addWidget(m_panelIdent, 0, Qt::AlignVCenter);
    l->addWidget(m_panelDisca, 0, Qt::AlignVCenter);
    l->addWidget(m_toolbar2);
    l->addWidget(m_txtCmdAT);
    l->addStretch(1);
    l->addWidget(m_ani);

    // Every change of a box, by the user or by the program, keeps the record in step.
    connect(m_cmbEstacao, &QComboBox::currentIndexChanged, this, &MDIForm1::GuardaEstacao);
    connect(m_txtIdent, &QLineEdit::textChanged, this, &MDIForm1::GuardaEstacao);
    connect(m_txtDisca, &QLineEdit::textChanged, this, &MDIForm1::GuardaEstacao);
    connect(m_txtCmdAT, &QLineEdit::textChanged, this, &MDIForm1::GuardaEstacao);

    m_ajuda->registra(m_txtIdent, kInfoIdent);
    m_ajuda->registra(m_txtDisca, kInfoDisca);
    for (QWidget *w : std::initializer_list<QWidget *>{m_panelGeral, m_panelIdent, m_panelDisca})
        m_ajuda->registra(w, QString());
    for (QToolBar *barra : {m_toolbar1, m_toolbar2}) {
        m_ajuda->registra(barra, QString());
        for (QAction *a : barra->actions())
            m_ajuda->registra(barra->widgetForAction(a), QString());
    }
}

void MDIForm1::criaStatusBar()
{
    QStatusBar *barra = statusBar();
    barra->setObjectName(QStringLiteral("StatusBar1"));
    m_painelData = new PainelData;
    m_painelData->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_painelData->setContentsMargins(4, 0, 4, 0);
    m_paineis.insert(QStringLiteral("Data"), m_painelData);
    barra->addWidget(m_painelData);
    const QStringList chaves{QStringLiteral("Modem"), QStringLiteral("Local"), QStringLiteral("Última Leitura"),
                             QStringLiteral("InfoModem"), QStringLiteral("Info")};
    for (const QString &chave : chaves) {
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
    m_paineis.value(QStringLiteral("Última Leitura"))
        ->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("UL: 00/00/0000 00:00:00")));
    // Wide enough for the usual dial results, so that the panel keeps its width from "Discando"
    // to "CONNECT 9600"; a fixed minimum also keeps a long garbled answer from setting the
    // window's own minimum width.
    m_paineis.value(QStringLiteral("InfoModem"))
        ->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("NO DIALTONE 00")) + 8);
    m_paineis.value(QStringLiteral("Modem"))->hide();
    m_paineis.value(QStringLiteral("InfoModem"))->hide();
}

QLabel *MDIForm1::painel(const QString &chave) const
{
    return m_paineis.value(chave);
}

QAction *MDIForm1::botaoToolbar1(int posicao) const
{
    return posicao >= 1 && posicao <= 6 ? m_botoes1[posicao - 1] : nullptr;
}

QAction *MDIForm1::botaoToolbar2(const QString &chave) const
{
    return m_botoes2.value(chave);
}

QAction *MDIForm1::menu(const QString &nome) const
{
    return m_menus.value(nome);
}

void MDIForm1::toolbar1Click(int posicao)
{
    switch (posicao) {
    case 1:
        ConfiguraSerial();
        break;
    case 2:
        Abrir();
        break;
    case 4:
        Salvar();
        break;
    case 6:
        Relatorio();
        break;
    default:
        break; // the hidden "Imprimir" and the separator start nothing
    }
}

void MDIForm1::Relatorio()
{
    ::Relatorio(PedidoRelatorio{m_state, m_link, m_modem, letraEstacao(), identificador(), prefixoDiscagem(), fone(),
                                m_mdi, janelaPagina(), this, [this](const QString &texto) { avisa(texto); },
                                [this] { Discar(); }});
}

// ---------------------------------------------------------------------------------------------
// Serial link

void MDIForm1::ligaLinha()
{
    connect(&m_link, &SerialLink::textoTerminal, this, [this](const QByteArray &bytes) {
        if (m_terminal && m_state.TerminalAberto)
            m_terminal->insereRecebido(bytes);
    });
    // Outside the terminal view the wait box follows the link itself (Form2::acompanha).
    connect(&m_link, &SerialLink::atividade, this, [this] {
        if (m_state.TerminalAberto)
            m_ani->pulso();
    });
    connect(&m_link, &SerialLink::linhaPerdida, this, [this](qint16 n) {
        QString texto = caixaErro(n).texto;
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ');
        avisa(QStringLiteral("Porta serial perdida: ") + texto);
    });
    connect(&m_modem, &Modem::infoModem, this, &MDIForm1::mostraInfoModem);
}

void MDIForm1::mostraInfoModem(const QString &texto, bool visivel)
{
    QLabel *p = m_paineis.value(QStringLiteral("InfoModem"));
    p->setText(texto);
    p->setVisible(visivel);
}

void MDIForm1::avisa(const QString &texto)
{
    MostraInfo(texto);
}

void MDIForm1::avisaRecusa()
{
    avisa(kAvisoRecusa);
}

void MDIForm1::configuraPorta()
{
    if (ConfiguraPorta(m_link, m_state.CfgSerial, m_erros) == Resultado::Recusado)
        avisaRecusa();
}

void MDIForm1::transmite(const QString &comando)
{
    const RespostaEstacao r = ComunicaEstacao(m_link, 0, letraEstacao(), identificador(), comando);
    if (r.recusada) {
        avisaRecusa();
        return;
    }
    m_link.Espera(500);
}

void MDIForm1::Discar()
{
    m_modem.Disca(prefixoDiscagem(), fone());
    if (m_modem.ultimaRecusada())
        avisaRecusa();
}

void MDIForm1::DesligarModem()
{
    m_modem.Desliga();
    if (m_modem.ultimaRecusada())
        avisaRecusa();
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

QString MDIForm1::caminho(const QString &arquivo) const
{
    return QDir(m_pasta).absoluteFilePath(arquivo);
}

void MDIForm1::carrega()
{
    QDir::setCurrent(m_pasta);
    m_store.CarregaLista(caminho(QStringLiteral("QLM.INI")), 2);
    Q_EMIT configuracaoCarregada();
    m_state.ArquivoAtual = m_store.LeItem(2, secao1(), kFimSecao, 1);
    // A settings file without a station line, or with an empty one, names no station file.
    const bool semNome = ehSentinela(m_state.ArquivoAtual) || m_state.ArquivoAtual.isEmpty();
    m_state.NumErro = 0;
    if (!semNome)
        m_store.CarregaLista(caminho(m_state.ArquivoAtual), 1);

    if (!semNome && m_state.NumErro != Erro::ArquivoNaoEncontrado) {
        AplicaEstacao();
        configuraPorta();
        return;
    }

    // First run: the defaults, a new station file, and the serial settings chosen by the user.
    m_store.esvazia(1);
    m_state.ArquivoAtual = QStringLiteral("QL_DAT.INI");
    m_store.CarregaLista(caminho(m_state.ArquivoAtual), 1);
    m_state.ArquivoAtual = QStringLiteral("QL_STD.DAT");
    AplicaEstacao();
    ConfiguraSerial();
    m_store.SalvaLista(caminho(QStringLiteral("QLM.INI")), 2);
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    GuardaEstacao();
    if (!m_state.ArquivoAtual.isEmpty())
        m_store.SalvaLista(caminho(m_state.ArquivoAtual), 1);
    event->accept();
}

void MDIForm1::Saida()
{
    close();
}

// ---------------------------------------------------------------------------------------------
// Station record and files

QString MDIForm1::letraEstacao() const
{
    return letraDaEstacao(m_cmbEstacao->currentText());
}

QString MDIForm1::identificador() const
{
    return m_txtIdent->text();
}

QString MDIForm1::fone() const
{
    return m_txtDisca->text();
}

QString MDIForm1::prefixoDiscagem() const
{
    return m_txtCmdAT->text();
}

int MDIForm1::indiceEstacao() const
{
    const int atual = m_cmbEstacao->currentIndex();
    const QString texto = m_cmbEstacao->currentText();
    if (atual >= 0 && m_cmbEstacao->itemText(atual) == texto)
        return atual;
    return m_cmbEstacao->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void MDIForm1::setIndiceEstacao(int indice)
{
    // An index the list cannot select shows no station, and is stored back as "-1".
    {
        const QSignalBlocker bloqueio(m_cmbEstacao);
        if (indice >= 0 && indice < m_cmbEstacao->count()) {
            m_cmbEstacao->setCurrentIndex(indice);
            m_cmbEstacao->setEditText(m_cmbEstacao->itemText(indice));
        } else {
            m_cmbEstacao->setCurrentIndex(-1);
            m_cmbEstacao->setEditText(QString());
        }
    }
    GuardaEstacao();
}

void MDIForm1::GuardaEstacao()
{
    if (m_state.ArquivoAtual.isEmpty())
        return; // before the load: the station table is not filled yet
    RegistroEstacao r;
    r.indice = indiceEstacao();
    r.ident = m_txtIdent->text();
    r.fone = m_txtDisca->text();
    r.tela = m_state.TelaInicial;
    r.cmdAT = m_txtCmdAT->text();
    // A table without the serial settings line would take the record at offset 1, in the
    // settings' place: put the settings there first.
    if (ehSentinela(m_store.LeItem(1, secao1(), kFimSecao, 1)))
        m_store.GravaItem(1, secao1(), kFimSecao, m_state.CfgSerial, 1);
    m_store.GravaItem(1, secao1(), kFimSecao, montaRegistro(r), 2);
}

void MDIForm1::AplicaEstacao()
{
    // Read once, before any box changes: each box's change stores the record again.
    const QString linha = m_store.LeItem(1, secao1(), kFimSecao, 2);
    const QString cfg = m_store.LeItem(1, secao1(), kFimSecao, 1);
    m_state.CfgSerial = ehSentinela(cfg) ? kCfgSerialPadrao : cfg;
    RegistroEstacao r;
    if (ehSentinela(linha)) {
        r = registroPadrao();
        r.cmdAT = CfgSerial::prefixoDiscagem(m_state.CfgSerial);
    } else {
        r = leRegistro(linha);
    }

    setIndiceEstacao(r.indice);
    m_txtIdent->setText(r.ident);
    m_txtDisca->setText(r.fone);
    m_state.TelaInicial = r.tela;
    m_txtCmdAT->setText(r.cmdAT);
    m_store.GravaItem(2, secao1(), kFimSecao, m_state.ArquivoAtual, 1);

    const QString titulo = NomeBase(m_state.ArquivoAtual);
    if (m_state.TelaInicial == 1) {
        criaPagina()->setWindowTitle(titulo);
        AbreTelaPersonalizada();
    } else if (m_state.TelaInicial == 0) {
        criaTerminal()->setWindowTitle(titulo);
        AbreTerminal();
    }
}

void MDIForm1::cmbEstacaoSaiu()
{
    if (m_cmbEstacao->currentText().startsWith(QStringLiteral("Estação")))
        return;
    const QString linha = m_store.LeItem(1, secao1(), kFimSecao, 2);
    setIndiceEstacao(inteiroInicial(LeCampo(linha, 1)));
}

QString MDIForm1::DialogoArquivo(const QString &proposto, int modo)
{
    QFileDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("CommonDialog1"));
    dialogo.setAcceptMode(modo == 1 ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(modo == 1 ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setDefaultSuffix(QStringLiteral("dat"));
    dialogo.setNameFilter(QStringLiteral("*.dat"));
    const QFileInfo info(caminho(proposto));
    dialogo.setDirectory(info.absolutePath());
    dialogo.selectFile(info.fileName());
    if (dialogo.exec() != QDialog::Accepted)
        return QString();
    return dialogo.selectedFiles().value(0);
}

void MDIForm1::Abrir()
{
    QDir::setCurrent(m_pasta);
    const QString escolhido = DialogoArquivo(m_state.ArquivoAtual, 0);
    // The same file again, by whatever path the dialog spells it, changes nothing.
    if (escolhido.isEmpty() || QDir::cleanPath(escolhido) == QDir::cleanPath(caminho(m_state.ArquivoAtual)))
        return;
    m_state.ArquivoAtual = escolhido;
    m_store.esvazia(1);
    m_store.CarregaLista(escolhido, 1);
    m_store.GravaItem(2, secao1(), kFimSecao, m_state.ArquivoAtual, 1);
    m_store.SalvaLista(caminho(QStringLiteral("QLM.INI")), 2);
    AplicaEstacao();
    configuraPorta();
}

void MDIForm1::Salvar()
{
    GuardaEstacao();
    m_store.SalvaLista(caminho(m_state.ArquivoAtual), 1);
}

void MDIForm1::SalvarComo()
{
    const QString escolhido = DialogoArquivo(m_state.ArquivoAtual, 1);
    if (escolhido.isEmpty() || QDir::cleanPath(escolhido) == QDir::cleanPath(caminho(m_state.ArquivoAtual)))
        return;
    m_state.ArquivoAtual = escolhido;
    Salvar();
    m_store.GravaItem(2, secao1(), kFimSecao, m_state.ArquivoAtual, 1);
    m_store.SalvaLista(caminho(QStringLiteral("QLM.INI")), 2);
}

// ---------------------------------------------------------------------------------------------
// Views and mode

FrmTerminal *MDIForm1::criaTerminal()
{
    if (m_terminal)
        return m_terminal;
    auto *t = new FrmTerminal(m_state);
    connect(t, &FrmTerminal::teclaDigitada, this, [this](const QByteArray &bytes) {
        // A port that is not open refuses the key; the terminal keeps working.
        m_link.write(bytes);
    });
    connect(t, &FrmTerminal::fechado, this, [this, t] {
        m_state.TerminalAberto = false;
        if (m_terminal == t)
            m_terminal = nullptr;
    });
    QMdiSubWindow *sub = m_mdi->addSubWindow(t);
    sub->setWindowIcon(iconeComando(Icone::Terminal));
    sub->hide();
    m_ajuda->registra(t->texto(), QString());
    m_ajuda->registra(t->texto()->viewport(), QString());
    m_terminal = t;
    return t;
}

FrmPersonalizada *MDIForm1::criaPagina()
{
    if (m_pagina)
        return m_pagina;
    auto *p = criaFrmPersonalizada(*this);
    p->mostraPosicaoBloco(m_menus.value(QStringLiteral("MnuVisuBloco"))->isChecked());
    p->installEventFilter(this);
    QMdiSubWindow *sub = m_mdi->addSubWindow(p);
    sub->setWindowIcon(iconeComando(Icone::TelaPersonalizada));
    sub->hide();
    m_ajuda->registra(p, QString());
    m_ajuda->registra(p->panelTop(), QString());
    for (int i = 0; i < ItensPagina::kLinhasVisiveis; ++i)
        m_ajuda->registra(p->rotuloValor(i), QString());
    m_pagina = p;
    return p;
}

QMdiSubWindow *MDIForm1::janelaPagina() const
{
    return m_pagina ? qobject_cast<QMdiSubWindow *>(m_pagina->parentWidget()) : nullptr;
}

void MDIForm1::fechaTerminal()
{
    if (!m_terminal)
        return;
    FrmTerminal *t = m_terminal;
    m_terminal = nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(t->parentWidget()))
        sub->close();
    else
        t->close();
}

void MDIForm1::fechaPagina()
{
    if (!m_pagina)
        return;
    FrmPersonalizada *p = m_pagina;
    m_pagina = nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget()))
        sub->close();
    else
        p->close();
}

void MDIForm1::AbreTerminal()
{
    m_state.TelaInicial = 0;
    m_state.TerminalAberto = true;
    m_botoes2.value(QStringLiteral("Terminal"))->setVisible(false);
    m_botoes2.value(QStringLiteral("Tela Personalizada"))->setVisible(true);
    fechaPagina();
    FrmTerminal *t = criaTerminal();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(t->parentWidget()); sub && sub->isHidden()) {
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
    }
    m_ani->show();
    m_console->show();
    AplicaModo();
}

void MDIForm1::AbreTelaPersonalizada()
{
    m_state.TelaInicial = 1;
    m_state.TerminalAberto = false;
    m_botoes2.value(QStringLiteral("Tela Personalizada"))->setVisible(false);
    m_botoes2.value(QStringLiteral("Terminal"))->setVisible(true);
    m_ani->hide();
    m_console->hide();
    fechaTerminal();
    FrmPersonalizada *p = criaPagina();
    if (QMdiSubWindow *sub = janelaPagina(); sub && sub->isHidden()) {
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
    }
    Q_UNUSED(p);
    AplicaModo();
}

void MDIForm1::AplicaModo()
{
    const int modo = inteiroInicial(m_state.CfgSerial.mid(6, 1));
    MostraModo(modo);
    m_state.ModoModem = modo != 0;
    m_panelDisca->setVisible(m_state.ModoModem);
    m_botoes2.value(QStringLiteral("Disca"))->setEnabled(m_state.ModoModem);
    m_botoes2.value(QStringLiteral("Desliga Fone"))->setEnabled(m_state.ModoModem);
    m_menus.value(QStringLiteral("MnuDiscar"))->setEnabled(m_state.ModoModem);
    m_menus.value(QStringLiteral("MnuDesligaModem"))->setEnabled(m_state.ModoModem);
}

void MDIForm1::MostraModo(int modo)
{
    if (modo != 0 && modo != 1)
        return;
    m_paineis.value(QStringLiteral("Local"))->setVisible(modo == 0);
    m_paineis.value(QStringLiteral("Modem"))->setVisible(modo == 1);
}

void MDIForm1::ConfiguraSerial()
{
    FrmConfig dialogo(m_state, m_store, m_link, m_erros, m_pasta, this);
    connect(&dialogo, &FrmConfig::prefixoDefinido, m_txtCmdAT, &QLineEdit::setText);
    connect(&dialogo, &FrmConfig::aplicaModo, this, &MDIForm1::AplicaModo);
    connect(&dialogo, &FrmConfig::recusado, this, &MDIForm1::avisaRecusa);
    dialogo.adjustSize();
    if (isMaximized()) {
        const QRect fora = frameGeometry();
        dialogo.move(fora.left() + (fora.width() - dialogo.width()) / 2,
                     fora.top() + (fora.height() - dialogo.height()) / 2);
    }
    dialogo.exec();
}

void MDIForm1::VisualizaBloco()
{
    // The entry's check mark was already inverted by the click.
    if (m_pagina)
        m_pagina->mostraPosicaoBloco(m_menus.value(QStringLiteral("MnuVisuBloco"))->isChecked());
}

void MDIForm1::MostraInfo(const QString &texto)
{
    QLabel *info = m_paineis.value(QStringLiteral("Info"));
    if (info->text() == texto)
        return;
    info->setText(texto);
    Q_EMIT infoMostrada(texto);
}

bool MDIForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cmbEstacao && event->type() == QEvent::FocusOut) {
        // The list popping up is no leaving of the box.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            cmbEstacaoSaiu();
    } else if (watched == m_ani && event->type() == QEvent::FocusIn) {
        if (m_state.TerminalAberto && m_terminal)
            m_terminal->texto()->setFocus();
    } else if (watched == m_mdi && event->type() == QEvent::Resize) {
        // A terminal that the user restored to a smaller window fills the client area again.
        if (m_state.TerminalAberto && m_terminal) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(m_terminal->parentWidget()); sub && !sub->isMaximized())
                sub->setGeometry(m_mdi->viewport()->rect());
        }
    } else if (m_pagina && watched == m_pagina && event->type() == QEvent::Close) {
        m_pagina = nullptr;
    }
    return QMainWindow::eventFilter(watched, event);
}
