/*
 * Runs a round: the configured station files are read one after another, each step handed to the
 * executor and continued in aoConcluir when its answer arrives, with one timer for pauses and one
 * for the schedule. m_etapa tells aoConcluir and aoPausar which step is pending, and the station's
 * state lives in m_atual, created by carrega and reset by proxima and termina. A station ends in
 * fechaEstacao, which appends its row to the report and signals it; then proxima takes the next
 * file, or termina frees the line and emits the report. The executor's line is held from inicia
 * until termina.
 */
#include "ronda/ronda.h"

#include "historico/historico.h"
#include "page/itenspagina.h"
#include "protocol/comandos.h"
#include "page/parametros.h"
#include "ronda/agenda.h"
#include "ronda/executorestacao.h"
#include "serial/cfgserial.h"
#include "serial/clock.h"
#include "store/errors.h"
#include "store/linestore.h"
#include "store/registroestacao.h"

#include <algorithm>
#include <limits>

namespace {

// Any code not named here, an empty one included, counts as FalhaModem; the comparison is exact,
// so the code must arrive trimmed.
DesfechoRonda desfechoDiscagem(const QString &codigo)
{
    if (codigo == QLatin1String("BUSY"))
        return DesfechoRonda::Ocupada;
    if (codigo == QLatin1String("NO CARRIER"))
        return DesfechoRonda::SemPortadora;
    if (codigo == QLatin1String("NO ANSWER"))
        return DesfechoRonda::NaoAtende;
    if (codigo == QLatin1String("NO DIALTONE"))
        return DesfechoRonda::SemTom;
    return DesfechoRonda::FalhaModem;
}

// Uses the error box's text for the number and falls back to the default description when the box
// has none.
QString textoErro(qint16 numErro)
{
    const CaixaErro caixa = caixaErro(numErro);
    return caixa.texto.isEmpty() ? descricaoPadrao(numErro) : caixa.texto;
}
} // namespace

// The station being read: its file's table (never written back) and what the round took from it.
struct Ronda::Atual
{
    LineStore store;
    QString cfg;
    QString prefixo;
    QString fone;
    // Taken from the port configuration: only then is a dial step run before reading.
    bool modem = false;
    ItensPagina itens;
    EstacaoRonda linha;
    LeituraEstacao leitura;
    // Counts from 1 once tentativa runs, up to m_config.tentativas.
    int tentativa = 0;
    // Set when a dial was sent in this try, so the call is hung up whatever the outcome.
    bool discou = false;
    DesfechoRonda desfecho = DesfechoRonda::NaoLida; // the current try's, once known
    QString detalhe;
};

// m_pausa serves both the pause between tries and the pause before the parameters; m_etapa tells
// them apart when it fires.
Ronda::Ronda(ExecutorEstacao &executor, Clock &clock, QObject *parent)
    : QObject(parent), m_executor(executor), m_clock(clock), m_pausa(clock.createTimer(this)),
      m_relogioAgenda(clock.createTimer(this))
{
    connect(&m_executor, &ExecutorEstacao::concluido, this, &Ronda::aoConcluir);
    connect(m_pausa, &ClockTimer::timeout, this, &Ronda::aoPausar);
    connect(m_relogioAgenda, &ClockTimer::timeout, this, &Ronda::aoAgendar);
}

Ronda::~Ronda()
{
    // A round destroyed while running still releases the line it reserved in inicia.
    if (m_rodando)
        m_executor.liberaLinha();
}

bool Ronda::emAndamento() const
{
    return m_rodando;
}

bool Ronda::inicia(const ConfigRonda &config)
{
    // A running round, or a line the executor will not reserve, refuses the start with no signal.
    if (m_rodando || !m_executor.reservaLinha())
        return false;
    m_config = config;
    // Example: 0 tries becomes 1, and a value above kMaxTentativas is cut to it.
    m_config.tentativas = qBound(1, m_config.tentativas, ConfigRonda::kMaxTentativas);
    m_relatorio = RelatorioRonda();
    m_relatorio.inicio = m_clock.currentDateTime();
    m_rodando = true;
    m_parar = false;
    // proxima increments first, so -1 makes the first file index 0.
    m_indice = -1;
    Q_EMIT iniciada();
    // The first station goes from the event loop, after the caller has its answer.
    QMetaObject::invokeMethod(this, &Ronda::proxima, Qt::QueuedConnection);
    return true;
}

