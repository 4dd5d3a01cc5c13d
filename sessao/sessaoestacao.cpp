/*
 * Runs every command to a station through SerialLink and Modem and records each one as a Troca.
 * For each command, estacaoDe() picks the station, recusaPelaRodada() may refuse it, and a Captura
 * gathers the bytes written and read until conclui() sets the outcome and emits trocaConcluida.
 * The constructor keeps the shared state current from the link's and modem's signals: the error
 * number, whether a call is up (also caught from a "NO CARRIER" in the incoming bytes), and
 * whether the line is busy. reservaRodada() and liberaRodada() hold and release the session for a
 * round, and ocupacaoMudou reports each change.
 */
#include "sessao/sessaoestacao.h"

#include "page/parametros.h"
#include "serial/cfgserial.h"
#include "serial/clock.h"
#include "serial/serialline.h"

#include <QLocale>

// What one command wrote and read, from the link itself, and when it began and ended.
class SessaoEstacao::Captura
{
public:
    // Marks the start on the clock's elapsed timer for the duration, and on its wall time for the
    // journal; every connection hangs on m_contexto, so it ends when the capture does.
    Captura(SessaoEstacao &sessao, TipoTroca tipo, const QString &comando, const Estacao &estacao)
        : m_sessao(sessao), m_inicioNs(sessao.relogio().nsecsElapsed())
    {
        m_troca.tipo = tipo;
        m_troca.comando = comando;
        m_troca.inicioUtcMs = sessao.relogio().currentDateTime().toMSecsSinceEpoch();
        m_troca.arquivo = estacao.arquivo;
        m_troca.letra = estacao.letra;
        m_troca.ident = estacao.ident;
        SerialLink &link = sessao.m_link;
        QObject::connect(&link, &SerialLink::escrito, &m_contexto,
                         [this](const QByteArray &bytes) { m_troca.enviado += bytes; });
        QObject::connect(&link, &SerialLink::recebido, &m_contexto,
                         [this](const QByteArray &bytes) { m_troca.recebido += bytes; });
        QObject::connect(&link, &SerialLink::linhaPerdida, &m_contexto, [this] { m_perdida = true; });
    }

    // Lost when the link reported a loss during the capture, or when the line is not open now.
    bool perdida() const { return m_perdida || !m_sessao.m_link.line().isOpen(); }

    // Ends the capture and tells the journal.
    Troca conclui(Desfecho desfecho)
    {
        // Disconnects before emitting, so bytes that arrive after the end are not added to an
        // exchange the journal already holds.
        QObject::disconnect(&m_sessao.m_link, nullptr, &m_contexto, nullptr);
        m_troca.desfecho = desfecho;
        // Nanoseconds to whole milliseconds, truncated: 2,499,999,999 ns gives 2499 ms.
        m_troca.duracaoMs = (m_sessao.relogio().nsecsElapsed() - m_inicioNs) / 1000000;
        Q_EMIT m_sessao.trocaConcluida(m_troca);
        return m_troca;
    }
    // Answered, silent or lost, by what came back.
    Troca concluiPelaResposta()
    {
        // A failed write or a lost line outranks any answer; otherwise an empty reception means
        // Silenciosa.
        if (m_troca.numErro != 0 || perdida())
            return conclui(Desfecho::PortaPerdida);
        return conclui(m_troca.recebido.isEmpty() ? Desfecho::Silenciosa : Desfecho::Respondida);
    }

    Troca &troca() { return m_troca; }

private:
    SessaoEstacao &m_sessao;
    QObject m_contexto; // the connections live as long as the capture
    Troca m_troca;
    qint64 m_inicioNs;
    bool m_perdida = false;
};

SessaoEstacao::SessaoEstacao(SerialLine &line, Clock &clock, QObject *parent)
    : QObject(parent), m_link(line, clock), m_modem(m_link)
{
    // Registered so Troca and Estacao can travel through queued connections to other threads.
    qRegisterMetaType<Troca>();
    qRegisterMetaType<Estacao>();
    connect(&m_link, &SerialLink::falhaEscrita, this,
            [this](qint16 n) { m_numErro = numErroAposEscrita(m_numErro, n, m_link.line().isOpen()); });
    connect(&m_link, &SerialLink::linhaPerdida, this, [this](qint16 n) {
        m_numErro = n;
        perdeChamada();
        Q_EMIT portaPerdida(n);
    });
    // A modem that loses the carrier says so on the line, during an exchange or between them.
    connect(&m_link, &SerialLink::recebido, this, [this](const QByteArray &novos) {
        static const QByteArray kSemPortadora = QByteArrayLiteral("NO CARRIER");
        // Looks only while a call is up. Keeping the last size-1 bytes finds a code split between
        // reads: "...NO CAR" leaves "NO CAR" in the tail, and the next "RIER" completes "NO
        // CARRIER".
        if (!m_conectado)
            return;
        m_caudaRecebida += novos;
        if (m_caudaRecebida.contains(kSemPortadora))
            perdeChamada();
        else
            m_caudaRecebida = m_caudaRecebida.right(kSemPortadora.size() - 1);
    });
    connect(&m_link, &SerialLink::ocupacaoMudou, this, &SessaoEstacao::avaliaOcupacao);
    connect(&m_modem, &Modem::conexao, this, [this](bool conectado) {
        // chamadaMudou goes out only on a real change, but the tail is cleared on every report, so
        // bytes from before a call are never searched.
        const bool mudou = conectado != m_conectado;
        m_conectado = conectado;
        m_caudaRecebida.clear();
        if (mudou)
            Q_EMIT chamadaMudou(conectado);
    });
}

