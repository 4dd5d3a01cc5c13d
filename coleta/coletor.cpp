/*
 * Runs the program without its window as a collector. Rounds, alarms, server state and notices
 * from Programa become timestamped lines passed to the escreve callback. prepara checks the
 * folder's lock, loads QLM.INI and starts the program. agora then runs a single round and servico
 * arms the schedule, both from the round settings in the preferences. rele re-reads those settings
 * and termina stops; concluido reports the outcome either at once or from aoTerminar when the
 * running round ends.
 */
#include "coleta/coletor.h"

#include "alarmes/centralalarmes.h"
#include "programa/programa.h"
#include "ronda/configronda.h"
#include "ronda/retomadaagenda.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "servidor/encaminhador.h"
#include "store/errors.h"
#include "store/linestore.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kQlmIni = QStringLiteral("QLM.INI");

QString quando(const QDateTime &instante)
{
    return instante.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// simplified collapses the double space left by an empty part: an empty letra with ident "B1"
// gives "Estação B1".
QString nomeEstacao(const ChaveEstacao &chave)
{
    return QStringLiteral("Estação %1 %2").arg(chave.letra, chave.ident).simplified();
}
} // namespace

QString textoEstacaoRonda(const EstacaoRonda &e)
{
    // With a station name, only the file's base name follows it in parentheses; without one, the
    // full path in native separators stands in.
    const QString nome = e.estacao.isEmpty()
                             ? QDir::toNativeSeparators(e.arquivo)
                             : QStringLiteral("%1 (%2)").arg(e.estacao, QFileInfo(e.arquivo).fileName());
    QString r = QStringLiteral("%1: %2").arg(nome, textoDesfecho(e.desfecho));
    // The attempt count appears only when positive, in the singular for 1.
    if (e.tentativas > 0)
        r += e.tentativas == 1 ? QStringLiteral(", 1 tentativa") : QStringLiteral(", %1 tentativas").arg(e.tentativas);
    if (!e.detalhe.isEmpty())
        r += QStringLiteral(" (%1)").arg(e.detalhe);
    if (!e.alarmes.isEmpty())
        r += QStringLiteral(" — alarmes: %1").arg(e.alarmes.join(QStringLiteral("; ")));
    return r;
}

Coletor::Coletor(Programa &programa, std::function<void(const QString &)> escreve, QObject *parent)
    : QObject(parent), m_programa(programa), m_escreve(std::move(escreve))
{
    Ronda &ronda = m_programa.ronda();
    connect(&ronda, &Ronda::iniciada, this, [this] {
        // m_estacoes is the count set by the latest configuracao call.
        const int n = m_estacoes;
        diz(QStringLiteral("Ronda iniciada: %1 %2")
                .arg(n)
                .arg(n == 1 ? QStringLiteral("estação") : QStringLiteral("estações")));
    });
    connect(&ronda, &Ronda::estacaoConcluida, this, [this](const EstacaoRonda &e) { diz(textoEstacaoRonda(e)); });
    connect(&ronda, &Ronda::terminada, this, &Coletor::aoTerminar);
    connect(&ronda, &Ronda::agendamento, this, [this](const QDateTime &proximo) {
        // With no next time, or while shutting down, nothing is printed.
        if (proximo.isValid() && !m_terminando)
            diz(QStringLiteral("Próxima ronda: %1").arg(quando(proximo)));
    });
    connect(&m_programa, &Programa::aviso, this, [this](const QString &texto) { diz(texto); });
    ligaAlarmes(m_programa.alarmes());
}

void Coletor::diz(const QString &texto)
{
    const QDateTime agora = m_programa.sessao().relogio().currentDateTime();
    m_escreve(agora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + texto);
}

Coletor::Saida Coletor::prepara(QString *erro)
{
    const ProtecaoArquivos::Trava trava = m_programa.protecao().trava();
    // Either of these two lock states refuses the start with PastaEmUso.
    if (trava == ProtecaoArquivos::Trava::EmUso || trava == ProtecaoArquivos::Trava::Coleta) {
        *erro =
            QStringLiteral("a pasta %1 está em uso por outro QLM").arg(QDir::toNativeSeparators(m_programa.pasta()));
        return PastaEmUso;
    }
    // Station files named without a folder lie in the program's folder, as for the window.
    QDir::setCurrent(m_programa.pasta());
    const QString ini = m_programa.caminho(kQlmIni);
    const qint16 n = m_programa.carregaTabela(ini, Tabela::Configuracao);
    // A missing QLM.INI is not an error; only a file that exists and failed to load stops here.
    if (n != 0 && QFileInfo::exists(ini)) {
        *erro = QStringLiteral("\"QLM.INI\" não pôde ser lido: %1").arg(caixaErro(n).texto.simplified());
        return Configuracao;
    }
    m_programa.setRetomaAgenda(false); // the collector arms the schedule itself
    m_programa.inicia();
    if (ServidorLeituras *servidor = m_programa.servidor()) {
        connect(servidor, &ServidorLeituras::estado, this, [this](const QString &texto) {
            // Only a change in the server's state text is logged, so repeated reports stay silent.
            if (texto != m_estadoServidor)
                diz(texto);
            m_estadoServidor = texto;
        });
    }
    diz(QStringLiteral("Coletor na pasta %1").arg(QDir::toNativeSeparators(m_programa.pasta())));
    return Lidas;
}

