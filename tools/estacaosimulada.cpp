/*
 * Line bytes go one at a time through a state machine. It waits for ENQ or "&", then the station's
 * letter, then an identifier line, then a command line; the answer it builds goes to agenda.
 * agenda emits the answer at once or after the delay, keeping the order of queued answers.
 * Variables come from the wave at the station's own time, and one forced signal may override one
 * of them. A silence counter can withhold answers after a set number. Parameters persist between
 * requests.
 */
#include "estacaosimulada.h"

namespace {
constexpr char kEnq = '\x05';
// Each character below 256 becomes the byte of its code, so "Ó" stays one byte; any other
// character becomes '?'.
QByteArray cp1252(const QString &texto)
{
    QByteArray out;
    for (const QChar c : texto)
        out.append(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
    return out;
}
} // namespace

EstacaoSimulada::EstacaoSimulada(QObject *parent) : QObject(parent)
{
    m_variaveis = variaveisDemo();
    // Ten default parameters: "10", "20", up to "100".
    for (int i = 1; i <= 10; ++i)
        m_parametros << QString::number(i * 10);
    m_desdeInicio.start();
}

QStringList EstacaoSimulada::variaveisDemo()
{
    return QStringLiteral("3.42,18.75,4.2,221,12.6,31.4,15342,871,LIGADA,DESLIGADA,0,12.8,-71,0,MTQ-3.2")
        .split(QLatin1Char(','));
}

qint64 EstacaoSimulada::agora() const
{
    // An injected clock wins. Otherwise wall time since construction is scaled; for example, 1 000
    // ms at scale 60 gives 60 000 simulated ms.
    return m_relogio ? m_relogio() : qint64(double(m_desdeInicio.elapsed()) * m_escala);
}

QStringList EstacaoSimulada::variaveisAgora() const
{
    QStringList valores = valoresOnda(m_variaveis, m_onda, agora());
    const qint64 t = agora();
    // The signal applies only when its 1-based position lies within the block and t is in [deMs,
    // ateMs); an ateMs of −1 leaves the end open. For example, "3:X:10:20" replaces the third
    // value from 10 000 ms up to 19 999 ms.
    if (m_sinal.posicao >= 1 && m_sinal.posicao <= valores.size() && t >= m_sinal.deMs &&
        (m_sinal.ateMs < 0 || t < m_sinal.ateMs))
        valores[m_sinal.posicao - 1] = m_sinal.valor;
    return valores;
}

bool leSinal(const QString &texto, Sinal *sinal)
{
    const QStringList partes = texto.split(QLatin1Char(':'));
    // There must be three or four colon parts. For example, "2:9.9:30" forces position 2 to "9.9"
    // from 30 s onward, for good.
    if (partes.size() < 3 || partes.size() > 4)
        return false;
    bool ok = false;
    bool okDe = false;
    // okAte starts true so a three-part text passes the check without an end time.
    bool okAte = true;
    Sinal s;
    s.posicao = partes[0].toInt(&ok);
    s.valor = partes[1];
    const double de = partes[2].toDouble(&okDe);
    const double ate = partes.size() == 4 ? partes[3].toDouble(&okAte) : -1;
    // The text is rejected for a position below 1, an empty value, a negative start, or an end
    // that is not after the start.
    if (!ok || !okDe || !okAte || s.posicao < 1 || s.valor.isEmpty() || de < 0 || (partes.size() == 4 && ate <= de))
        return false;
    // Seconds become milliseconds, truncated: 1.5 gives 1500.
    s.deMs = qint64(de * 1000);
    s.ateMs = partes.size() == 4 ? qint64(ate * 1000) : -1;
    *sinal = s;
    return true;
}

bool EstacaoSimulada::calada()
{
    // For example, with setSilencio(2, 3), requests 1 and 2 are answered and requests 3 to 5 get
    // nothing. After that the station answers again for good, since m_caladas stays at 3. With
    // pedidos 0 it stays silent forever.
    if (m_silencioApos < 0 || m_respondidas < m_silencioApos)
        return false;
    if (m_silencioPedidos > 0 && m_caladas >= m_silencioPedidos)
        return false;
    ++m_caladas;
    return true;
}

void EstacaoSimulada::reinicia()
{
    // Drops any partial request and any queued answers. Timers already running still fire, but
    // find the queue empty.
    m_estado = Estado::Ocioso;
    m_linha.clear();
    m_pendentes.clear();
}

void EstacaoSimulada::recebe(const QByteArray &bytes)
{
    for (const char c : bytes)
        trataCaractere(c);
}

void EstacaoSimulada::trataCaractere(char c)
{
    // ENQ restarts even in the middle of a line, and clears the report flag.
    if (c == kEnq) { // ENQ always starts a new request
        m_estado = Estado::Letra;
        m_relatorio = false;
        m_linha.clear();
        return;
    }
    switch (m_estado) {
    case Estado::Ocioso:
        // While idle, only "&" opens a request; every other byte is dropped.
        if (c == '&') {
            m_estado = Estado::Letra;
            m_relatorio = true;
        }
        return;
    case Estado::Letra:
        // On a wrong letter, bytes are ignored until the next ENQ or "&".
        if (QChar(QLatin1Char(c)) == m_letra) {
            m_estado = Estado::Ident;
            m_linha.clear();
        } else {
            m_estado = Estado::Ocioso;
        }
        return;
    case Estado::Ident:
    case Estado::Comando:
    case Estado::Confirmacao:
        break;
    }
    if (c == '\n')
        return;
    if (c != '\r') {
        // A line is capped at 256 bytes; extra bytes are dropped, but the line still ends at CR.
        if (m_linha.size() < 256)
            m_linha.append(c);
        return;
    }
    const QString linha = QString::fromLatin1(m_linha);
    m_linha.clear();
    if (m_estado == Estado::Ident) {
        if (linha == m_ident) {
            m_estado = Estado::Comando;
        } else {
            Q_EMIT anota(QStringLiteral("estação %1 não é %2%3: ignorado").arg(linha, m_letra, m_ident));
            m_estado = Estado::Ocioso;
        }
    } else if (m_estado == Estado::Comando) {
        trataComando(linha);
    } else { // confirmation of a parameter reading
        m_estado = Estado::Ocioso;
        // Only a confirmation of exactly "0" sends the parameters; any other line ends the
        // exchange silently.
        if (linha == QLatin1String("0"))
            agenda(bloco('P', m_parametros));
    }
}

void EstacaoSimulada::trataComando(const QString &comando)
{
    // The state returns to idle before answering, so each request needs its own framing; only
    // "7,7,7,7" moves on to Confirmacao.
    m_estado = Estado::Ocioso;
    Q_EMIT anota(QStringLiteral("comando %1%2").arg(m_relatorio ? QStringLiteral("& ") : QString(), comando));
    // Silence is checked before counting, so withheld requests do not advance m_respondidas.
    if (calada()) {
        Q_EMIT anota(QStringLiteral("calada: sem resposta"));
        return;
    }
    ++m_respondidas;
    // A report request answers only "3,3,3,3"; any other command is counted but gets nothing.
    if (m_relatorio) {
        if (comando == QLatin1String("3,3,3,3"))
            agenda(relatorio());
        return;
    }
    if (comando == QLatin1String("3,3,3,3")) {
        agenda(bloco('V', variaveisAgora()));
        return;
    }
    if (comando == QLatin1String("7,7,7,7")) {
        m_estado = Estado::Confirmacao;
        return;
    }
    const QStringList campos = comando.split(QLatin1Char(','));
    if (campos.size() < 4) {
        agenda(QByteArrayLiteral("ERRO\r\n"));
        return;
    }
    bool ok = false;
    // Only the first field's number is checked; z and t read as 0 when they do not parse. W is
    // everything after the third comma, so "1,2,5,a,b" writes "a,b".
    const int y = campos[0].trimmed().toInt(&ok);
    const int z = campos[1].trimmed().toInt();
    const int t = campos[2].trimmed().toInt();
    const QString w = campos.mid(3).join(QLatin1Char(','));
    if (!ok) {
        agenda(QByteArrayLiteral("ERRO\r\n"));
        return;
    }
    switch (y) {
    case 0: // Leitura
        // A reading inside the list returns the stored value. Otherwise it returns t × 3 mod 256;
        // for example, t 100 gives 300 mod 256 = 44.
        if (z == 2 && t >= 1 && t <= m_parametros.size())
            agenda(cp1252(QStringLiteral("L/%1/\r\n").arg(m_parametros[t - 1])));
        else
            agenda(cp1252(QStringLiteral("L/%1/\r\n").arg(t * 3 % 256)));
        return;
    case 1: // Escrita
        // Writing parameter 15 to a ten-entry list first adds five "0" entries, then sets the
        // fifteenth.
        if (z == 2 && t >= 1 && t <= 128) {
            while (m_parametros.size() < t)
                m_parametros << QStringLiteral("0");
            m_parametros[t - 1] = w.trimmed();
            agenda(cp1252(QStringLiteral("P%1=%2 OK\r\n").arg(t).arg(w.trimmed())));
        } else {
            agenda(QByteArrayLiteral("OK\r\n"));
        }
        return;
    case 2: // Ajuda
        agenda(QByteArrayLiteral("Y,Z,T,W\r\nY: 0 leitura 1 escrita 2 ajuda 3 bloco\r\n"
                                 "Z: 0 EA 1 ED 2 VA 3 RL 4 SA\r\n"));
        return;
    default:
        agenda(QByteArrayLiteral("ERRO\r\n"));
        return;
    }
}

QByteArray EstacaoSimulada::bloco(char preambulo, const QStringList &valores)
{
    // For example, 'V' with {"1","2"} gives "V/1/2/" CR LF.
    QByteArray out(1, preambulo);
    out.append('/');
    for (const QString &v : valores)
        out.append(cp1252(v)).append('/');
    out.append("\r\n");
    return out;
}

QByteArray EstacaoSimulada::relatorio() const
{
    QString texto = QStringLiteral("RELATÓRIO MTQ - ESTAÇÃO %1 %2\r\n").arg(m_letra).arg(m_ident);
    texto += m_inicio.addMSecs(agora()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("\r\n");
    const QStringList variaveis = variaveisAgora();
    for (int i = 0; i < variaveis.size(); ++i)
        texto += QStringLiteral("Entrada %1: %2\r\n").arg(i + 1, 2).arg(variaveis[i]);
    texto += QStringLiteral("Parâmetros: %1\r\n").arg(m_parametros.size());
    texto += QStringLiteral("Fim do relatório\r\n");
    return cp1252(texto);
}

void EstacaoSimulada::agenda(const QByteArray &resposta)
{
    // A zero or negative delay emits within the caller's own call.
    if (m_atraso <= 0) {
        Q_EMIT responde(resposta);
        return;
    }
    // Every answer waits the same delay, and each timer emits the oldest queued answer, so answers
    // leave in arrival order.
    m_pendentes.append(resposta);
    QTimer::singleShot(m_atraso, Qt::PreciseTimer, this, [this] {
        if (!m_pendentes.isEmpty())
            Q_EMIT responde(m_pendentes.takeFirst());
    });
}
