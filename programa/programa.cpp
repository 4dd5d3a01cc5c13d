#include "programa/programa.h"

#include "alarmes/notificador.h"
#include "historico/historico.h"
#include "page/parametros.h"
#include "programa/chamadaautomatica.h"
#include "programa/contextosessao.h"
#include "ronda/executorsessao.h"
#include "ronda/gravacaoronda.h"
#include "ronda/retomadaagenda.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "servidor/encaminhador.h"
#include "store/errors.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>

namespace {
// How often a watching run looks at the file and the lock (ms): a reading shows within a second.
constexpr int kIntervaloAcompanhamento = 1000;
} // namespace

struct Programa::NucleoRonda
{
    NucleoRonda(SessaoEstacao &sessao, QSettings &preferencias)
        : executor(sessao), ronda(executor, sessao.relogio()), gravacao(ronda),
          retomada(ronda, preferencias, sessao.relogio())
    {
    }
    ExecutorSessao executor;
    Ronda ronda;
    GravacaoRonda gravacao;
    RetomadaAgenda retomada; // the schedule kept for the next run
};

Programa::Programa(const QString &pasta, SerialLine &line, Clock &clock, QObject *parent)
    : QObject(parent), m_pasta(QDir(pasta).absolutePath()), m_preferencias(m_pasta), m_protecao(m_pasta),
      m_sessao(line, clock), m_contexto(std::make_unique<ContextoSessao>(*this)),
      m_leituraPagina(new LeituraPagina(*m_contexto, this)), m_automatica(new LeituraAutomatica(clock, this)),
      m_ronda(std::make_unique<NucleoRonda>(m_sessao, m_preferencias.settings())),
      m_alarmes(std::make_unique<CentralAlarmes>(m_alarmesBanco, leConfigAlarmes(m_preferencias.settings())))
{
    m_chamada = new ChamadaAutomatica(m_sessao, *m_automatica, this);
    m_chamada->setIntervaloPorChamada(
        m_preferencias.settings()
            .value(kChaveIntervaloPorChamada, ChamadaAutomatica::kIntervaloPorChamadaPadrao)
            .toInt());
    connect(m_alarmes.get(), &CentralAlarmes::alarmeComecou, this,
            [this](const AlarmeGravado &alarme) { notificador().anuncia(alarme); });
    m_ronda->gravacao.setGravaLeitura([this](const LeituraVariaveis &leitura) { return gravaComAlarmes(leitura); });
    m_automatica->setLeitura(
        [this] { return m_chamada->tique([this] { return m_leituraPagina->leituraAutomatica(); }); });
    connect(&m_sessao, &SessaoEstacao::trocaConcluida, this, &Programa::gravaTroca);
    connect(&m_sessao, &SessaoEstacao::estacaoMudou, this, &Programa::estacaoMudou);
    connect(&m_sessao, &SessaoEstacao::portaPerdida, m_automatica,
            [this] { m_automatica->setEspera(LeituraAutomatica::Espera::PortaPerdida, true); });
    connect(&m_sessao, &SessaoEstacao::portaReaberta, m_automatica,
            [this] { m_automatica->setEspera(LeituraAutomatica::Espera::PortaPerdida, false); });
    connect(&m_banco, &BancoLeituras::falhaGravacao, this,
            [this](const QString &detalhe) { avisaFalha(QStringLiteral("Leituras não gravadas: %1").arg(detalhe)); });
    // The retries of a failed write run on the run's clock.
    m_banco.setRelogio(&clock);
    // A failed write closes the database, and a later one opens it again.
    connect(&m_banco, &BancoLeituras::estadoGravacaoMudou, this, [this] {
        ligaAlarmes();
        // Storing came back: "Info" no longer says that it failed, and a later failure is said.
        if (!m_falhaDita || !m_banco.aberto() || m_banco.aguardandoGravacao() > 0)
            return;
        m_falhaDita = false;
        Q_EMIT aviso(
            QStringLiteral("Leituras gravadas de novo em \"%1\"").arg(QFileInfo(m_banco.caminho()).fileName()));
    });
    connect(&m_ronda->ronda, &Ronda::terminada, this, [this] {
        // The round left the port with its last station's settings: the current station's again
        // (a run without a station, the collector's, has none to give it).
        if (m_sessao.arquivoAtual().isEmpty())
            return;
        const ResultadoPorta r = m_sessao.configuraPorta();
        if (r.resultado == Resultado::Feito && r.numErro != 0)
            Q_EMIT aviso(caixaErro(r.numErro).texto.simplified());
    });
}

Programa::~Programa()
{
    encerra();
    delete m_servidor; // stopped: waits a little for a batch in flight, with the database closed
}

QString Programa::caminho(const QString &arquivo) const
{
    return QDir(m_pasta).absoluteFilePath(arquivo);
}

