/*
 * Adapts the round's steps to the station session: each step first writes what it names into
 * m_estacao, then queues the matching session command on the event loop and turns the Troca or
 * ResultadoPorta it returns into a ResultadoPasso emitted through concluido. estacaoAtual must
 * come before a station's steps, since it blanks m_estacao and each later step fills only its own
 * fields. The line is asked of the session once per round, through reservaRodada and liberaRodada,
 * not once per step.
 */
#include "ronda/executorsessao.h"

#include "sessao/sessaoestacao.h"
#include "store/errors.h"

#include <QTimer>

namespace {
// A lost port may leave no write error of its own: the round still needs a number to report.
qint16 numErroDe(const Troca &troca)
{
    // A write error the exchange recorded comes first; a lost port with no number of its own
    // reports DispositivoNaoAberto, and any other outcome gives 0, which Ronda reads as no port
    // error.
    if (troca.numErro != 0)
        return troca.numErro;
    return troca.desfecho == Desfecho::PortaPerdida ? qint16(Erro::DispositivoNaoAberto) : qint16(0);
}
} // namespace

ExecutorSessao::ExecutorSessao(SessaoEstacao &sessao, QObject *parent) : ExecutorEstacao(parent), m_sessao(sessao) {}

bool ExecutorSessao::reservaLinha()
{
    // False here makes Ronda::inicia refuse the round; the reservation is released only through
    // liberaLinha, which Ronda calls from termina or its destructor.
    return m_sessao.reservaRodada();
}

void ExecutorSessao::liberaLinha()
{
    m_sessao.liberaRodada();
}

template <typename Passo> void ExecutorSessao::agenda(Passo passo)
{
    // From the event loop, so that the answer comes after the call that asked for it.
    QTimer::singleShot(0, this, [this, passo] { Q_EMIT concluido(passo()); });
}

void ExecutorSessao::estacaoAtual(const QString &arquivo, const QString &letra, const QString &ident)
{
    // Starting from a blank Estacao drops the previous station's cfgSerial, prefix and phone
    // before the next station is named.
    m_estacao = Estacao();
    m_estacao.arquivo = arquivo;
    m_estacao.letra = letra;
    m_estacao.ident = ident;
}

void ExecutorSessao::configuraPorta(const QString &cfgSerial)
{
    // The field is written now and read by the queued lambda through m_estacao, which is why the
    // lambda captures only this.
    m_estacao.cfgSerial = cfgSerial;
    agenda([this] {
        const ResultadoPorta porta = m_sessao.configuraPorta({&m_estacao, Origem::Rodada});
        ResultadoPasso r;
        r.recusada = porta.resultado == Resultado::Recusado;
        r.numErro = porta.numErro;
        return r;
    });
}

void ExecutorSessao::disca(const QString &prefixo, const QString &fone)
{
    m_estacao.prefixo = prefixo;
    m_estacao.fone = fone;
    agenda([this] {
        const Troca troca = m_sessao.disca({&m_estacao, Origem::Rodada});
        ResultadoPasso r;
        r.recusada = troca.recusada();
        r.numErro = numErroDe(troca);
        // Only the trimmed modem code goes back, because Ronda compares it exactly against BUSY,
        // NO CARRIER and the other codes.
        r.texto = troca.codigoModem.trimmed();
        return r;
    });
}

void ExecutorSessao::comunica(TipoTroca tipo, const QString &letra, const QString &ident, const QString &comando)
{
    // letra and ident are written again from the step's arguments, overriding what estacaoAtual
    // set; tipo and comando are captured by value instead.
    m_estacao.letra = letra;
    m_estacao.ident = ident;
    agenda([this, tipo, comando] {
        const Troca troca = m_sessao.troca(tipo, comando, {&m_estacao, Origem::Rodada});
        ResultadoPasso r;
        r.recusada = troca.recusada();
        r.numErro = numErroDe(troca);
        r.texto = troca.resposta;
        return r;
    });
}

void ExecutorSessao::desliga()
{
    agenda([this] {
        const Troca troca = m_sessao.desliga({&m_estacao, Origem::Rodada});
        ResultadoPasso r;
        // Only the refusal is passed on; Ronda closes the try after the hang-up whatever this
        // answers.
        r.recusada = troca.recusada();
        return r;
    });
}
