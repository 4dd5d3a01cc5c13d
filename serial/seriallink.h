#pragma once
// The receive path: every notification of the line appends its input to one receive buffer,
// restarts the 500 ms quiet timer and reports the new input (whoever shows a terminal decides
// whether it shows it). Also the two waits (Espera, EsperaSilencio) on the given clock and the
// guard that keeps two exchanges or modem commands from interleaving on the wire. Failures are
// answered to the caller and signalled; the link keeps no error number of its own.
// Core layer (QtCore).

#include <QByteArray>
#include <QObject>

class Clock;
class ClockTimer;
class SerialLine;

// The number the program keeps after a write failed with novo: a line that an earlier failure
// closed (a failed configuration, a lost device) keeps that failure's number.
constexpr qint16 numErroAposEscrita(qint16 atual, qint16 novo, bool linhaAberta)
{
    return atual == 0 || linhaAberta ? novo : atual;
}

class SerialLink : public QObject
{
    Q_OBJECT
public:
    SerialLink(SerialLine &line, Clock &clock, QObject *parent = nullptr);

    SerialLine &line() { return m_line; }
    Clock &clock() { return m_clock; }

    // Receive buffer: one byte per character, trimmed to its last 4096 once it reaches 8192.
    QByteArray buffer() const { return m_buffer; }
    void clearBuffer();
    bool Recebendo() const { return m_recebendo; }

    // Stops reading the line until called with false (see SerialLine::setRecepcaoSuspensa).
    void setRecepcaoSuspensa(bool suspensa);

    // Writes; answers the error number (0 on success) and signals a failure with falhaEscrita.
    qint16 write(const QByteArray &bytes);

    // Keep serving events, sleeping until the next event or the deadline (the clock's monotonic time).
    void Espera(int ms);
    // Waits in 500 ms steps until the line has been quiet for 500 ms. Bounded: answers false
    // when the line never fell quiet within the bound.
    bool EsperaSilencio();
    // The bound of EsperaSilencio, in ms (default kLimiteSilencioPadrao).
    void setLimiteSilencio(int ms) { m_limiteSilencio = ms; }
    // 30 s: a whole report at 1200 baud (about 120 characters a second) still fits, and a line
    // that never falls quiet gives the program back within half a minute per quiet wait.
    static constexpr int kLimiteSilencioPadrao = 30000;
    static constexpr int kIntervaloSilencio = 500; // ms, the quiet timer
    static constexpr qsizetype kLimiteBuffer = 8192;
    static constexpr qsizetype kCorteBuffer = 4096;

    // Guard: held while an exchange, a modem command or a port reconfiguration uses the line.
    // Who holds it tells a terminal what the input is: during a reconfiguration, the modem's
    // answer to the port's own echo command, which no terminal shows.
    enum class Detentor { Nenhum, Comando, Configuracao };
    bool ocupado() const { return m_detentor != Detentor::Nenhum; }
    Detentor detentor() const { return m_detentor; }
    bool reserva(Detentor quem = Detentor::Comando); // false when already held
    void libera();

Q_SIGNALS:
    void recebido(const QByteArray &bytes); // every new input, as read (before any trim)
    void escrito(const QByteArray &bytes);  // every write the line took, as it went out
    void atividade();                       // the buffer changed: pulse an indicator
    void falhaEscrita(qint16 numErro);
    void linhaPerdida(qint16 numErro);
    void ocupacaoMudou(bool ocupado); // the guard was taken or given back

private:
    void aoNotificar();
    void aoSilenciar();

    SerialLine &m_line;
    Clock &m_clock;
    QByteArray m_buffer;
    ClockTimer *m_quiet;
    qint64 m_ultimaNotificacao = -1; // ns on m_clock
    bool m_recebendo = false;
    Detentor m_detentor = Detentor::Nenhum;
    int m_limiteSilencio = kLimiteSilencioPadrao;
};

// Holds the guard for one scope; obtida() is false when another command already held it.
class ReservaLinha
{
public:
    explicit ReservaLinha(SerialLink &link, SerialLink::Detentor quem = SerialLink::Detentor::Comando)
        : m_link(link), m_obtida(link.reserva(quem))
    {
    }
    ~ReservaLinha()
    {
        if (m_obtida)
            m_link.libera();
    }
    ReservaLinha(const ReservaLinha &) = delete;
    ReservaLinha &operator=(const ReservaLinha &) = delete;

    bool obtida() const { return m_obtida; }

private:
    SerialLink &m_link;
    bool m_obtida;
};