bool Ronda::agenda(const ConfigRonda &config)
{
    m_relogioAgenda->stop();
    // An immediate start disarms any schedule and announces an invalid next start; the answer is
    // that of inicia.
    if (config.agenda.quando == Agenda::Quando::Agora) {
        m_agendada = false;
        m_proximo = QDateTime();
        Q_EMIT agendamento(m_proximo);
        return inicia(config);
    }
    m_agendada = true;
    m_configAgendada = config;
    // With no previous start, armaAgenda takes its base from the schedule kind.
    armaAgenda(QDateTime());
    return true;
}

void Ronda::para()
{
    // The schedule is disarmed even when no round runs, and the change is announced only if one
    // was armed.
    if (m_agendada || m_proximo.isValid()) {
        m_agendada = false;
        m_relogioAgenda->stop();
        m_proximo = QDateTime();
        Q_EMIT agendamento(m_proximo);
    }
    if (!m_rodando)
        return;
    m_parar = true;
    // Outside a pause a step is pending on the line, so the round stops after that station's last
    // answer, when proxima sees m_parar.
    if (m_etapa == Etapa::Pausa) {
        // Between two tries nothing is on the line: the station keeps its last outcome.
        m_pausa->stop();
        fechaEstacao(m_atual->desfecho, m_atual->detalhe);
        proxima();
    } else {
        mostra(QStringLiteral("parando depois desta estação"));
    }
}

void Ronda::armaAgenda(const QDateTime &ultimo)
{
    const QDateTime agora = m_clock.currentDateTime();
    // Every N hours counts from the press of "Iniciar" and then from each start.
    const QDateTime base = ultimo.isValid()                                              ? ultimo
                           : m_configAgendada.agenda.quando == Agenda::Quando::CadaHoras ? agora
                                                                                         : QDateTime();
    m_proximo = ::proximoInicio(m_configAgendada.agenda, agora, base);
    // The timer takes int milliseconds: a past start fires at once, and a wait beyond the int
    // range is cut, e.g. a start 30 days away (about 2.59e9 ms) fires after about 24.8 days and
    // aoAgendar then waits for the rest.
    m_relogioAgenda->start(int(std::clamp<qint64>(agora.msecsTo(m_proximo), 0, std::numeric_limits<int>::max())));
    Q_EMIT agendamento(m_proximo);
}

void Ronda::aoAgendar()
{
    // A timeout left over after para disarmed the schedule is ignored.
    if (!m_agendada)
        return;
    const QDateTime agora = m_clock.currentDateTime();
    const qint64 falta = agora.msecsTo(m_proximo);
    if (falta > 0) {
        // The wall clock was set back while the timer ran: wait for the rest.
        m_relogioAgenda->start(int(qMin<qint64>(falta, std::numeric_limits<int>::max())));
        return;
    }
    if (m_rodando) {
        // The previous round still runs: this start is skipped.
        armaAgenda(m_proximo);
        return;
    }
    const QDateTime inicio = m_proximo;
    // Here a refusal can only come from the line being held by another command: the start is tried
    // again after kEsperaLinhaOcupada, with m_proximo unchanged.
    if (!inicia(m_configAgendada)) {
        m_relogioAgenda->start(kEsperaLinhaOcupada);
        return;
    }
    // The next start counts from the scheduled time, not from when the round actually began.
    armaAgenda(inicio);
}

void Ronda::mostra(const QString &acao)
{
    const int n = int(m_config.arquivos.size());
    QString nome;
    if (m_atual)
        nome = m_atual->linha.estacao.isEmpty() ? m_atual->linha.arquivo : m_atual->linha.estacao;
    // Example: third of five files while reading gives "Ronda: 3 de 5 — Estação B 0001 — lendo
    // variáveis"; with no station loaded the name part is empty.
    Q_EMIT progresso(QStringLiteral("Ronda: %1 de %2 — %3 — %4").arg(m_indice + 1).arg(n).arg(nome, acao));
}

