// The main window's frame: building it over the run it shows, its panels and messages, and the
// events it watches. The commands live beside it, one file each, as listed in mdiform1.h.

#include "app/mdiform1.h"

#include "app/activityindicator.h"
#include "app/ajudaflutuante.h"
#include "app/icones.h"
#include "app/leiturasjanela.h"
#include "app/paginajanela.h"
#include "app/painelstatus.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/ui/consolebar.h"
#include "protocol/ui/frmterminal.h"
#include "ronda/ronda.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>

MDIForm1::MDIForm1(const QString &pastaPrograma, SerialLine &line, Clock &clock, QWidget *parent)
    : MDIForm1(new Programa(pastaPrograma, line, clock), true, parent)
{
}

MDIForm1::MDIForm1(Programa &programa, QWidget *parent) : MDIForm1(&programa, false, parent) {}

MDIForm1::MDIForm1(Programa *programa, bool proprio, QWidget *parent)
    : QMainWindow(parent), m_proprio(proprio ? programa : nullptr), m_programa(*programa), m_erros(this)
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
    m_leituras = new LeiturasJanela(*this);
    ligaEspera(*this);
    connect(&m_programa, &Programa::aviso, this, &MDIForm1::MostraInfo);
    connect(&m_programa, &Programa::erroArquivo, this, [this](const QString &texto) {
        m_erros.mostraCaixa(CaixaErro{FamiliaErro::Disco, caixaErro(Erro::DiscoCheio).titulo, texto});
    });
    // Readings waiting in memory after a failed write: a panel of their own, which the next
    // message in "Info" cannot take away.
    QLabel *gravacao = painelPermanente(statusBar(), QStringLiteral("Leituras"));
    connect(&m_programa.banco(), &BancoLeituras::estadoGravacaoMudou, gravacao, [gravacao](const QString &texto) {
        gravacao->setText(texto);
        gravacao->setVisible(!texto.isEmpty());
    });
    m_paineis.insert(QStringLiteral("Leituras"), gravacao);
    connect(&m_programa, &Programa::servidorLigado, this, &MDIForm1::servidorLigado);
    connect(&m_programa.ronda(), &Ronda::iniciada, this, &MDIForm1::mostraRonda);
    connect(&m_programa.ronda(), &Ronda::agendamento, this, &MDIForm1::mostraAgenda);
    criaAlarmes();

    m_ajuda->registra(m_mdi->viewport(), QString());
    m_ajuda->registra(m_mdi, QString());
    m_ajuda->registra(m_console, QString());

    ligaCaixas();
    ligaSessao();
    resize(900, 600);
}

MDIForm1::~MDIForm1()
{
    m_programa.setEspera({}, {}); // the run's page readings go without a box from now on
    // A run of the window's own ends after the windows that show it, before the window's frame.
    if (m_proprio) {
        // The window's events are no longer its own to watch while its children go.
        if (m_pagina)
            m_pagina->removeEventFilter(this);
        m_mdi->removeEventFilter(this);
        // Focus leaves a dying page for the station box, whose events this window still watches: the
        // page must be gone from here before it is half destroyed.
        m_pagina = nullptr;
        m_terminal = nullptr;
        delete m_mdi;
    }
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
    for (QAction *a : m_botoes2) {
        if (a && a->objectName() == chave)
            return a;
    }
    return nullptr;
}

QAction *MDIForm1::menu(const QString &nome) const
{
    return m_menus.value(nome);
}

void MDIForm1::MostraInfo(const QString &texto)
{
    QLabel *info = m_paineis.value(QStringLiteral("Info"));
    if (info->text() == texto)
        return;
    info->setText(texto);
    Q_EMIT infoMostrada(texto);
}

void MDIForm1::mostraInfoModem(const QString &texto, bool visivel)
{
    QLabel *p = m_paineis.value(QStringLiteral("InfoModem"));
    p->setText(texto);
    p->setVisible(visivel);
}

bool MDIForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cmbEstacao && event->type() == QEvent::FocusOut) {
        // The list popping up is no leaving of the box.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            cmbEstacaoSaiu();
    } else if (watched == m_ani && event->type() == QEvent::FocusIn) {
        if (m_terminalAberto && m_terminal)
            m_terminal->texto()->setFocus();
    } else if (watched == m_mdi && event->type() == QEvent::Resize) {
        // A terminal that the user restored to a smaller window fills the client area again.
        if (m_terminalAberto && m_terminal) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(m_terminal->parentWidget()); sub && !sub->isMaximized())
                sub->setGeometry(m_mdi->viewport()->rect());
        }
    } else if (event->type() == QEvent::Close && m_pagina && watched == m_pagina) {
        m_pagina = nullptr;
    }
    return QMainWindow::eventFilter(watched, event);
}