bool Coletor::configuracao(ConfigRonda &config, bool comHorario, QString *erro)
{
    QSettings &preferencias = m_programa.preferencias().settings();
    // sync reloads settings changed on disk, so edits made in a running qlm are seen.
    preferencias.sync();
    config = leConfigRonda(preferencias);
    // Set even when the list is empty; the round-started message uses it.
    m_estacoes = int(config.arquivos.size());
    if (config.arquivos.isEmpty()) {
        *erro = QStringLiteral("nenhuma estação na ronda de coleta (escolha-as em \"Ronda de Coleta\" no qlm)");
        return false;
    }
    if (comHorario && config.agenda.quando == Agenda::Quando::Agora) {
        *erro = QStringLiteral("a ronda de coleta não tem horário (escolha-o em \"Ronda de Coleta\" no qlm, ou "
                               "use --agora)");
        return false;
    }
    return true;
}

bool Coletor::agora(QString *erro)
{
    ConfigRonda config;
    if (!configuracao(config, false, erro))
        return false;
    // Set before the start, it makes aoTerminar report the result and rele leave the schedule
    // alone.
    m_umaVez = true;
    if (!m_programa.ronda().inicia(config)) {
        *erro = QStringLiteral("a linha está ocupada");
        return false;
    }
    return true;
}

bool Coletor::servico(QString *erro)
{
    ConfigRonda config;
    if (!configuracao(config, true, erro))
        return false;
    return m_programa.ronda().agenda(config);
}

void Coletor::rele()
{
    diz(QStringLiteral("Preferências lidas de novo"));
    // The server's settings are reapplied in both modes; only the schedule depends on single-run
    // mode.
    if (ServidorLeituras *servidor = m_programa.servidor())
        servidor->aplica();
    if (m_umaVez)
        return;
    QString erro;
    ConfigRonda config;
    if (!configuracao(config, true, &erro)) {
        diz(QStringLiteral("Ronda sem efeito: %1").arg(erro));
        return;
    }
    // A running round ends as it began; the new schedule counts from now.
    if (!m_programa.ronda().emAndamento())
        m_programa.ronda().agenda(config);
}

void Coletor::termina()
{
    // A second call does nothing, so this path emits concluido at most once.
    if (m_terminando)
        return;
    m_terminando = true;
    m_programa.retomada().encerrando(); // a schedule stays armed for the next run
    Ronda &ronda = m_programa.ronda();
    // With no round running, concluido comes at once; otherwise it waits for the round's
    // terminada, handled by aoTerminar.
    if (!ronda.emAndamento()) {
        ronda.para(); // the schedule
        diz(QStringLiteral("Coletor encerrado"));
        Q_EMIT concluido(Lidas);
        return;
    }
    diz(QStringLiteral("Encerrando: a estação em curso termina com seu desligamento"));
    ronda.para();
}

void Coletor::aoTerminar(const RelatorioRonda &relatorio)
{
    const int n = int(relatorio.estacoes.size());
    diz(QStringLiteral("Ronda terminada%1: %2 de %3 lidas")
            .arg(relatorio.parada ? QStringLiteral(" (parada)") : QString())
            .arg(relatorio.lidas())
            .arg(n));
    // Shutting down always reports Lidas. A single run reports NaoLidas unless every station was
    // read, e.g. 3 of 4. In service mode nothing is emitted.
    if (m_terminando) {
        diz(QStringLiteral("Coletor encerrado"));
        Q_EMIT concluido(Lidas);
    } else if (m_umaVez) {
        Q_EMIT concluido(relatorio.lidas() == n ? Lidas : NaoLidas);
    }
}

void Coletor::ligaAlarmes(CentralAlarmes &central)
{
    connect(&central, &CentralAlarmes::alarmeComecou, this, [this](const AlarmeGravado &a) {
        // The item's title and its colon are left out when the title is empty.
        const QString item = a.titulo.isEmpty() ? QString() : a.titulo + QStringLiteral(": ");
        diz(QStringLiteral("Alarme: %1 — %2%3").arg(nomeEstacao(a.estacao), item, a.texto));
    });
    connect(&central, &CentralAlarmes::alarmeTerminou, this, [this](const EventoAlarme &e) {
        const QString item = e.titulo.isEmpty() ? QString() : e.titulo + QStringLiteral(": ");
        diz(QStringLiteral("Fim de alarme: %1 — %2%3").arg(nomeEstacao(e.estacao), item, e.texto));
    });
}