ContextoPagina &Programa::contextoPagina()
{
    return *m_contexto;
}

Ronda &Programa::ronda()
{
    return m_ronda->ronda;
}

RetomadaAgenda &Programa::retomada()
{
    return m_ronda->retomada;
}

void Programa::setEspera(std::function<void(const QString &)> abre, std::function<void()> fecha)
{
    m_contexto->setEspera(std::move(abre), std::move(fecha));
}

QString Programa::textoRecusa() const
{
    return somenteLeitura() ? kAvisoColeta : kAvisoLinhaOcupada;
}

void Programa::inicia()
{
    if (somenteLeitura()) {
        // The collector has the line; this run never opens the port.
        m_sessao.setSomenteLeitura(true);
        m_coletaAtiva = true;
    }
    if (!m_banco.aberto()) {
        const QString texto = textoAbertura(m_banco.abre(caminho(kArquivoLeituras)));
        if (!texto.isEmpty())
            Q_EMIT erroArquivo(texto);
    }
    m_ronda->gravacao.setBanco(&m_banco); // the round stores into the same database
    ligaAlarmes();
    m_alarmes->retoma();                    // what a previous run left active is not begun again
    Q_EMIT m_alarmesBanco.alarmesMudaram(); // lists and counts read the opened file
    if (somenteLeitura()) {
        // Only the collector forwards, and arms the round's schedule.
        if (!m_acompanhamento) {
            connect(&m_banco, &BancoLeituras::outraGravacao, &m_alarmesBanco, &AlarmesBanco::alarmesMudaram);
            m_acompanhamento = m_sessao.relogio().createTimer(this);
            connect(m_acompanhamento, &ClockTimer::timeout, this, &Programa::acompanhaColeta);
        }
        m_banco.acompanha(); // the bearings: what is there now is shown as it is
        m_acompanhamento->start(kIntervaloAcompanhamento);
        return;
    }
    ligaServidor(m_banco); // and the server, when one is used, gets it all
    // A schedule the last run left armed is armed again (after a power cut, too).
    if (m_retomaAgenda)
        m_ronda->retomada.retoma();
}

void Programa::acompanhaColeta()
{
    m_banco.acompanha();
    const bool ativa = m_protecao.coletaAtiva();
    if (ativa != m_coletaAtiva) {
        m_coletaAtiva = ativa;
        Q_EMIT coletaMudou(ativa);
    }
    m_acompanhamento->start(kIntervaloAcompanhamento);
}

void Programa::ligaServidor(BancoLeituras &banco)
{
    delete m_servidor;
    m_servidor = new ServidorLeituras(m_pasta, m_preferencias.caminho(), this);
    // The file actually opened, which is not the usual one when that one was refused.
    m_servidor->setBancoLocal(banco.caminho());
    connect(&banco, &BancoLeituras::leituraGravada, m_servidor, &ServidorLeituras::avisa);
    connect(&banco, &BancoLeituras::parametrosGravados, m_servidor, &ServidorLeituras::avisa);
    connect(&banco, &BancoLeituras::trocaGravada, m_servidor, &ServidorLeituras::avisa);
    // An acknowledgement changes a row the server already holds.
    connect(&m_alarmesBanco, &AlarmesBanco::alarmesMudaram, m_servidor, &ServidorLeituras::avisa);
    m_servidor->aplica();
    Q_EMIT servidorLigado();
}

void Programa::encerra()
{
    if (m_encerrado)
        return;
    m_encerrado = true;
    if (m_acompanhamento)
        m_acompanhamento->stop();
    m_automatica->desliga();
    m_ronda->retomada.encerrando(); // the schedule stays armed for the next run
    Ronda &ronda = m_ronda->ronda;
    if (ronda.emAndamento()) {
        // Never a call left up: the round ends after its hang-up, in the event loop.
        QEventLoop espera;
        connect(&ronda, &Ronda::terminada, &espera, &QEventLoop::quit);
        ronda.para();
        if (ronda.emAndamento())
            espera.exec();
    }
    // The forwarder never waits for a batch in flight; what it had not sent stays marked unsent
    // in the local database, for the next run.
    if (m_servidor)
        m_servidor->para();
    m_alarmesBanco.setConexao({});
    m_alarmesLigados = false;
    m_banco.fecha();
}

qint16 Programa::carregaTabela(const QString &arquivo, qint16 tabela)
{
    const qint16 n = m_store.CarregaLista(arquivo, tabela);
    m_sessao.setNumErro(n);
    if (tabela == Tabela::Estacao)
        m_leituraPagina->carregaItens();
    return n;
}

void Programa::avisaFalha(const QString &texto)
{
    if (m_falhaDita)
        return;
    m_falhaDita = true;
    Q_EMIT aviso(texto);
}

