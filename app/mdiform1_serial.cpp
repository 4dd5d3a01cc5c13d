// The station session's signals on the window, and the serial line's commands: "Configura
// Serial", the port configuration, the console's "Transmite", "Discar", "Desligar Modem" and
// "Relatório". A command refused because another holds the line says so in the "Info" panel.

#include "app/mdiform1.h"

#include "app/activityindicator.h"
#include "app/relatorio.h"
#include "protocol/ui/frmterminal.h"
#include "serial/cfgserial.h"
#include "serial/guardacfgserial.h"
#include "serial/serialline.h"
#include "serial/ui/frmconfig.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

void MDIForm1::ligaSessao()
{
    SerialLink &link = sessao().link();
    // The terminal shows what arrives, except the modem's answer to the port configuration's
    // own echo command.
    connect(&link, &SerialLink::recebido, this, [this](const QByteArray &bytes) {
        if (m_terminal && m_terminalAberto && sessao().link().detentor() != SerialLink::Detentor::Configuracao)
            m_terminal->insereRecebido(bytes);
    });
    // Outside the terminal view the wait box follows the link itself (Form2::acompanha).
    connect(&link, &SerialLink::atividade, this, [this] {
        if (m_terminalAberto)
            m_ani->pulso();
    });
    connect(&sessao(), &SessaoEstacao::portaPerdida, this, [this](qint16 n) {
        QString texto = caixaErro(n).texto;
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ');
        MostraInfo(QStringLiteral("Porta serial perdida: ") + texto);
    });
    connect(&sessao(), &SessaoEstacao::ultimaLeituraMudou, this,
            [this](const QString &texto) { m_paineis.value(QStringLiteral("Última Leitura"))->setText(texto); });
    connect(&sessao().modem(), &Modem::infoModem, this, &MDIForm1::mostraInfoModem);
    // A call that dropped no longer shows its CONNECT; the next dial's progress replaces this.
    connect(&sessao(), &SessaoEstacao::chamadaPerdida, this,
            [this] { mostraInfoModem(QStringLiteral("NO CARRIER "), true); });
}

void MDIForm1::avisaRecusa()
{
    MostraInfo(m_programa.textoRecusa());
}

bool MDIForm1::recusaSomenteLeitura()
{
    if (!m_programa.somenteLeitura())
        return false;
    MostraInfo(kAvisoColeta);
    return true;
}

ResultadoPorta MDIForm1::configuraPorta()
{
    // Watching the collector: its port stays its own, and there is nothing to say at each file.
    if (m_programa.somenteLeitura())
        return ResultadoPorta{Resultado::Recusado, 0, {}};
    const ResultadoPorta r = sessao().configuraPorta();
    if (r.resultado == Resultado::Recusado)
        avisaRecusa();
    else
        MostraErro(r.numErro, m_erros);
    return r;
}

void MDIForm1::ConfiguraSerial()
{
    if (recusaSomenteLeitura())
        return;
    // The round configures the port for each of its stations.
    if (sessao().emRodada()) {
        avisaRecusa();
        return;
    }
    const QString arquivo = sessao().arquivoAtual();
    FrmConfig dialogo(sessao().cfgSerial(), sessao().numErro(), store(), this);
    // The dialog's OK configures the port with its choice; the session takes it from there.
    dialogo.setAplicacao([this](const QString &cfg) {
        sessao().setCfgSerial(cfg);
        return configuraPorta();
    });
    connect(&dialogo, &FrmConfig::prefixoDefinido, m_txtCmdAT, &QLineEdit::setText);
    connect(&dialogo, &FrmConfig::aplicaModo, this, [this, &dialogo] {
        sessao().setCfgSerial(dialogo.cfgSerial());
        AplicaModo();
    });
    dialogo.adjustSize();
    if (isMaximized()) {
        const QRect fora = frameGeometry();
        dialogo.move(fora.left() + (fora.width() - dialogo.width()) / 2,
                     fora.top() + (fora.height() - dialogo.height()) / 2);
    }
    const bool aceito = dialogo.exec() == QDialog::Accepted;
    // OK keeps the choice; "Cancelar" and the close have put the former string back. A station
    // file that could not be loaded whole keeps it in its table only: it is never written over.
    sessao().setCfgSerial(dialogo.cfgSerial());
    sessao().setNumErro(aceito ? guardaCfgSerial(store(), pastaPrograma(), arquivo, dialogo.cfgSerial(),
                                                 m_programa.protecao().gravavel(arquivo), dialogo.mapaMudou())
                               : dialogo.numErro());
}

void MDIForm1::transmite(const QString &comando)
{
    if (sessao().console(comando).recusada()) {
        avisaRecusa();
        return;
    }
    sessao().link().Espera(500);
}

void MDIForm1::Discar()
{
    if (sessao().disca().recusada())
        avisaRecusa();
}

void MDIForm1::DesligarModem()
{
    if (sessao().desliga().recusada())
        avisaRecusa();
}

void MDIForm1::Relatorio()
{
    ::Relatorio(PedidoRelatorio{sessao(), m_terminalAberto, m_mdi, janelaPagina(), this,
                                [this](const QString &texto) { MostraInfo(texto); }});
}
