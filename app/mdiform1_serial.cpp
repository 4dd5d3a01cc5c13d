// The serial line's commands: the link's events, "Configura Serial", the port configuration, the
// console's "Transmite", "Discar", "Desligar Modem" and "Relatório". A command refused because
// another holds the line says so in the "Info" panel.

#include "app/mdiform1.h"

#include "app/activityindicator.h"
#include "app/relatorio.h"
#include "protocol/exchange.h"
#include "protocol/ui/frmterminal.h"
#include "serial/portconfig.h"
#include "serial/serialline.h"
#include "serial/ui/frmconfig.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>

void MDIForm1::ligaLinha()
{
    // The terminal shows what arrives, except the modem's answer to the port configuration's
    // own echo command.
    connect(&m_link, &SerialLink::recebido, this, [this](const QByteArray &bytes) {
        if (m_terminal && m_state.TerminalAberto && m_link.detentor() != SerialLink::Detentor::Configuracao)
            m_terminal->insereRecebido(bytes);
    });
    connect(&m_link, &SerialLink::falhaEscrita, this,
            [this](qint16 n) { m_state.NumErro = numErroAposEscrita(m_state.NumErro, n, m_link.line().isOpen()); });
    // Outside the terminal view the wait box follows the link itself (Form2::acompanha).
    connect(&m_link, &SerialLink::atividade, this, [this] {
        if (m_state.TerminalAberto)
            m_ani->pulso();
    });
    connect(&m_link, &SerialLink::linhaPerdida, this, [this](qint16 n) {
        m_state.NumErro = n;
        QString texto = caixaErro(n).texto;
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ');
        avisa(QStringLiteral("Porta serial perdida: ") + texto);
    });
    connect(&m_modem, &Modem::infoModem, this, &MDIForm1::mostraInfoModem);
    connect(&m_modem, &Modem::conexao, this, [this](bool conectado) { m_state.Conectado = conectado; });
}

void MDIForm1::avisaRecusa()
{
    avisa(kAvisoLinhaOcupada);
}

void MDIForm1::configuraPorta()
{
    const ResultadoPorta r = ConfiguraPorta(m_link, m_state.CfgSerial, m_erros);
    if (r.resultado == Resultado::Recusado) {
        avisaRecusa();
        return;
    }
    m_state.NumErro = r.numErro;
    if (!r.prefixoDiscagem.isEmpty())
        m_state.PrefixoDiscagem = r.prefixoDiscagem;
}

void MDIForm1::ConfiguraSerial()
{
    const EstadoConfig estado{m_state.CfgSerial, m_state.ModoModem, m_state.NumErro, m_state.PrefixoDiscagem,
                              m_state.ArquivoAtual};
    FrmConfig dialogo(estado, m_store, m_link, m_erros, m_pasta, this);
    connect(&dialogo, &FrmConfig::prefixoDefinido, m_txtCmdAT, &QLineEdit::setText);
    connect(&dialogo, &FrmConfig::aplicaModo, this, &MDIForm1::AplicaModo);
    connect(&dialogo, &FrmConfig::recusado, this, &MDIForm1::avisaRecusa);
    dialogo.setGravaArquivo(arquivoGravavel());
    dialogo.adjustSize();
    if (isMaximized()) {
        const QRect fora = frameGeometry();
        dialogo.move(fora.left() + (fora.width() - dialogo.width()) / 2,
                     fora.top() + (fora.height() - dialogo.height()) / 2);
    }
    dialogo.exec();
}

void MDIForm1::transmite(const QString &comando)
{
    const RespostaEstacao r = ComunicaEstacao(m_link, TipoTroca::Variaveis, letraEstacao(), identificador(), comando);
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

void MDIForm1::Relatorio()
{
    ::Relatorio(PedidoRelatorio{m_state, m_link, m_modem, letraEstacao(), identificador(), prefixoDiscagem(), fone(),
                                m_mdi, janelaPagina(), this, [this](const QString &texto) { avisa(texto); },
                                [this] { Discar(); }});
}
