#pragma once
// One run of the program without its windows: the program's folder and its preferences, the
// station file being worked on (the line tables), the station session, the readings database and
// what records into it (every exchange, every page reading), the page's reading, timed reading,
// the collection round with its schedule and recording, the forwarder to the readings server, and
// the alarms of every reading and exchange (announced on the desktop). On a folder the collector
// holds it only watches: the database's new rows are followed, nothing else is written.
// It starts them in order (inicia) and ends them in order (encerra: a running round first, which
// ends with its hang-up, then the forwarder, then the database). The main window shows it and
// sends it the user's commands; a program without windows runs it the same. Core layer (QtCore,
// QtSql).

#include "alarmes/centralalarmes.h"
#include "app/preferencias.h"
#include "app/protecaoarquivos.h"
#include "leituras/bancoleituras.h"
#include "leituras/registros.h"
#include "page/leituraautomatica.h"
#include "page/leiturapagina.h"
#include "sessao/sessaoestacao.h"
#include "store/linestore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ChamadaAutomatica;
class Clock;
class ClockTimer;
class ContextoSessao;
class RetomadaAgenda;
class Notificador;
class Ronda;
class SerialLine;
class ServidorLeituras;

class Programa : public QObject
{
    Q_OBJECT
public:
    // pasta: the folder of "QLM.INI", "QL_DAT.INI", "QL_STD.DAT", the preferences and the readings
    // database. line, clock: the port the session talks through and the time of its waits.
    Programa(const QString &pasta, SerialLine &line, Clock &clock, QObject *parent = nullptr);
    ~Programa() override;

    QString pasta() const { return m_pasta; }
    QString caminho(const QString &arquivo) const; // a name without folder lies in the program's folder
    Preferencias &preferencias() { return m_preferencias; }
    ProtecaoArquivos &protecao() { return m_protecao; }
    LineStore &store() { return m_store; }
    SessaoEstacao &sessao() { return m_sessao; }
    BancoLeituras &banco() { return m_banco; }
    ContextoPagina &contextoPagina();
    LeituraPagina &leituraPagina() { return *m_leituraPagina; }
    LeituraAutomatica &automatica() { return *m_automatica; }
    ChamadaAutomatica &chamadaAutomatica() { return *m_chamada; } // the call timed reading dials
    Ronda &ronda();
    RetomadaAgenda &retomada(); // the round's schedule kept for the next run
    ServidorLeituras *servidor() const { return m_servidor; }
    // The run's alarms: every reading (page, timed, round) and every exchange goes in.
    CentralAlarmes &alarmes() { return *m_alarmes; }
    // The desktop notification of an alarm that begins (made at the first one).
    Notificador &notificador();
    // The alarms' settings from the preferences again (after a window changed them).
    void aplicaConfigAlarmes();

    // The collector holds the folder (ProtecaoArquivos::Trava::Coleta): this run watches what it
    // stores and refuses every command of the line, the station files and the preferences.
    bool somenteLeitura() const { return m_protecao.somenteLeitura(); }
    // What a refused command says: the collector's text while watching, else the busy line's.
    QString textoRecusa() const;
    // While watching: whether a collector still holds the folder, as last looked.
    bool coletaAtiva() const { return m_coletaAtiva; }

    // Once the folder is ours: the readings database (a failure said once through `erroArquivo`) and
    // the forwarder to the readings server as the preferences say.
    void inicia();
    // Ends the run in order: a running round stops and is waited for (its hang-up goes out),
    // then the forwarder stops, then the database closes. Also done by the destructor.
    void encerra();
    // Whether inicia() arms again the round's schedule the last run left armed (the collector
    // arms its own).
    void setRetomaAgenda(bool retoma) { m_retomaAgenda = retoma; }
    // The forwarder over this database (tests give their own), replacing the former one.
    void ligaServidor(BancoLeituras &banco);

    // A file into one of the line tables; answers the error number, also kept by the session.
    // The station table gives the page its items again.
    qint16 carregaTabela(const QString &arquivo, qint16 tabela);

    // The current station's key, its file as a whole path (the journal's too).
    ChaveEstacao chaveAtual() const;
    // Timed reading's interval for the current station, kept in the preferences (never in the
    // station file); a preferences file that cannot be written is said through `erroArquivo`.
    void mudaIntervalo(int segundos);

    // The wait box of a page reading, when there is a window to show it.
    void setEspera(std::function<void(const QString &)> abre, std::function<void()> fecha);

Q_SIGNALS:
    // A short message for the user ("Info"): a refused command, a database failure, a port that
    // a round's end could not configure again.
    void aviso(const QString &texto);
    // A file of the program that could not be used or written (the readings database set aside
    // or refused, the preferences), once, for the box of file errors.
    void erroArquivo(const QString &texto);
    // A new forwarder was made (its state comes with ServidorLeituras::estado).
    void servidorLigado();
    // While watching: the collector stopped holding the folder, or one holds it again.
    void coletaMudou(bool ativa);

private:
    friend class ContextoSessao;
    struct NucleoRonda;
    QString caminhoEstacao(const QString &arquivo) const;
    void gravaTroca(const Troca &troca);
    void gravaLeitura(const ItensPagina &itens, const RespostaPreparada &bloco, const QDateTime &instante);
    void gravaParametros(const RespostaPreparada &resposta, const QDateTime &instante);
    std::optional<LeituraLembrada> leituraLembrada(const ItensPagina &itens) const;
    void estacaoMudou();
    void avisaFalha(const QString &texto);
    // The reading stored with the alarms it begins or ends (page, timed reading, round).
    std::optional<qint64> gravaComAlarmes(const LeituraVariaveis &leitura);
    void ligaAlarmes();
    void acompanhaColeta();

    QString m_pasta;
    Preferencias m_preferencias;
    ProtecaoArquivos m_protecao;
    LineStore m_store;
    SessaoEstacao m_sessao;
    BancoLeituras m_banco;
    std::unique_ptr<ContextoSessao> m_contexto;
    LeituraPagina *m_leituraPagina;
    LeituraAutomatica *m_automatica;
    ChamadaAutomatica *m_chamada = nullptr;
    // After the session, so that a running round gives it back before it goes.
    std::unique_ptr<NucleoRonda> m_ronda;
    AlarmesBanco m_alarmesBanco;
    std::unique_ptr<CentralAlarmes> m_alarmes;
    Notificador *m_notificador = nullptr;
    bool m_alarmesLigados = false; // the alarms' rows on the open database's connection
    ServidorLeituras *m_servidor = nullptr;
    QString m_arquivo;        // the station file whose interval is in use
    bool m_falhaDita = false; // a database failure is said once, until storing comes back
    bool m_encerrado = false;
    bool m_retomaAgenda = true;
    ClockTimer *m_acompanhamento = nullptr; // while watching: the look at the file and the lock
    bool m_coletaAtiva = false;
};
