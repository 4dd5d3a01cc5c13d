#pragma once
// The receive path: every notification of the line appends its input to one receive buffer,
// restarts the 500 ms quiet timer and, while the terminal view is active, hands the new input
// to the terminal. Also the two waits (Espera, EsperaSilencio) and the guard that keeps two
// exchanges or modem commands from interleaving on the wire. Core layer (QtCore).

#include <QByteArray>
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

    // Guard: true while an exchange, a modem command or a port reconfiguration holds the line.
    bool ocupado() const { return m_ocupado; }
    bool reserva();  // false when already held
    void libera();

Q_SIGNALS:
    void textoTerminal(const QByteArray &bytes); // new input while TerminalAberto
    void atividade();                           // the buffer changed: pulse an indicator
    void linhaPerdida(qint16 numErro);

private:
    SerialLine &m_line;
    AppState &m_state;
    QByteArray m_buffer;
    QTimer m_quiet;
    bool m_recebendo = false;
    bool m_ocupado = false;
};