void SessaoEstacao::perdeChamada()
{
    m_caudaRecebida.clear();
    // When no call is up, this only clears the tail, so a second NO CARRIER or loss emits nothing.
    if (!m_conectado)
        return;
    m_conectado = false;
    Q_EMIT chamadaMudou(false);
    Q_EMIT chamadaPerdida();
}

void SessaoEstacao::setEstacao(const Estacao &estacao)
{
    // The defaulted operator== compares all six fields, so an identical station emits nothing.
    if (estacao == m_estacao)
        return;
    m_estacao = estacao;
    Q_EMIT estacaoMudou(m_estacao);
}

void SessaoEstacao::mudaEstacao(QString Estacao::*campo, const QString &valor)
{
    // The pointer to a member lets each setter share the same compare, assign and emit.
    if (m_estacao.*campo == valor)
        return;
    m_estacao.*campo = valor;
    Q_EMIT estacaoMudou(m_estacao);
}

void SessaoEstacao::setArquivo(const QString &arquivo)
{
    mudaEstacao(&Estacao::arquivo, arquivo);
}

void SessaoEstacao::setLetra(const QString &letra)
{
    mudaEstacao(&Estacao::letra, letra);
}

void SessaoEstacao::setIdent(const QString &ident)
{
    mudaEstacao(&Estacao::ident, ident);
}

void SessaoEstacao::setFone(const QString &fone)
{
    mudaEstacao(&Estacao::fone, fone);
}

void SessaoEstacao::setPrefixo(const QString &prefixo)
{
    mudaEstacao(&Estacao::prefixo, prefixo);
}

void SessaoEstacao::setCfgSerial(const QString &cfg)
{
    mudaEstacao(&Estacao::cfgSerial, cfg);
}

bool SessaoEstacao::modoModem() const
{
    return CfgSerial::modoModem(m_estacao.cfgSerial);
}

void SessaoEstacao::registraFalha(qint16 numErro)
{
    // A zero is ignored, so a success does not erase the last failure.
    if (numErro != 0)
        m_numErro = numErro;
}

void SessaoEstacao::setUltimaLeitura(const QString &texto)
{
    if (texto == m_ultimaLeitura)
        return;
    m_ultimaLeitura = texto;
    Q_EMIT ultimaLeituraMudou(texto);
}

void SessaoEstacao::carimbaLeitura(const QDateTime &quando)
{
    // The stamp uses the default locale of the process.
    setUltimaLeitura(MarcaUltimaLeitura(quando, QLocale()));
}

void SessaoEstacao::avaliaOcupacao()
{
    const bool agora = ocupada();
    // m_ocupada holds the last value signalled, so the signal goes out only on a change.
    if (agora == m_ocupada)
        return;
    m_ocupada = agora;
    Q_EMIT ocupacaoMudou(agora);
}

bool SessaoEstacao::reservaRodada()
{
    // Refused when the link is busy, when a round already holds the session, or in read-only mode.
    if (ocupada() || m_somenteLeitura)
        return false;
    m_rodada = true;
    avaliaOcupacao();
    return true;
}

void SessaoEstacao::liberaRodada()
{
    m_rodada = false;
    avaliaOcupacao();
}

void SessaoEstacao::avisaReabertura(const QString &dispositivo)
{
    m_numErro = 0;
    Q_EMIT portaReaberta(dispositivo);
}

const Estacao &SessaoEstacao::estacaoDe(const Pedido &pedido) const
{
    // When the request names its own station, the result refers to it, so it is valid only while
    // that Estacao lives.
    return pedido.estacao ? *pedido.estacao : m_estacao;
}

bool SessaoEstacao::recusaPelaRodada(const Pedido &pedido) const
{
    // Read-only mode refuses everything; a round refuses only the user's commands, so its own
    // requests pass.
    return m_somenteLeitura || (m_rodada && pedido.origem == Origem::Usuario);
}

Troca SessaoEstacao::recusa(TipoTroca tipo, const QString &comando, const Estacao &estacao)
{
    // A refusal still goes through a Captura, so the journal gets a Recusada exchange with nothing
    // sent.
    Captura captura(*this, tipo, comando, estacao);
    return captura.conclui(Desfecho::Recusada);
}

bool SessaoEstacao::precisaDiscar(const Pedido &pedido) const
{
    // Uses the requested station's settings but the session's own call state.
    return CfgSerial::modoModem(estacaoDe(pedido).cfgSerial) && !m_conectado;
}

