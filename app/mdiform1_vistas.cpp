// The views ("Terminal", "Tela personalizada") in the MDI area, the connection mode's controls
// and panels, and "Visualizar Posição no Bloco".

#include "app/mdiform1.h"

#include "app/activityindicator.h"
#include "app/ajudaflutuante.h"
#include "app/filhamdi.h"
#include "app/paginajanela.h"
#include "app/icones.h"
#include "app/leiturasjanela.h"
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
    auto *t = new FrmTerminal(sessao().arquivoAtual(), sessao().relogio());
    SerialLink &link = sessao().link();
    connect(t, &FrmTerminal::teclaDigitada, this, [this, &link](const QByteArray &bytes) {
        // A round's exchanges own the line: a typed key would go into them. The collector's too.
        if (sessao().emRodada() || sessao().somenteLeitura()) {
            avisaRecusa();
            return;
        }
        // A port that is not open refuses the key; the terminal keeps working.
        link.write(bytes);
    });
    // A window that cannot keep up with the line has it stop reading until it catches up.
    connect(t, &FrmTerminal::atrasado, &link, &SerialLink::setRecepcaoSuspensa);
    connect(t, &QObject::destroyed, &link, [&link] { link.setRecepcaoSuspensa(false); });
    connect(t, &FrmTerminal::fechado, this, [this, t] {
        m_terminalAberto = false;
        if (m_terminal == t)
            m_terminal = nullptr;
    });
    adicionaFilha(*m_mdi, t, iconeComando(Icone::Terminal));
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
    p->setAlarme([this](int forma, const QString &texto) { return valorEmAlarme(forma, texto); });
    m_leituras->ligaPagina(p);
    adicionaFilha(*m_mdi, p, iconeComando(Icone::TelaPersonalizada));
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

void MDIForm1::trazParaFrente(QMdiSubWindow *sub)
{
    if (!sub)
        return;
    // A view opened for the first time fills the area; one behind "Gráficos" or the journal, or
    // minimised, comes to the front as it was.
    if (sub->isHidden())
        sub->showMaximized();
    else if (sub->isMinimized())
        sub->showNormal();
    m_mdi->setActiveSubWindow(sub);
    sub->raise();
}

void MDIForm1::AbreTerminal()
{
    m_telaInicial = Vista::Terminal;
    m_terminalAberto = true;
    botao2(BotaoBarra2::Terminal)->setVisible(false);
    botao2(BotaoBarra2::TelaPersonalizada)->setVisible(true);
    m_leituras->setTerminal(true); // before the page goes: timed reading holds, it does not stop
    fechaPagina();
    FrmTerminal *t = criaTerminal();
    trazParaFrente(qobject_cast<QMdiSubWindow *>(t->parentWidget()));
    m_ani->show();
    m_console->show();
    AplicaModo();
}

void MDIForm1::AbreTelaPersonalizada()
{
    m_telaInicial = Vista::TelaPersonalizada;
    m_terminalAberto = false;
    botao2(BotaoBarra2::TelaPersonalizada)->setVisible(false);
    botao2(BotaoBarra2::Terminal)->setVisible(true);
    m_ani->hide();
    m_console->hide();
    fechaTerminal();
    FrmPersonalizada *p = criaPagina();
    m_leituras->setTerminal(false);
    trazParaFrente(janelaPagina());
    Q_UNUSED(p);
    AplicaModo();
}

void MDIForm1::AplicaModo()
{
    MostraModo(ModoConexao(CfgSerial::modo(sessao().cfgSerial())));
    const bool modem = sessao().modoModem();
    m_panelDisca->setVisible(modem);
    botao2(BotaoBarra2::Disca)->setEnabled(modem);
    botao2(BotaoBarra2::DesligaFone)->setEnabled(modem);
    m_menus.value(QStringLiteral("MnuDiscar"))->setEnabled(modem);
    m_menus.value(QStringLiteral("MnuDesligaModem"))->setEnabled(modem);
}

void MDIForm1::MostraModo(ModoConexao modo)
{
    // A settings string with another digit there shows neither change.
    if (modo != ModoConexao::Local && modo != ModoConexao::Modem)
        return;
    m_paineis.value(QStringLiteral("Local"))->setVisible(modo == ModoConexao::Local);
    m_paineis.value(QStringLiteral("Modem"))->setVisible(modo == ModoConexao::Modem);
}

void MDIForm1::VisualizaBloco()
{
    // The entry's check mark was already inverted by the click.
    if (m_pagina)
        m_pagina->mostraPosicaoBloco(m_menus.value(QStringLiteral("MnuVisuBloco"))->isChecked());
}
