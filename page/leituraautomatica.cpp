/*
 * Runs readings at a fixed rate. m_devidaMs holds the due time in monotonic ms. agenda arms the
 * single timer for the time left, or stops it while off, held or reading. tique runs the callback
 * given to setLeitura, counts its result and advances the due time by whole intervals. liga,
 * desliga, setIntervalo and setEspera change the state, reschedule through agenda where needed,
 * and emit estadoMudou. Without a callback, ticks do nothing.
 */
#include "page/leituraautomatica.h"

#include "serial/clock.h"

#include <QLocale>

#include <algorithm>

LeituraAutomatica::LeituraAutomatica(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_timer(clock.createTimer(this))
{
    connect(m_timer, &ClockTimer::timeout, this, &LeituraAutomatica::tique);
}

int LeituraAutomatica::limitaIntervalo(int segundos)
{
    return std::clamp(segundos, kIntervaloMinimo, kIntervaloMaximo);
}

void LeituraAutomatica::setIntervalo(int segundos)
{
    segundos = limitaIntervalo(segundos);
    if (segundos == m_intervalo)
        return;
    m_intervalo = segundos;
    if (m_ligada && !m_lendo) {
        // The schedule restarts from now: changing to 60 s makes the next reading 60 s after the
        // change. During a reading nothing is rearmed; tique takes the new interval when the
        // reading ends.
        m_devidaMs = m_clock.nsecsElapsed() / 1000000 + qint64(m_intervalo) * 1000;
        agenda();
    }
    Q_EMIT estadoMudou();
}

void LeituraAutomatica::liga()
{
    if (m_ligada)
        return;
    m_ligada = true;
    m_saltadas = 0;
    m_lidas = 0;
    // Due now, so agenda arms a zero delay and the first reading comes at once.
    m_devidaMs = m_clock.nsecsElapsed() / 1000000;
    agenda();
    Q_EMIT estadoMudou();
}

void LeituraAutomatica::desliga()
{
    if (!m_ligada)
        return;
    m_ligada = false;
    m_timer->stop();
    Q_EMIT estadoMudou();
}

void LeituraAutomatica::setEspera(Espera motivo, bool ativa)
{
    const int antes = m_espera;
    if (ativa)
        m_espera |= int(motivo);
    else
        m_espera &= ~int(motivo);
    // Setting a reason already set, or clearing one not set, changes nothing and emits no signal.
    if (antes == m_espera)
        return;
    // Holding keeps the schedule's phase: a reading that fell due meanwhile is made on release,
    // once; the ticks that passed while held are no skips.
    if (antes && !m_espera && m_ligada) {
        const qint64 agora = m_clock.nsecsElapsed() / 1000000;
        const qint64 passo = qint64(m_intervalo) * 1000;
        // Due 10000, now 75000, interval 30000: (75000 - 10000) / 30000 = 2, so due becomes 70000.
        // It is still past, so agenda fires at once and exactly one reading is made.
        if (m_devidaMs < agora)
            m_devidaMs += (agora - m_devidaMs) / passo * passo;
    }
    agenda();
    Q_EMIT estadoMudou();
}

void LeituraAutomatica::agenda()
{
    if (!m_ligada || m_espera || m_lendo) {
        m_timer->stop();
        return;
    }
    const qint64 agora = m_clock.nsecsElapsed() / 1000000;
    // An overdue time is clamped to zero delay. The longest interval, 86400000 ms, still fits an
    // int.
    m_timer->start(int(std::max<qint64>(m_devidaMs - agora, 0)));
}

void LeituraAutomatica::tique()
{
    if (!m_ligada || m_espera || m_lendo || !m_leitura)
        return;
    // While set, agenda and proxima treat the reading as running, and setIntervalo does not rearm
    // the timer.
    m_lendo = true;
    Q_EMIT estadoMudou();
    const Resultado r = m_leitura(); // serves events while the exchange waits
    m_lendo = false;
    switch (r) {
    case Resultado::Lida:
        ++m_lidas;
        break;
    case Resultado::LinhaOcupada:
        ++m_saltadas;
        break;
    case Resultado::SemConexao:
        ++m_semConexao;
        break;
    }
    // Fixed rate: the next tick keeps the schedule's phase; ticks that fell due during the
    // reading are skipped, never made up in a burst.
    const qint64 agora = m_clock.nsecsElapsed() / 1000000;
    const qint64 passo = qint64(m_intervalo) * 1000;
    m_devidaMs += passo;
    // Due 30000, interval 30000, the reading ends at 95000: due becomes 60000, which is past;
    // (95000 - 60000) / 30000 + 1 = 2 skipped, due 120000. A tick due exactly now is skipped as
    // well.
    if (m_devidaMs <= agora) {
        const qint64 perdidas = (agora - m_devidaMs) / passo + 1;
        m_saltadas += int(perdidas);
        m_devidaMs += perdidas * passo;
    }
    agenda();
    Q_EMIT estadoMudou();
}

QDateTime LeituraAutomatica::proxima() const
{
    if (!m_ligada || m_espera || m_lendo)
        return {};
    const qint64 agora = m_clock.nsecsElapsed() / 1000000;
    return m_clock.currentDateTime().addMSecs(std::max<qint64>(m_devidaMs - agora, 0));
}

QString LeituraAutomatica::textoEstado(const QLocale &locale) const
{
    if (!m_ligada)
        return {};
    QString texto = QStringLiteral("Leitura automática");
    // With both reasons set, the lost port is the one shown.
    if (m_espera & int(Espera::PortaPerdida))
        texto += QStringLiteral(": aguardando a porta serial");
    else if (m_espera & int(Espera::Terminal))
        texto += QStringLiteral(": suspensa no terminal");
    else if (m_lendo)
        texto += QStringLiteral(": lendo");
    else
        texto += QStringLiteral(": próxima às ") + locale.toString(proxima().time(), QStringLiteral("HH:mm:ss"));
    QStringList contas;
    if (m_saltadas > 0)
        contas << QStringLiteral("%1 %2 por linha ocupada")
                      .arg(m_saltadas)
                      .arg(m_saltadas == 1 ? QStringLiteral("saltada") : QStringLiteral("saltadas"));
    if (m_semConexao > 0)
        contas << QStringLiteral("%1 sem conexão").arg(m_semConexao);
    if (!contas.isEmpty())
        texto += QStringLiteral(" (") + contas.join(QStringLiteral(", ")) + QLatin1Char(')');
    return texto;
}

QString chaveIntervalo(const QString &arquivoEstacao)
{
    // URL-safe base64 without padding leaves only letters, digits, "-" and "_", so the path has no
    // slash.
    return QStringLiteral("LeituraAutomatica/") + QString::fromLatin1(arquivoEstacao.toUtf8().toBase64(
                                                      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