Troca SessaoEstacao::troca(TipoTroca tipo, const QString &comando, const Pedido &pedido)
{
    const Estacao &estacao = estacaoDe(pedido);
    if (recusaPelaRodada(pedido))
        return recusa(tipo, comando, estacao);
    // Copies: a station changed by a window while the exchange waits does not change the request.
    const QString letra = estacao.letra;
    const QString ident = estacao.ident;
    Captura captura(*this, tipo, comando, estacao);
    const RespostaEstacao resposta = ComunicaEstacao(m_link, tipo, letra, ident, comando);
    // An exchange the link refused ends as Recusada, with no answer or error number recorded.
    if (resposta.recusada)
        return captura.conclui(Desfecho::Recusada);
    captura.troca().resposta = resposta.texto;
    captura.troca().numErro = resposta.numErro;
    return captura.concluiPelaResposta();
}

Troca SessaoEstacao::leVariaveis(const Pedido &pedido)
{
    return troca(TipoTroca::Variaveis, kComandoBloco, pedido);
}

Troca SessaoEstacao::leParametros(const Pedido &pedido)
{
    return troca(TipoTroca::Parametros, kComandoParametros, pedido);
}

Troca SessaoEstacao::leRelatorio(const Pedido &pedido)
{
    return troca(TipoTroca::Relatorio, kComandoBloco, pedido);
}

Troca SessaoEstacao::console(const QString &comando, const Pedido &pedido)
{
    return troca(TipoTroca::Console, comando, pedido);
}

Troca SessaoEstacao::enviaParametro(const QString &comando, const Pedido &pedido)
{
    return troca(TipoTroca::EnvioParametro, comando, pedido);
}

Troca SessaoEstacao::disca(const Pedido &pedido)
{
    const Estacao &estacao = estacaoDe(pedido);
    // Copied before the dial, for the same reason as in troca().
    const QString prefixo = estacao.prefixo;
    const QString fone = estacao.fone;
    if (recusaPelaRodada(pedido))
        return recusa(TipoTroca::Discagem, prefixo + fone, estacao);
    Captura captura(*this, TipoTroca::Discagem, prefixo + fone, estacao);
    const bool conectou = m_modem.Disca(prefixo, fone);
    // A dial the modem refused ends as Recusada with no result code; any other gets the modem's
    // code.
    if (m_modem.ultimaRecusada())
        return captura.conclui(Desfecho::Recusada);
    captura.troca().codigoModem = m_modem.ultimoCodigo();
    if (conectou)
        return captura.conclui(Desfecho::Respondida);
    // A dial that did not connect is PortaPerdida when the line went, otherwise DiscagemFalhou.
    return captura.conclui(captura.perdida() ? Desfecho::PortaPerdida : Desfecho::DiscagemFalhou);
}

Troca SessaoEstacao::desliga(const Pedido &pedido)
{
    const Estacao &estacao = estacaoDe(pedido);
    // This text only names the exchange in the journal; Desliga() is not given it.
    const QString comando = QStringLiteral("+++ath");
    if (recusaPelaRodada(pedido))
        return recusa(TipoTroca::Desligamento, comando, estacao);
    Captura captura(*this, TipoTroca::Desligamento, comando, estacao);
    m_modem.Desliga();
    if (m_modem.ultimaRecusada())
        return captura.conclui(Desfecho::Recusada);
    captura.troca().codigoModem = m_modem.ultimoCodigo();
    return captura.concluiPelaResposta();
}

Troca SessaoEstacao::comandoModem(const QString &comando, const Pedido &pedido)
{
    const Estacao &estacao = estacaoDe(pedido);
    if (recusaPelaRodada(pedido))
        return recusa(TipoTroca::ComandoModem, comando, estacao);
    Captura captura(*this, TipoTroca::ComandoModem, comando, estacao);
    // The result code is kept before the refusal check, but a refused command ends as Recusada all
    // the same.
    captura.troca().codigoModem = m_modem.ComandoModem(comando);
    if (m_modem.ultimaRecusada())
        return captura.conclui(Desfecho::Recusada);
    return captura.concluiPelaResposta();
}

bool SessaoEstacao::discaSePreciso(const Pedido &pedido)
{
    if (!precisaDiscar(pedido))
        return true;
    // True also when the dial went out but did not connect; only a refused dial gives false.
    return !disca(pedido).recusada();
}

ResultadoPorta SessaoEstacao::configuraPorta(const Pedido &pedido)
{
    // A refusal leaves m_numErro as it was.
    if (recusaPelaRodada(pedido)) {
        ResultadoPorta r;
        r.resultado = Resultado::Recusado;
        return r;
    }
    const ResultadoPorta r = ConfiguraPorta(m_link, estacaoDe(pedido).cfgSerial);
    // Only a finished configuration records its error number; any other result keeps the former
    // one.
    if (r.resultado == Resultado::Feito)
        m_numErro = r.numErro;
    return r;
}
