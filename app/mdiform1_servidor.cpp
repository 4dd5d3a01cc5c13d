// The readings server in the main window: the run's forwarder (Programa::servidor) with its state
// in the status bar panel "Servidor", and "Banco de Leituras..." in "Configuração", the server's
// dialog.

#include "app/mdiform1.h"

#include "app/painelstatus.h"
#include "servidor/encaminhador.h"
#include "servidor/ui/frmservidorleituras.h"

#include <QStatusBar>

namespace {
const QString kPainel = QStringLiteral("Servidor");
} // namespace

void MDIForm1::servidorLigado()
{
    if (!m_paineis.contains(kPainel))
        m_paineis.insert(kPainel, painelPermanente(statusBar(), kPainel));
    ServidorLeituras *servidor = m_programa.servidor();
    connect(servidor, &ServidorLeituras::estado, this, &MDIForm1::mostraServidor);
    mostraServidor(servidor->estadoAtual());
}

void MDIForm1::mostraServidor(const QString &texto)
{
    QLabel *painel = m_paineis.value(kPainel);
    if (!painel)
        return;
    painel->setText(texto);
    // Hidden while readings are kept only here.
    const ServidorLeituras *servidor = m_programa.servidor();
    painel->setVisible(servidor && servidor->config().ativo && !texto.isEmpty());
}

void MDIForm1::ServidorDeLeituras()
{
    if (recusaSomenteLeitura())
        return;
    FrmServidorLeituras dialogo(m_programa.preferencias().caminho(), this);
    ServidorLeituras *servidor = m_programa.servidor();
    if (dialogo.exec() != QDialog::Accepted || !servidor)
        return;
    servidor->aplica();
    mostraServidor(servidor->estadoAtual());
}
