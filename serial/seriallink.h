#pragma once
// The receive path: every notification of the line appends its input to one receive buffer,
// restarts the 500 ms quiet timer and, while the terminal view is active, hands the new input
// to the terminal. Also the two waits (Espera, EsperaSilencio) and the guard that keeps two
// exchanges or modem commands from interleaving on the wire. Core layer (QtCore).

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

struct AppState;
class SerialLine;

class SerialLink : public QObject
{
    Q_OBJECT
public:
    SerialLink(SerialLine &line, AppState &state, QObject *parent = nullptr);

    SerialLine &line() { return m_line; }
    AppState &state() { return m_state; }

    // Receive buffer: one byte per character, trimmed to its last 4096 once it reaches 8192.
    QByteArray buffer() const { return m_buffer; }
    void clearBuffer();
    bool Recebendo() const { return m_recebendo; }

    // Writes and records a failure in NumErro; answers the error number (0 on success).
    qint16 write(const QByteArray &bytes);

    // Keep serving events, sleeping until the next event or the deadline (monotonic clock).
    void Espera(int ms);
    // Waits in 500 ms steps until the line has been quiet for 500 ms. Bounded: answers false
    // when the line never fell quiet within the bound.
    bool EsperaSilencio();
    // The bound of EsperaSilencio, in ms (default kLimiteSilencioPadrao).
    void setLimiteSilencio(int ms) { m_limiteSilencio = ms; }
    int limiteSilencio() const { return m_limiteSilencio; }
    // 30 s: a whole report at 1200 baud (about 120 characters a second) still fits, and a line
    // that never falls quiet gives the program back within half a minute per quiet wait.
    static constexpr int kLimiteSilencioPadrao = 30000;
    static constexpr int kIntervaloSilencio = 500; // ms, the quiet timer
    static constexpr qsizetype kLimiteBuffer = 8192;
    static constexpr qsizetype kCorteBuffer = 4096;

    // Guard: true while an exchange, a modem command or a port reconfiguration holds the line.
    bool ocupado() const { return m_ocupado; }
    bool reserva(); // false when already held
    void libera();

Q_SIGNALS:
    void textoTerminal(const QByteArray &bytes); // new input while TerminalAberto
    void atividade();                            // the buffer changed: pulse an indicator
    void linhaPerdida(qint16 numErro);
    void escritaFalhou(qint16 numErro); // a write was refused (the line closed or lost)

private:
    void aoNotificar();
    void aoSilenciar();
    void aoPerderLinha(qint16 numErro);

    SerialLine &m_line;
    AppState &m_state;
    QByteArray m_buffer;
    QTimer m_quiet;
    QElapsedTimer m_relogio;
    qint64 m_ultimaNotificacao = -1; // ns on m_relogio
    bool m_recebendo = false;
    bool m_ocupado = false;
    int m_limiteSilencio = kLimiteSilencioPadrao;
};

// Holds the guard for one scope; obtida() is false when another command already held it.
class ReservaLinha
{
public:
    explicit ReservaLinha(SerialLink &link) : m_link(link), m_obtida(link.reserva()) {}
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