void Ronda::proxima()
{
    // Files that do not load are reported at once; the loop stops at the first station whose
    // steps have started, and its last step's answer brings the round back here.
    for (;;) {
        // Each pass drops the previous station's state before moving on.
        m_atual.reset();
        m_etapa = Etapa::Livre;
        ++m_indice;
        if (m_indice >= m_config.arquivos.size()) {
            termina();
            return;
        }
        if (m_parar) {
            // After Parar each remaining file gets a NaoLida row, signalled one by one, without
            // opening any file.
            for (; m_indice < m_config.arquivos.size(); ++m_indice) {
                EstacaoRonda e;
                e.arquivo = m_config.arquivos[m_indice];
                e.desfecho = DesfechoRonda::NaoLida;
                m_relatorio.estacoes.append(e);
                Q_EMIT estacaoConcluida(e);
            }
            termina();
            return;
        }
        // carrega answers false only after it closed the station as a file problem, so the loop
        // goes on to the next file.
        if (carrega(m_config.arquivos[m_indice]))
            return;
    }
}

bool Ronda::carrega(const QString &arquivo)
{
    m_atual = std::make_unique<Atual>();
    Atual &a = *m_atual;
    a.linha.arquivo = arquivo;
    a.linha.inicio = m_clock.currentDateTime();
    mostra(QStringLiteral("abrindo o arquivo"));

    const qint16 erro = a.store.CarregaLista(arquivo, Tabela::Estacao);
    if (erro != 0) {
        // Only the two not-found numbers mean absent; any other load error counts as illegible.
        const bool ausente = erro == Erro::ArquivoNaoEncontrado || erro == Erro::CaminhoNaoEncontrado;
        fechaEstacao(ausente ? DesfechoRonda::ArquivoAusente : DesfechoRonda::ArquivoIlegivel, textoErro(erro));
        return false;
    }
    a.cfg = a.store.LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 1);
    const QString registro = a.store.LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 2);
    // Both items of the first section must be present; a sentinel from either means the file holds
    // no usable station settings.
    if (ehSentinela(a.cfg) || ehSentinela(registro)) {
        fechaEstacao(DesfechoRonda::ArquivoIlegivel, QStringLiteral("sem configuração da estação"));
        return false;
    }
    const RegistroEstacao r = leRegistro(registro);
    a.leitura.arquivo = arquivo;
    a.leitura.letra = letraIndice(r.indice);
    a.leitura.ident = r.ident;
    a.leitura.leitura = m_config.leitura;
    a.linha.estacao = QStringLiteral("Estação %1 %2").arg(a.leitura.letra, r.ident);
    a.linha.letra = a.leitura.letra;
    a.linha.ident = r.ident;
    a.fone = r.fone;
    // The station record's own AT command wins over the prefix taken from the port configuration.
    a.prefixo = r.cmdAT.isEmpty() ? CfgSerial::prefixoDiscagem(a.cfg) : r.cmdAT;
    a.modem = CfgSerial::modoModem(a.cfg);
    a.itens = ItensPagina::CarregaItens(a.store.linhas(Tabela::Estacao));
    // The executor is told the station before its first step, since the steps run on it.
    m_executor.estacaoAtual(arquivo, a.leitura.letra, a.leitura.ident);
    tentativa();
    return true;
}

void Ronda::tentativa()
{
    Atual &a = *m_atual;
    // Each try starts with no dial and no outcome, so a try closed before learning one keeps
    // NaoLida.
    ++a.tentativa;
    a.discou = false;
    a.desfecho = DesfechoRonda::NaoLida;
    a.detalhe.clear();
    m_etapa = Etapa::Porta;
    mostra(a.tentativa > 1
               ? QStringLiteral("configurando a porta (tentativa %1 de %2)").arg(a.tentativa).arg(m_config.tentativas)
               : QStringLiteral("configurando a porta"));
    m_executor.configuraPorta(a.cfg);
}

