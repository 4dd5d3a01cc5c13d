// The collection round in the main window: one round for the whole run over the window's station
// session, its window "Ronda de Coleta" in the MDI area, its progress in the status bar, and its
// readings and report rows into the readings database when there is one.

#include "app/mdiform1.h"

#include "app/icones.h"
#include "leituras/bancoleituras.h"
#include "ronda/executorsessao.h"
#include "ronda/gravacaoronda.h"
#include "ronda/ronda.h"
#include "ronda/ui/frmronda.h"
#include "store/errors.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

struct MDIForm1::NucleoRonda
{
    explicit NucleoRonda(SessaoEstacao &sessao) : executor(sessao), ronda(executor, sessao.relogio()), gravacao(ronda)
    {
    }
    ExecutorSessao executor;
    Ronda ronda;
    GravacaoRonda gravacao;
    QPointer<QMdiSubWindow> janela;
    QLabel *painel = nullptr;
};

void MDIForm1::ApagaRonda::operator()(NucleoRonda *nucleo) const
{
    delete nucleo;
}

Ronda &MDIForm1::ronda()
{
    return nucleoRonda().ronda;
}

MDIForm1::NucleoRonda &MDIForm1::nucleoRonda()
{
    if (m_ronda)
        return *m_ronda;
    m_ronda.reset(new NucleoRonda(m_sessao));
    NucleoRonda &n = *m_ronda;
    n.gravacao.setBanco(m_banco);
    // The progress has a panel of its own, shown from the first round on.
    n.painel = new QLabel(this);
    n.painel->setObjectName(QStringLiteral("Ronda"));
    n.painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    n.painel->setContentsMargins(4, 0, 4, 0);
    n.painel->hide();
    statusBar()->addPermanentWidget(n.painel);
    connect(&n.ronda, &Ronda::progresso, n.painel, &QLabel::setText);
    connect(&n.ronda, &Ronda::iniciada, n.painel, &QWidget::show);
    connect(&n.ronda, &Ronda::terminada, this, [this] {
        // The round left the port with its last station's settings: the current station's again.
        const ResultadoPorta r = m_sessao.configuraPorta();
        if (r.resultado == Resultado::Feito && r.numErro != 0)
            avisa(caixaErro(r.numErro).texto.simplified());
    });
    return n;
}

void MDIForm1::setBancoLeituras(BancoLeituras *banco)
{
    m_banco = banco;
    if (m_ronda)
        m_ronda->gravacao.setBanco(banco);
}

void MDIForm1::AbreRonda()
{
    NucleoRonda &n = nucleoRonda();
    if (!n.janela) {
        auto *frm = new FrmRonda(n.ronda, QDir(m_pasta).filePath(QStringLiteral("QLM-preferencias.ini")));
        n.janela = m_mdi->addSubWindow(frm);
        n.janela->setAttribute(Qt::WA_DeleteOnClose);
        n.janela->setWindowIcon(iconeComando(Icone::Programa));
        n.janela->resize(n.janela->sizeHint().expandedTo(QSize(760, 520)));
    }
    n.janela->show();
    m_mdi->setActiveSubWindow(n.janela);
}
