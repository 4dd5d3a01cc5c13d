// The views ("Terminal", "Tela personalizada") in the MDI area, the connection mode's controls
// and panels, and "Visualizar Posição no Bloco".

#include "app/mdiform1.h"

#include "app/activityindicator.h"
#include "app/ajudaflutuante.h"
#include "app/contextopaginajanela.h"
#include "app/icones.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/ui/consolebar.h"
#include "protocol/ui/frmterminal.h"
#include "serial/cfgserial.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

FrmTerminal *MDIForm1::criaTerminal()
{
    if (m_terminal)
        return m_terminal;
    auto *t = new FrmTerminal(m_state.ArquivoAtual);
    connect(t, &FrmTerminal::teclaDigitada, this, [this](const QByteArray &bytes) {
        // A port that is not open refuses the key; the terminal keeps working.
        m_link.write(bytes);
    });
    // A window that cannot keep up with the line has it stop reading until it catches up.
    connect(t, &FrmTerminal::atrasado, &m_link, &SerialLink::setRecepcaoSuspensa);
    connect(t, &QObject::destroyed, &m_link, [this] { m_link.setRecepcaoSuspensa(false); });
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
    connect(p, &FrmPersonalizada::configuraPedida, this, &MDIForm1::ConfiguraTela);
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
    MostraModo(CfgSerial::modo(m_state.CfgSerial));
    m_state.ModoModem = CfgSerial::modoModem(m_state.CfgSerial);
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

void MDIForm1::VisualizaBloco()
{
    // The entry's check mark was already inverted by the click.
    if (m_pagina)
        m_pagina->mostraPosicaoBloco(m_menus.value(QStringLiteral("MnuVisuBloco"))->isChecked());
}
