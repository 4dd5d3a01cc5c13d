#pragma once
// Hayes modem commands over the serial link: one command with its result code, dialling and
// hang-up. Progress goes to the "InfoModem" status panel through a signal. Core layer.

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
    void Disca(const QString &prefixo, const QString &fone); // sets Conectado
    void Desliga();                                          // the hang-up command

    bool ultimaRecusada() const { return m_recusada; }       // last call refused by the guard

Q_SIGNALS:
    void infoModem(const QString &texto, bool visivel);

private:
    SerialLink &m_link;
    bool m_recusada = false;
};