void Ronda::primeiraLeitura()
{
    Atual &a = *m_atual;
    // Relatorio reads only the report; every other mode reads the variables first, and Geral adds
    // the parameters after a pause.
    if (m_config.leitura == LeituraRonda::Relatorio) {
        m_etapa = Etapa::Relatorio;
        mostra(QStringLiteral("lendo o relatório"));
        m_executor.comunica(TipoTroca::Relatorio, a.leitura.letra, a.leitura.ident, kComandoBloco);
    } else {
        m_etapa = Etapa::Variaveis;
        mostra(QStringLiteral("lendo variáveis"));
        m_executor.comunica(TipoTroca::Variaveis, a.leitura.letra, a.leitura.ident, kComandoBloco);
    }
}

void Ronda::aoConcluir(const ResultadoPasso &r)
{
    // An answer arriving with no station loaded, as after termina, is ignored.
    if (!m_atual)
        return;
    Atual &a = *m_atual;
    switch (m_etapa) {
    case Etapa::Porta:
        // A refusal means another command held the line and nothing was sent; an error number
        // means the port was lost.
        if (r.recusada)
            aposLeitura(DesfechoRonda::LinhaOcupada);
        else if (r.numErro != 0)
            aposLeitura(DesfechoRonda::PortaPerdida, textoErro(r.numErro));
        else if (a.modem) {
            m_etapa = Etapa::Discagem;
            a.discou = true;
            mostra(QStringLiteral("discando"));
            m_executor.disca(a.prefixo, a.fone);
        } else {
            primeiraLeitura();
        }
        return;
    case Etapa::Discagem:
        if (r.recusada)
            aposLeitura(DesfechoRonda::LinhaOcupada);
        else if (r.numErro != 0)
            aposLeitura(DesfechoRonda::PortaPerdida, textoErro(r.numErro));
        else if (r.texto.contains(QLatin1String("CONNECT")))
            primeiraLeitura();
        else
            aposLeitura(desfechoDiscagem(r.texto), r.texto);
        return;
    case Etapa::Variaveis: {
        if (r.recusada || r.numErro != 0) {
            aposLeitura(r.recusada ? DesfechoRonda::LinhaOcupada : DesfechoRonda::PortaPerdida,
                        r.recusada ? QString() : textoErro(r.numErro));
            return;
        }
        const RespostaPreparada bloco = PreparaResposta(r.texto);
        // A block with no items means the station did not answer: Muda, which may be retried.
        if (bloco.quantidade() == 0) {
            aposLeitura(DesfechoRonda::Muda);
            return;
        }
        a.leitura.momento = m_clock.currentDateTime();
        a.leitura.resposta = r.texto;
        a.leitura.valores = valoresLidos(a.itens, bloco, separadorDecimal());
        if (m_config.leitura == LeituraRonda::Geral) {
            // In Geral the call stays up for kPausaGeral; aoPausar then sends the parameter
            // command.
            m_etapa = Etapa::PausaGeral;
            m_pausa->start(kPausaGeral);
        } else {
            aposLeitura(DesfechoRonda::Lida);
        }
        return;
    }
    case Etapa::Parametros:
        // The variables are read: a parameter answer that fails leaves the parameters empty.
        if (!r.recusada && r.numErro == 0) {
            // The same records as the page's "Parâmetros" of that station file.
            const RespostaPreparada resposta = PreparaResposta(r.texto);
            a.leitura.parametros = leituraParametros(a.leitura.chave(), a.leitura.momento.toMSecsSinceEpoch(),
                                                     titulosLidos(a.store, resposta), resposta);
        }
        aposLeitura(DesfechoRonda::Lida);
        return;
    case Etapa::Relatorio:
        if (r.recusada || r.numErro != 0) {
            aposLeitura(r.recusada ? DesfechoRonda::LinhaOcupada : DesfechoRonda::PortaPerdida,
                        r.recusada ? QString() : textoErro(r.numErro));
        } else if (ehRelatorio(r.texto)) {
            a.leitura.momento = m_clock.currentDateTime();
            a.leitura.relatorio = r.texto;
            aposLeitura(DesfechoRonda::Lida);
        } else {
            aposLeitura(DesfechoRonda::Muda);
        }
        return;
    case Etapa::Desligamento:
        // The hang-up's answer is not examined; the outcome set before it stands.
        fechaTentativa();
        return;
    case Etapa::Livre:
    case Etapa::PausaGeral:
    case Etapa::Pausa:
        return; // no step of ours was running
    }
}

