#pragma once
// Timed reading: asks for a variables reading at a fixed interval on the clock seam. A tick that
// finds the line held is skipped and counted, never queued; ticks that fall due while a reading
// runs are skipped too. It holds (without switching off) while a reason to hold stands: the port
// is lost, the terminal view is active. Core layer (QtCore).

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class Clock;
class ClockTimer;
class QLocale;

class LeituraAutomatica : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervaloMinimo = 5;         // s
    static constexpr int kIntervaloMaximo = 24 * 3600; // s
    static constexpr int kIntervaloPadrao = 30;        // s

    // What the reading asked of the caller did. SemConexao: the modem's dial did not connect, so
    // nothing was read (the journal has the dial and its code); the next tick dials again.
    enum class Resultado { Lida, LinhaOcupada, SemConexao };
    // Why it holds; each reason is set and cleared on its own.
    enum class Espera { PortaPerdida = 1, Terminal = 2 };

    explicit LeituraAutomatica(Clock &clock, QObject *parent = nullptr);

    // The reading itself: runs one exchange (waiting in the event loop) or says the line is held.
    void setLeitura(std::function<Resultado()> leitura) { m_leitura = std::move(leitura); }

    static int limitaIntervalo(int segundos);
    void setIntervalo(int segundos); // s, kept within the limits; a running schedule restarts from now
    int intervalo() const { return m_intervalo; }

    void liga(); // the first reading at once, then at each interval
    void desliga();
    bool ligada() const { return m_ligada; }
    bool lendo() const { return m_lendo; } // a reading of its own runs now

    void setEspera(Espera motivo, bool ativa);
    bool esperando() const { return m_espera != 0; }

    int saltadas() const { return m_saltadas; } // ticks skipped since it was switched on
    int lidas() const { return m_lidas; }
    int semConexao() const { return m_semConexao; } // ticks whose dial did not connect
    // Wall-clock time of the next reading; invalid when none is due (off, holding, reading now).
    QDateTime proxima() const;
    // The status bar's words for the current state.
    QString textoEstado(const QLocale &locale) const;

Q_SIGNALS:
    void estadoMudou();

private:
    void tique();
    void agenda();

    Clock &m_clock;
    ClockTimer *m_timer;
    std::function<Resultado()> m_leitura;
    int m_intervalo = kIntervaloPadrao;
    bool m_ligada = false;
    bool m_lendo = false;
    int m_espera = 0;
    int m_saltadas = 0;
    int m_lidas = 0;
    int m_semConexao = 0;
    qint64 m_devidaMs = 0; // monotonic ms of the next tick
};

// Where a station's interval is kept in the preferences file: one key per station file, the path
// encoded so that its slashes make no settings groups.
QString chaveIntervalo(const QString &arquivoEstacao);
