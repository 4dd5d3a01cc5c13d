#include "serial/modem.h"

#include "serial/clock.h"
#include "serial/serialline.h"
#include "serial/seriallink.h"
#include "store/cp1252.h"

const QStringList &Modem::codigosResultado()
{
    static const QStringList codigos = {
        QStringLiteral("OK"),           QStringLiteral("RING"),         QStringLiteral("NO CARRIER"),
        QStringLiteral("ERROR"),        QStringLiteral("NO DIALTONE"),  QStringLiteral("BUSY"),
        QStringLiteral("CONNECT 1200"), QStringLiteral("CONNECT 9600"),
    };
    return codigos;
}

Modem::Modem(SerialLink &link, QObject *parent) : QObject(parent), m_link(link) {}

int Modem::limite(const QString &comando) const
{
    return comando.startsWith(QLatin1String("ATD"), Qt::CaseInsensitive) ? m_limiteDiscagem : m_limiteComando;
}

QString Modem::comando(const QString &comando)
{
    m_codigo = espera(comando);
    return m_codigo;
}

QString Modem::espera(const QString &comando)
{
    m_link.clearBuffer();
    if (m_link.write(Cp1252::encode(comando) + '\r') != 0)
        return {};

    // One code looked for per 500 ms step, in the table's order, round and round: a code is
    // only seen when its turn comes, so "OK" at 0.5 s, 4.5 s, ... and "CONNECT 9600" at 4 s, 8 s...
    const QStringList &codigos = codigosResultado();
    Clock &relogio = m_link.clock();
    const qint64 desiste = relogio.nsecsElapsed() + qint64(limite(comando)) * 1000000;
    for (;;) {
        for (const QString &codigo : codigos) {
            m_link.Espera(500);
            if (Cp1252::decode(m_link.buffer()).contains(codigo))
                return codigo;
            if (!m_link.line().isOpen()) // the device went away: nothing more will come
                return {};
        }
        if (relogio.nsecsElapsed() >= desiste)
            return {};
    }
}

QString Modem::desligaLinha()
{
    m_codigo.clear();
    // Three separate writes: the modem's escape wants a pause around the "+++".
    for (int ms : {500, 500, 1000}) {
        if (m_link.write(QByteArrayLiteral("+")) != 0)
            return {};
        m_link.Espera(ms);
    }
    return comando(QStringLiteral("ath"));
}

QString Modem::ComandoModem(const QString &texto)
{
    ReservaLinha reserva(m_link);
    m_recusada = !reserva.obtida();
    m_codigo.clear();
    if (m_recusada)
        return {};
    return comando(texto);
}

QString Modem::DesligaLinha()
{
    ReservaLinha reserva(m_link);
    m_recusada = !reserva.obtida();
    m_codigo.clear();
    if (m_recusada)
        return {};
    return desligaLinha();
}

bool Modem::Disca(const QString &prefixo, const QString &fone)
{
    ReservaLinha reserva(m_link);
    m_recusada = !reserva.obtida();
    m_codigo.clear();
    if (m_recusada)
        return false;

    Q_EMIT infoModem(QStringLiteral("Discando "), true);
    const QString resultado = comando(prefixo + fone);
    // A dial that got no code within its bound says so rather than leaving the panel blank; a
    // dial that could not be written (the port closed or lost) stays blank: no modem was asked.
    const bool semResposta = resultado.isEmpty() && m_link.line().isOpen();
    const QString texto = (semResposta ? QStringLiteral("Sem resposta do modem") : resultado) + QLatin1Char(' ');
    Q_EMIT infoModem(texto, true);
    const bool conectou = texto.contains(QLatin1String("CONNECT"));
    Q_EMIT conexao(conectou);
    if (conectou)
        return true;
    m_link.Espera(2000);
    Q_EMIT infoModem(QString(), false);
    return false;
}

void Modem::Desliga()
{
    ReservaLinha reserva(m_link);
    m_recusada = !reserva.obtida();
    m_codigo.clear();
    if (m_recusada)
        return;

    Q_EMIT conexao(false);
    const QString resultado = desligaLinha();
    Q_EMIT infoModem(resultado + QLatin1Char(' '), true);
    m_link.Espera(2000);
    Q_EMIT infoModem(QString(), false);
}