void Ronda::aoPausar()
{
    if (!m_atual)
        return;
    Atual &a = *m_atual;
    // The shared timer's timeout is routed by the step it was started for.
    if (m_etapa == Etapa::PausaGeral) {
        m_etapa = Etapa::Parametros;
        mostra(QStringLiteral("lendo parâmetros"));
        m_executor.comunica(TipoTroca::Parametros, a.leitura.letra, a.leitura.ident, kComandoParametros);
    } else if (m_etapa == Etapa::Pausa) {
        tentativa();
    }
}

void Ronda::aposLeitura(DesfechoRonda desfecho, const QString &detalhe)
{
    Atual &a = *m_atual;
    a.desfecho = desfecho;
    a.detalhe = detalhe;
    // Whatever happened after the dial, the call is hung up as "Desliga Fone" does.
    if (a.discou) {
        m_etapa = Etapa::Desligamento;
        mostra(QStringLiteral("desligando"));
        m_executor.desliga();
        return;
    }
    fechaTentativa();
}

void Ronda::fechaTentativa()
{
    Atual &a = *m_atual;
    // Example: with 3 tries and Ocupada on try 2, the station waits pausaSegundos then runs try 3;
    // on try 3, or after Parar, it closes with that outcome.
    if (desfechoRepetivel(a.desfecho) && a.tentativa < m_config.tentativas && !m_parar) {
        m_etapa = Etapa::Pausa;
        mostra(QStringLiteral("%1; nova tentativa em %2 s").arg(textoDesfecho(a.desfecho)).arg(m_config.pausaSegundos));
        m_pausa->start(m_config.pausaSegundos * 1000);
        return;
    }
    fechaEstacao(a.desfecho, a.detalhe);
    proxima();
}

void Ronda::fechaEstacao(DesfechoRonda desfecho, const QString &detalhe)
{
    Atual &a = *m_atual;
    m_etapa = Etapa::Livre;
    a.linha.fim = m_clock.currentDateTime();
    a.linha.tentativas = a.tentativa;
    a.linha.desfecho = desfecho;
    a.linha.detalhe = detalhe;
    if (desfecho == DesfechoRonda::Lida) {
        for (const ValorBloco &v : std::as_const(a.leitura.valores)) {
            // Alarms are collected only for a read station: a value with forma 2 whose non-empty
            // text appears in textosAlarme becomes "title: text".
            if (v.forma == 2 && !v.texto.isEmpty() && m_config.textosAlarme.contains(v.texto))
                a.linha.alarmes.append(v.titulo + QStringLiteral(": ") + v.texto);
        }
        // leituraEstacao comes before estacaoConcluida, so listeners get the reading before the
        // station's row.
        Q_EMIT leituraEstacao(a.leitura);
    }
    // The row joins the report before estacaoConcluida, which GravacaoRonda relies on to take the
    // row's place from the report's size.
    m_relatorio.estacoes.append(a.linha);
    mostra(textoDesfecho(desfecho));
    Q_EMIT estacaoConcluida(a.linha);
}

void Ronda::termina()
{
    m_atual.reset();
    m_etapa = Etapa::Livre;
    m_rodando = false;
    m_relatorio.fim = m_clock.currentDateTime();
    // The report records whether Parar ended it, then the flag is cleared for the next round.
    m_relatorio.parada = m_parar;
    m_parar = false;
    // The line is freed and m_rodando cleared before terminada, so a listener may start another
    // round from that signal.
    m_executor.liberaLinha();
    Q_EMIT progresso(
        QStringLiteral("Ronda: %1 de %2 estações lidas").arg(m_relatorio.lidas()).arg(m_config.arquivos.size()));
    Q_EMIT terminada(m_relatorio);
}