QString Programa::caminhoEstacao(const QString &arquivo) const
{
    // "QLM.INI" may name the file without its folder: one station, one key, whatever the spelling.
    return arquivo.isEmpty() ? arquivo : QDir::cleanPath(caminho(arquivo));
}

ChaveEstacao Programa::chaveAtual() const
{
    ChaveEstacao chave = chaveEstacao(m_sessao.estacao());
    chave.arquivo = caminhoEstacao(chave.arquivo);
    return chave;
}

void Programa::gravaTroca(const Troca &troca)
{
    if (somenteLeitura())
        return; // a refused command is no exchange of the collector's journal
    RegistroTroca registro = registroTroca(troca);
    registro.estacao.arquivo = caminhoEstacao(registro.estacao.arquivo);
    Troca avaliada = troca;
    avaliada.arquivo = registro.estacao.arquivo; // one station, one key
    ligaAlarmes();
    m_alarmes->gravaTroca(m_banco, registro, avaliada);
}

void Programa::aplicaConfigAlarmes()
{
    const ConfigAlarmes config = leConfigAlarmes(m_preferencias.settings());
    if (config == m_alarmes->config())
        return;
    m_alarmes->setConfig(config);
    if (m_notificador)
        m_notificador->setAtivo(config.notificacoes);
}

Notificador &Programa::notificador()
{
    // The session bus only once there is something to announce.
    if (!m_notificador) {
        m_notificador = new Notificador(QDBusConnection::sessionBus(), this);
        m_notificador->setAtivo(m_alarmes->config().notificacoes);
    }
    return *m_notificador;
}

std::optional<qint64> Programa::gravaComAlarmes(const LeituraVariaveis &leitura)
{
    // The list of alarm texts may have been edited in the round's window.
    ligaAlarmes();
    aplicaConfigAlarmes();
    return m_alarmes->gravaLeitura(m_banco, leitura);
}

void Programa::ligaAlarmes()
{
    // The alarms' statements are prepared once per connection, and let go before it closes: a
    // failed write closes the database and a later one opens it again.
    const bool aberto = m_banco.aberto();
    if (aberto == m_alarmesLigados)
        return;
    m_alarmesLigados = aberto;
    m_alarmesBanco.setConexao(aberto ? m_banco.conexao() : QSqlDatabase());
}

void Programa::gravaLeitura(const ItensPagina &itens, const RespostaPreparada &bloco, const QDateTime &instante)
{
    LeituraVariaveis leitura =
        leituraVariaveis(chaveAtual(), instante.toMSecsSinceEpoch(), valoresLidos(itens, bloco, separadorDecimal()));
    // A timed reading keeps its interval: the trend's gaps follow it.
    if (m_automatica->lendo())
        leitura.intervalo = qint64(m_automatica->intervalo()) * 1000;
    gravaComAlarmes(leitura);
}

void Programa::gravaParametros(const RespostaPreparada &resposta, const QDateTime &instante)
{
    m_banco.gravaParametros(
        leituraParametros(chaveAtual(), instante.toMSecsSinceEpoch(), titulosParametros(m_store), resposta));
}

std::optional<LeituraLembrada> Programa::leituraLembrada(const ItensPagina &itens) const
{
    // From a damaged file set aside too, when the new one has none yet.
    const std::optional<UltimaLeitura> ultima = m_banco.ultimaLeituraLembrada(chaveAtual());
    if (!ultima)
        return std::nullopt;
    return lembraLeitura(*ultima, itens);
}

void Programa::estacaoMudou()
{
    const QString arquivo = m_sessao.arquivoAtual();
    if (arquivo == m_arquivo)
        return;
    // Another station file: its own interval, and no reading on a timer the user set for the last.
    m_arquivo = arquivo;
    m_automatica->desliga();
    m_automatica->setIntervalo(
        m_preferencias.settings().value(chaveIntervalo(arquivo), LeituraAutomatica::kIntervaloPadrao).toInt());
}

void Programa::mudaIntervalo(int segundos)
{
    if (somenteLeitura()) {
        Q_EMIT aviso(kAvisoColeta);
        return;
    }
    m_automatica->setIntervalo(segundos);
    QSettings &settings = m_preferencias.settings();
    settings.setValue(chaveIntervalo(m_sessao.arquivoAtual()), m_automatica->intervalo());
    // Written now, so that a full disk or a read-only file is said while the user is there.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        Q_EMIT erroArquivo(QStringLiteral("O intervalo não pôde ser gravado em \"%1\": o arquivo não aceita gravação "
                                          "ou o disco está cheio. O novo intervalo vale só até o programa fechar.")
                               .arg(QDir::toNativeSeparators(m_preferencias.caminho())));
    }
}
