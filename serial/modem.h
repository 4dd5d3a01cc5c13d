#pragma once
// Hayes modem commands over the serial link: one command with its result code, dialling and
// hang-up. Progress goes to the "InfoModem" status panel and the connection's state to whoever
// keeps it, both through signals. Times come from the link's clock. Core layer.

#include <QObject>
#include <QString>
#include <QStringList>

class SerialLink;

class Modem : public QObject
{
    Q_OBJECT
public:
    explicit Modem(SerialLink &link, QObject *parent = nullptr);

    static const QStringList &codigosResultado(); // "OK", "RING", ... "CONNECT 9600"

    // The result code found, or empty when it gave up or the line was refused / not writable.
    QString ComandoModem(const QString &comando);
    QString DesligaLinha();
    // True when the modem answered CONNECT; false when it did not, or the guard refused.
    bool Disca(const QString &prefixo, const QString &fone);
    void Desliga(); // the hang-up command

    bool ultimaRecusada() const { return m_recusada; } // last call refused by the guard
    // The result code of the last command, dial or hang-up; empty when none came.
    QString ultimoCodigo() const { return m_codigo; }

    // Give-up bounds in ms. A dial waits 64 s (16 rotations of the result codes), beyond the
    // 50 s a Hayes modem waits for a carrier before it answers NO CARRIER itself; any other
    // command waits 8 s (two rotations: "OK" is looked for at 0.5 s and 4.5 s).
    static constexpr int kLimiteDiscagemPadrao = 64000;
    static constexpr int kLimiteComandoPadrao = 8000;
    void setLimites(int discagemMs, int comandoMs)
    {
        m_limiteDiscagem = discagemMs;
        m_limiteComando = comandoMs;
    }

Q_SIGNALS:
    void infoModem(const QString &texto, bool visivel);
    // The dial connected (true) or the connection is over: a failed dial, a hang-up.
    void conexao(bool conectado);

private:
    int limite(const QString &comando) const;
    QString comando(const QString &comando); // without the guard: the caller holds it
    QString espera(const QString &comando);  // writes and looks for the result code
    QString desligaLinha();

    SerialLink &m_link;
    bool m_recusada = false;
    QString m_codigo;
    int m_limiteDiscagem = kLimiteDiscagemPadrao;
    int m_limiteComando = kLimiteComandoPadrao;
};
