#pragma once
// The collector: a run of the program (Programa) with no window, on the program's folder. It
// takes the folder as the window does (its lock, "QLM.INI" and its port map, the preferences),
// runs the round's schedule or one round now, lets the run's forwarder send to the server, and
// says each event in one line with its time: what a service's journal keeps. The rows it stores
// are the run's own, the same as the window's round stores. Core layer (QtCore).

#include <QObject>
#include <QString>

#include <functional>

class CentralAlarmes;
class Programa;
struct ConfigRonda;
struct EstacaoRonda;
struct RelatorioRonda;

class Coletor : public QObject
{
    Q_OBJECT
public:
    // The process's exit status (sysexits' EX_TEMPFAIL for a held folder, so a timer tries again).
    enum Saida { Lidas = 0, NaoLidas = 1, Configuracao = 2, PastaEmUso = 75 };

    // escreve: one event's line, time included, without its line end.
    Coletor(Programa &programa, std::function<void(const QString &)> escreve, QObject *parent = nullptr);

    // Takes the folder, starts the run and loads "QLM.INI". Answers Lidas when ready, else the
    // exit status with its reason in *erro.
    Saida prepara(QString *erro);
    // One round of the configured stations now; `concluido` at its end. False, with the reason,
    // when the settings name no station.
    bool agora(QString *erro);
    // The round's schedule from the preferences, for as long as the process runs. False, with the
    // reason, when the settings name no station or no time.
    bool servico(QString *erro);
    // SIGHUP: the preferences again (the schedule, the server), a running round left alone.
    void rele();
    // SIGTERM: the station being collected goes on up to its hang-up; then `concluido(Lidas)`.
    void termina();

    // Alarms begun and ended, said in the lines too, once the run keeps them.
    void ligaAlarmes(CentralAlarmes &central);

Q_SIGNALS:
    void concluido(int status);

private:
    bool configuracao(ConfigRonda &config, bool comHorario, QString *erro);
    void diz(const QString &texto);
    void aoTerminar(const RelatorioRonda &relatorio);

    Programa &m_programa;
    std::function<void(const QString &)> m_escreve;
    int m_estacoes = 0; // in the round as last read
    bool m_umaVez = false;
    bool m_terminando = false;
    QString m_estadoServidor;
};

// "Estação B 0001 (pasta/estacao1.dat): lida na 1ª tentativa", as the lines say it.
QString textoEstacaoRonda(const EstacaoRonda &estacao);
