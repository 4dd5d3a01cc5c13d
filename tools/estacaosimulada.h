#pragma once
// A simulated MTQ station. It listens for its own letter and identifier in the framing the
// program writes (ENQ or "&", the letter, the identifier and CR, the command and CR, and for
// a parameter reading the confirmation "0" and CR) and answers after a delay:
//   ENQ "3,3,3,3"        the block of variables  "V/10/20/30/" CR LF
//   ENQ "7,7,7,7" + "0"  the parameters          "P/1/2/3/" CR LF
//   ENQ "1,2, 5,120"     writes parameter 5      "P5=120 OK" CR LF
//   ENQ "0,2, 5,0"       reads parameter 5       "L/120/" CR LF
//   ENQ "2,..."          a few lines of help
//   "&" "3,3,3,3"        a report of several lines
// Anything addressed to another station is ignored; an unknown command answers "ERRO".
// With a wave (onda.h) the variables move with the station's time, which may run faster than the
// clock on the wall (setEscalaTempo) so that a day of readings passes in minutes.
// On cue, for a demo or a test of alarms: one variable takes a chosen value over a window of the
// station's time (Sinal), and the station falls silent after a number of answers (setSilencio).

#include "onda.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// A variable forced to a value from `deMs` until `ateMs` (simulated ms since the start; -1: for good).
struct Sinal
{
    int posicao = 0; // block position, 1-based; 0 for none
    QString valor;
    qint64 deMs = 0;
    qint64 ateMs = -1;
};

// "pos:valor:de[:ate]" in simulated seconds, as --alarme takes it; false when it does not read.
bool leSinal(const QString &texto, Sinal *sinal);

class EstacaoSimulada : public QObject
{
    Q_OBJECT
public:
    explicit EstacaoSimulada(QObject *parent = nullptr);

    // A small pumping station's block: level, flow, pressure, mains, pump, panel, counters, pump
    // states, door, battery, radio, phase fault and version, as the demo station file reads them.
    static QStringList variaveisDemo();

    void setLetra(QChar letra) { m_letra = letra; }
    void setIdent(const QString &ident) { m_ident = ident; }
    void setVariaveis(const QStringList &valores) { m_variaveis = valores; }
    void setParametros(const QStringList &valores) { m_parametros = valores; }
    void setAtraso(int ms) { m_atraso = ms; }
    void setOnda(const Onda &onda) { m_onda = onda; }
    void setEscalaTempo(double escala) { m_escala = escala; }
    void setSinal(const Sinal &sinal) { m_sinal = sinal; }
    // After `respostas` answers, the next `pedidos` requests get none (0: none ever again).
    void setSilencio(int respostas, int pedidos)
    {
        m_silencioApos = respostas;
        m_silencioPedidos = pedidos;
    }
    // Simulated milliseconds since the start; by default the wall clock times the scale.
    void setRelogio(std::function<qint64()> relogio) { m_relogio = std::move(relogio); }

    QChar letra() const { return m_letra; }
    QString ident() const { return m_ident; }
    const QStringList &parametros() const { return m_parametros; }
    const QStringList &variaveis() const { return m_variaveis; }
    const Onda &onda() const { return m_onda; }
    QStringList variaveisAgora() const; // as the block would answer them now

    void recebe(const QByteArray &bytes);
    void reinicia();

Q_SIGNALS:
    void responde(const QByteArray &bytes);
    void anota(const QString &texto); // what it understood, for the wire log

private:
    enum class Estado { Ocioso, Letra, Ident, Comando, Confirmacao };
    void trataCaractere(char c);
    void trataComando(const QString &comando);
    void agenda(const QByteArray &resposta);
    QByteArray relatorio() const;
    qint64 agora() const;
    static QByteArray bloco(char preambulo, const QStringList &valores);

    bool calada();

    Sinal m_sinal;
    int m_silencioApos = -1; // -1: never silent
    int m_silencioPedidos = 0;
    int m_respondidas = 0;
    int m_caladas = 0;
    QChar m_letra = QLatin1Char('B');
    QString m_ident = QStringLiteral("0001");
    QStringList m_variaveis;
    QStringList m_parametros;
    int m_atraso = 100;
    Onda m_onda;
    double m_escala = 1;
    std::function<qint64()> m_relogio;
    QElapsedTimer m_desdeInicio;
    QDateTime m_inicio = QDateTime::currentDateTime();
    Estado m_estado = Estado::Ocioso;
    bool m_relatorio = false; // started with "&"
    QByteArray m_linha;
    QList<QByteArray> m_pendentes;
};
