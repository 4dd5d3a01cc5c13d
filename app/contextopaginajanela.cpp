/*
 * Adapts the custom page's ContextoPagina calls to the main window. Exchanges, dialing, pauses,
 * the last-reading text and the clock go to the window's SessaoEstacao. The station table goes to
 * its store, stored readings go to its leituras object, and warnings go to avisa. The session's
 * Troca results are turned into RespostaEstacao values. It holds at most one wait box at a time,
 * and criaFrmPersonalizada reuses a single context per main window.
 */
#include "app/contextopaginajanela.h"

#include "app/form2.h"
#include "app/leiturasjanela.h"
#include "app/mdiform1.h"
#include "page/ui/frmpersonalizada.h"
#include "serial/clock.h"
#include "sessao/sessaoestacao.h"

namespace {
RespostaEstacao resposta(const Troca &troca)
{
    // Only the refusal flag, the reply text and the error number reach the page; the rest of the
    // Troca stays here.
    RespostaEstacao r;
    r.recusada = troca.recusada();
    r.texto = troca.resposta;
    r.numErro = troca.numErro;
    return r;
}
} // namespace

ContextoPaginaJanela::ContextoPaginaJanela(MDIForm1 &janela, QObject *parent)
    : QObject(parent), m_sessao(janela.sessao()), m_janela(janela)
{
}

LineStore &ContextoPaginaJanela::store()
{
    return m_janela.store();
}

QString ContextoPaginaJanela::arquivoAtual() const
{
    return m_sessao.arquivoAtual();
}

RespostaEstacao ContextoPaginaJanela::comunica(TipoTroca tipo, const QString &comando)
{
    // Parametros and Relatorio map one to one; any other TipoTroca is sent as a Variaveis command.
    const TipoComando kind = tipo == TipoTroca::Parametros  ? TipoComando::Parametros
                             : tipo == TipoTroca::Relatorio ? TipoComando::Relatorio
                                                            : TipoComando::Variaveis;
    return resposta(m_sessao.troca(kind, comando));
}

RespostaEstacao ContextoPaginaJanela::enviaParametro(const QString &comando)
{
    return resposta(m_sessao.enviaParametro(comando));
}

bool ContextoPaginaJanela::discaSePreciso()
{
    // A false from the session shows the busy-line warning before false is returned, so the page
    // does not need to warn again.
    if (m_sessao.discaSePreciso())
        return true;
    avisaRecusa();
    return false;
}

bool ContextoPaginaJanela::precisaDiscar() const
{
    return m_sessao.precisaDiscar();
}

void ContextoPaginaJanela::espera(int ms)
{
    m_sessao.link().Espera(ms);
}

void ContextoPaginaJanela::abreEspera(const QString &info)
{
    // Any box still open is closed first, so repeated calls leave only one box on screen.
    fechaEspera();
    // The box's indicator follows the line, as the report's does.
    m_espera = Form2::mostra(&m_janela, info, &m_sessao.link(), [this] { return m_janela.terminalAberto(); });
}

void ContextoPaginaJanela::fechaEspera()
{
    // m_espera is a QPointer, and Form2 deletes itself on close, so a box already closed reads
    // null here and is not touched.
    if (m_espera)
        m_espera->close();
    m_espera = nullptr;
}

QString ContextoPaginaJanela::ultimaLeitura() const
{
    return m_sessao.ultimaLeitura();
}

void ContextoPaginaJanela::setUltimaLeitura(const QString &texto)
{
    m_sessao.setUltimaLeitura(texto);
}

void ContextoPaginaJanela::carimbaLeitura()
{
    m_sessao.carimbaLeitura();
}

void ContextoPaginaJanela::avisaRecusa()
{
    m_janela.avisa(kAvisoLinhaOcupada);
}

bool ContextoPaginaJanela::linhaOcupada() const
{
    return m_sessao.ocupada();
}

void ContextoPaginaJanela::leituraFeita(const ItensPagina &itens, const RespostaPreparada &bloco)
{
    m_janela.leituras()->gravaLeitura(itens, bloco);
}

void ContextoPaginaJanela::parametrosLidos(const RespostaPreparada &resposta)
{
    m_janela.leituras()->gravaParametros(resposta);
}

std::optional<LeituraLembrada> ContextoPaginaJanela::leituraLembrada(const ItensPagina &itens)
{
    return m_janela.leituras()->leituraLembrada(itens);
}

QDateTime ContextoPaginaJanela::agora() const
{
    return m_sessao.relogio().currentDateTime();
}

Clock &ContextoPaginaJanela::relogio()
{
    return m_sessao.relogio();
}

FrmPersonalizada *criaFrmPersonalizada(MDIForm1 &janela)
{
    // One context for every page of the run, a child of the main window: a page closed while its
    // reading waits returns through a context that is still there to close the wait box.
    auto *contexto = janela.findChild<ContextoPaginaJanela *>(QString(), Qt::FindDirectChildrenOnly);
    // Only a context directly under the window counts. The first page creates it, and later pages
    // share it.
    if (!contexto)
        contexto = new ContextoPaginaJanela(janela, &janela);
    return new FrmPersonalizada(*contexto);
}
