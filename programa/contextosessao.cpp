/*
 * Implements the page's context interface on top of Programa and its session. Most methods forward
 * a single call. Exchange results are converted into RespostaEstacao, and the wait-box callbacks
 * run only when a window has set them. A refused command is reported through Programa's aviso
 * signal, and readings are stored through Programa's database methods.
 */
#include "programa/contextosessao.h"

#include "programa/programa.h"
#include "serial/clock.h"
#include "store/errors.h"

namespace {
// semResposta covers a silent station, a lost port and a failed dial, the cases where no reply
// arrived at all. A refusal is reported separately in recusada.
RespostaEstacao resposta(const Troca &troca)
{
    RespostaEstacao r;
    r.recusada = troca.recusada();
    r.texto = troca.resposta;
    r.numErro = troca.numErro;
    // Any other outcome counts as an answer, even one carrying an error number.
    r.semResposta = troca.desfecho == Desfecho::Silenciosa || troca.desfecho == Desfecho::PortaPerdida ||
                    troca.desfecho == Desfecho::DiscagemFalhou;
    return r;
}
} // namespace

LineStore &ContextoSessao::store()
{
    return m_programa.store();
}

QString ContextoSessao::arquivoAtual() const
{
    return m_programa.sessao().arquivoAtual();
}

RespostaEstacao ContextoSessao::comunica(TipoTroca tipo, const QString &comando)
{
    return resposta(m_programa.sessao().troca(tipo, comando));
}

RespostaEstacao ContextoSessao::enviaParametro(const QString &comando)
{
    return resposta(m_programa.sessao().enviaParametro(comando));
}

bool ContextoSessao::discaSePreciso()
{
    if (m_programa.sessao().discaSePreciso())
        return true;
    // The refusal is announced here before returning false, so the caller only needs to check the
    // result.
    avisaRecusa();
    return false;
}

bool ContextoSessao::precisaDiscar() const
{
    return m_programa.sessao().precisaDiscar();
}

void ContextoSessao::espera(int ms)
{
    m_programa.sessao().link().Espera(ms);
}

void ContextoSessao::abreEspera(const QString &info)
{
    // Watching the collector every exchange is refused at once: no box to flash.
    if (m_abre && !m_programa.somenteLeitura())
        m_abre(info);
}

void ContextoSessao::fechaEspera()
{
    // Closing runs whenever a callback is set, even in read-only mode, where opening is skipped.
    if (m_fecha)
        m_fecha();
}

QString ContextoSessao::ultimaLeitura() const
{
    return m_programa.sessao().ultimaLeitura();
}

void ContextoSessao::setUltimaLeitura(const QString &texto)
{
    m_programa.sessao().setUltimaLeitura(texto);
}

void ContextoSessao::carimbaLeitura(const QDateTime &quando)
{
    m_programa.sessao().carimbaLeitura(quando);
}

void ContextoSessao::avisaRecusa()
{
    // textoRecusa picks the collector notice in read-only mode and the line-busy notice otherwise.
    Q_EMIT m_programa.aviso(m_programa.textoRecusa());
}

bool ContextoSessao::linhaOcupada() const
{
    return m_programa.sessao().ocupada();
}

void ContextoSessao::leituraFeita(const ItensPagina &itens, const RespostaPreparada &bloco, const QDateTime &instante)
{
    // The reading is stored under the current station's key, with its values built from the page's
    // items and the block.
    m_programa.gravaLeitura(itens, bloco, instante);
}

void ContextoSessao::parametrosLidos(const RespostaPreparada &resposta, const QDateTime &instante)
{
    m_programa.gravaParametros(resposta, instante);
}

std::optional<LeituraLembrada> ContextoSessao::leituraLembrada(const ItensPagina &itens)
{
    return m_programa.leituraLembrada(itens);
}

QDateTime ContextoSessao::agora() const
{
    // Time comes from the session's clock, the same one relogio() returns, so stamps and timers
    // share a single source.
    return m_programa.sessao().relogio().currentDateTime();
}

Clock &ContextoSessao::relogio()
{
    return m_programa.sessao().relogio();
}
