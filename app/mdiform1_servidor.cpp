// The readings server beside the local database: the forwarder started with the database, its
// state in the status bar panel "Servidor", "Banco de Leituras..." in "Configuração", and the
// server offered to the trend window as an origin.

#include "app/mdiform1.h"

#include "leituras/bancoleituras.h"
#include "leituras/ui/frmgraficos.h"
#include "servidor/encaminhador.h"
#include "servidor/fonteservidor.h"
#include "servidor/ui/frmbancoleituras.h"

#include <QLabel>
#include <QStatusBar>

namespace {
const QString kPreferencias = QStringLiteral("QLM-preferencias.ini");
const QString kPainel = QStringLiteral("Servidor");
} // namespace

void MDIForm1::ligaServidor(BancoLeituras &banco)
{
    delete m_servidor;
    m_servidor = new ServidorLeituras(m_pasta, caminho(kPreferencias), this);
    // The file actually opened, which is not the usual one when that one was refused.
    m_servidor->setBancoLocal(banco.caminho());
    connect(&banco, &BancoLeituras::leituraGravada, m_servidor, &ServidorLeituras::avisa);
    connect(&banco, &BancoLeituras::parametrosGravados, m_servidor, &ServidorLeituras::avisa);
    connect(&banco, &BancoLeituras::trocaGravada, m_servidor, &ServidorLeituras::avisa);

    QLabel *painel = m_paineis.value(kPainel);
    if (!painel) {
        painel = new QLabel;
        painel->setObjectName(kPainel);
        painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        painel->setContentsMargins(4, 0, 4, 0);
        painel->hide();
        m_paineis.insert(kPainel, painel);
        statusBar()->addPermanentWidget(painel);
    }
    connect(m_servidor, &ServidorLeituras::estado, this, &MDIForm1::mostraServidor);
    m_servidor->aplica();
    mostraServidor(m_servidor->estadoAtual());
}

void MDIForm1::mostraServidor(const QString &texto)
{
    QLabel *painel = m_paineis.value(kPainel);
    if (!painel)
        return;
    painel->setText(texto);
    // Hidden while readings are kept only here.
    painel->setVisible(m_servidor && m_servidor->config().ativo && !texto.isEmpty());
}

void MDIForm1::BancoDeLeituras()
{
    FrmBancoLeituras dialogo(caminho(kPreferencias), this);
    if (dialogo.exec() != QDialog::Accepted || !m_servidor)
        return;
    m_servidor->aplica();
    mostraServidor(m_servidor->estadoAtual());
}

void MDIForm1::ofereceServidor(FrmGraficos &janela) const
{
    const ConfigServidor config = leConfigServidor(caminho(kPreferencias));
    if (config.ativo)
        janela.setFonteServidor(new FonteServidor(config));
}

void MDIForm1::encerraServidor()
{
    // Before the local database closes; never waits for a batch in flight.
    if (m_servidor)
        m_servidor->para();
}
