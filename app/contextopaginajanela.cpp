#include "app/contextopaginajanela.h"

#include "app/form2.h"
#include "app/mdiform1.h"
#include "app/relatorio.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/exchange.h"
#include "serial/clock.h"
#include "serial/modem.h"
#include "serial/seriallink.h"

#include <QLabel>

namespace {
const QString kPainelUltimaLeitura = QStringLiteral("Última Leitura");
}

ContextoPaginaJanela::ContextoPaginaJanela(MDIForm1 &janela, QObject *parent) : QObject(parent), m_janela(janela) {}

LineStore &ContextoPaginaJanela::store()
{
    return m_janela.store();
}

QString ContextoPaginaJanela::arquivoAtual() const
{
    return m_janela.estado().ArquivoAtual;
}

RespostaEstacao ContextoPaginaJanela::comunica(TipoTroca tipo, const QString &comando)
{
    return ComunicaEstacao(m_janela.link(), tipo, m_janela.letraEstacao(), m_janela.identificador(), comando);
}

bool ContextoPaginaJanela::precisaDiscar() const
{
    return m_janela.estado().ModoModem && !m_janela.estado().Conectado;
}

bool ContextoPaginaJanela::disca()
{
    // The main window's own command: its progress panel, and its message when refused.
    m_janela.Discar();
    return !m_janela.modem().ultimaRecusada();
}

void ContextoPaginaJanela::espera(int ms)
{
    m_janela.link().Espera(ms);
}

void ContextoPaginaJanela::abreEspera(const QString &info)
{
    fechaEspera();
    m_espera = Form2::mostra(&m_janela, info, &m_janela.link());
}

void ContextoPaginaJanela::fechaEspera()
{
    if (m_espera)
        m_espera->close();
    m_espera = nullptr;
}

QString ContextoPaginaJanela::ultimaLeitura() const
{
    const QLabel *painel = m_janela.painel(kPainelUltimaLeitura);
    return painel ? painel->text() : QString();
}

void ContextoPaginaJanela::setUltimaLeitura(const QString &texto)
{
    if (QLabel *painel = m_janela.painel(kPainelUltimaLeitura))
        painel->setText(texto);
}

void ContextoPaginaJanela::avisaRecusa()
{
    m_janela.avisa(kAvisoLinhaOcupada);
}

QDateTime ContextoPaginaJanela::agora() const
{
    return m_janela.link().clock().currentDateTime();
}

FrmPersonalizada *criaFrmPersonalizada(MDIForm1 &janela)
{
    // One context for every page of the run, a child of the main window: a page closed while its
    // reading waits returns through a context that is still there to close the wait box.
    auto *contexto = janela.findChild<ContextoPaginaJanela *>(QString(), Qt::FindDirectChildrenOnly);
    if (!contexto)
        contexto = new ContextoPaginaJanela(janela, &janela);
    return new FrmPersonalizada(*contexto);
}
