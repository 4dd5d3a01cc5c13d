#pragma once
// The collection round: for each station file in order, loads it read-only into its own line
// table, and through the executor configures the port, dials (modem mode) or talks directly
// (local mode), reads as the round says, and hangs up; a station that is busy, does not connect
// or does not answer is tried again after the pause, up to its tries. "Parar" ends the round
// once the current station's steps (its hang-up included) are over. Waits are timers on the
// clock seam: nothing here blocks or polls. Core layer (QtCore only).

#include "leituras/registros.h"
#include "page/valoreslidos.h"
#include "ronda/configronda.h"
#include "ronda/relatorioronda.h"

#include <QDateTime>
#include <QObject>

#include <memory>

class Clock;
class ClockTimer;
class ExecutorEstacao;
struct ResultadoPasso;

// What one read station gave, for the readings database: as a page reading gives it.
struct LeituraEstacao
{
    QString arquivo;
    QString letra;
    QString ident;
    QDateTime momento; // when its answer came (wall clock)
    LeituraRonda leitura = LeituraRonda::Variaveis;
    QString resposta;             // the block answer as received (variables and "Geral")
    QList<ValorBloco> valores;    // one per display item, in the order of section #2#
    LeituraParametros parametros; // "Geral": one value per parameter reported, with its title
    QString relatorio;            // the report, as received

    ChaveEstacao chave() const { return {arquivo, letra, ident}; }
};

class Ronda : public QObject
{
    Q_OBJECT
public:
    Ronda(ExecutorEstacao &executor, Clock &clock, QObject *parent = nullptr);
    ~Ronda() override;

    // Starts a round now. False when one is running or another command holds the line.
    bool inicia(const ConfigRonda &config);
    // Arms the round's schedule; "Agora" starts it at once (false as for inicia). A later call
    // replaces the schedule.
    bool agenda(const ConfigRonda &config);
    // Ends a running round after the current station's steps, and disarms the schedule.
    void para();

    bool emAndamento() const;
    bool parando() const { return m_parar; }
    QDateTime proximoInicio() const { return m_proximo; } // invalid when nothing is armed
    const RelatorioRonda &relatorio() const { return m_relatorio; }

    // A scheduled start finding the line held tries again after this many ms.
    static constexpr int kEsperaLinhaOcupada = 60000;
Q_SIGNALS:
    // "Ronda: 3 de 12 — Estação B 0001 — discando"
    void progresso(const QString &texto);
    void leituraEstacao(const LeituraEstacao &leitura);
    void estacaoConcluida(const EstacaoRonda &estacao);
    void iniciada();
    void terminada(const RelatorioRonda &relatorio);
    // The next scheduled start; invalid when the schedule is disarmed.
    void agendamento(const QDateTime &proximo);

private:
    enum class Etapa { Livre, Porta, Discagem, Variaveis, PausaGeral, Parametros, Relatorio, Desligamento, Pausa };
    struct Atual;

    void proxima();
    bool carrega(const QString &arquivo); // false when the file gave no station
    void tentativa();
    void aoConcluir(const ResultadoPasso &r);
    void aoPausar();
    void primeiraLeitura();
    void aposLeitura(DesfechoRonda desfecho, const QString &detalhe = {});
    void fechaTentativa();
    void fechaEstacao(DesfechoRonda desfecho, const QString &detalhe);
    void termina();
    void armaAgenda(const QDateTime &ultimo);
    void aoAgendar();
    void mostra(const QString &acao);

    ExecutorEstacao &m_executor;
    Clock &m_clock;
    ClockTimer *m_pausa;
    ClockTimer *m_relogioAgenda;
    ConfigRonda m_config;
    RelatorioRonda m_relatorio;
    std::unique_ptr<Atual> m_atual;
    Etapa m_etapa = Etapa::Livre;
    int m_indice = -1;
    bool m_rodando = false;
    bool m_parar = false;
    // The schedule: what it runs, its next start and the start it counts from.
    bool m_agendada = false;
    ConfigRonda m_configAgendada;
    QDateTime m_proximo;
};
