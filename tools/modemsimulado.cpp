/*
 * A Hayes-style modem. In command mode it echoes and collects AT lines. A dial waits on a timer,
 * then connects to the station chosen by the dialled number. In data mode bytes go to that station
 * until "+++" followed by a quiet guard time, or a dropped call, returns to command mode. Stations
 * are made on demand per number and parented to the modem, besides a built-in default. Result
 * codes go out framed in CR LF.
 */
#include "modemsimulado.h"

ModemSimulado::ModemSimulado(QObject *parent) : QObject(parent)
{
    m_discagem.setSingleShot(true);
    connect(&m_discagem, &QTimer::timeout, this, &ModemSimulado::fimDiscagem);
    m_guarda.setSingleShot(true);
    // The guard time is 800 ms of quiet after the third "+".
    m_guarda.setInterval(800);
    connect(&m_guarda, &QTimer::timeout, this, &ModemSimulado::fimGuarda);
    m_queda.setSingleShot(true);
    // An interval of 0 means no timed drop; fimDiscagem starts this timer only when the interval
    // is positive.
    m_queda.setInterval(0);
    connect(&m_queda, &QTimer::timeout, this, &ModemSimulado::caiChamada);
    // The built-in station is wired the same way as the per-number ones.
    ligaEstacao(m_estacao);
}

void ModemSimulado::ligaEstacao(EstacaoSimulada &estacao)
{
    // A station's delayed answer reaches the line only while its own call is up.
    connect(&estacao, &EstacaoSimulada::responde, this, [this, e = &estacao](const QByteArray &bytes) {
        if (m_modo == Modo::Dados && m_atual == e)
            Q_EMIT envia(bytes);
    });
    connect(&estacao, &EstacaoSimulada::anota, this, &ModemSimulado::anota);
}

EstacaoSimulada &ModemSimulado::estacaoDoNumero(const QString &numero)
{
    // A reference into the map lets a new station be stored under its number with a single lookup.
    EstacaoSimulada *&estacao = m_porNumero[numero];
    if (!estacao) {
        estacao = new EstacaoSimulada(this);
        ligaEstacao(*estacao);
    }
    return *estacao;
}

void ModemSimulado::resultado(const QString &codigo)
{
    Q_EMIT envia("\r\n" + codigo.toLatin1() + "\r\n");
}

void ModemSimulado::recebe(const QByteArray &bytes)
{
    for (const char c : bytes) {
        switch (m_modo) {
        case Modo::Discando:
            // Any character aborts a dial in progress.
            m_discagem.stop();
            m_modo = Modo::Comando;
            Q_EMIT anota(QStringLiteral("discagem interrompida"));
            resultado(QStringLiteral("NO CARRIER"));
            break;
        case Modo::Dados:
            // "+++" with at most a second between the signs, then a quiet guard time.
            if (c == '+' && (m_mais == 0 || (m_mais < 3 && m_ultimoMais.elapsed() <= 1000))) {
                ++m_mais;
                m_ultimoMais.start();
                if (m_mais == 3)
                    m_guarda.start();
                break;
            }
            // A broken sequence is not lost: the held pluses reach the station before the byte
            // that broke it.
            if (m_mais > 0) {
                m_guarda.stop();
                if (m_atual)
                    m_atual->recebe(QByteArray(m_mais, '+'));
                m_mais = 0;
            }
            if (m_atual)
                m_atual->recebe(QByteArray(1, c));
            break;
        case Modo::Comando:
            if (m_eco)
                Q_EMIT envia(QByteArray(1, c));
            if (c == '\r') {
                const QString linha = QString::fromLatin1(m_linha).trimmed();
                m_linha.clear();
                // Blank lines get no result code.
                if (!linha.isEmpty())
                    comandoRecebido(linha);
            } else if (c == '\b') {
                // The backspace was already echoed; here it only removes the last collected
                // character.
                m_linha.chop(1);
            } else if (c != '\n' && m_linha.size() < 80) {
                m_linha.append(c);
            }
            break;
        }
    }
}

void ModemSimulado::comandoRecebido(const QString &linha)
{
    Q_EMIT anota(QStringLiteral("comando %1").arg(linha));
    if (!linha.startsWith(QLatin1String("AT"), Qt::CaseInsensitive)) {
        resultado(QStringLiteral("ERROR"));
        return;
    }
    // The command is upper-cased and stripped of spaces, so "at e0 h" reads as "E0H".
    QString resto = linha.mid(2).toUpper().remove(QLatin1Char(' '));
    while (!resto.isEmpty()) {
        const QChar c = resto.at(0);
        resto.remove(0, 1);
        if (c == QLatin1Char('D')) {
            // A T or P after D is dropped: "ATDT123" dials "123".
            if (resto.startsWith(QLatin1Char('T')) || resto.startsWith(QLatin1Char('P')))
                resto.remove(0, 1);
            m_emDiscagem = resto;
            m_modo = Modo::Discando;
            m_discagem.start(m_atrasoDiscagem);
            Q_EMIT anota(QStringLiteral("discando \"%1\"").arg(m_emDiscagem));
            return; // the number runs to the end of the line
        }
        QString digitos;
        // Digits after a command letter are its argument, and only E uses one: "E0" turns echo
        // off, while "E" or "E1" turns it on.
        while (!resto.isEmpty() && resto.at(0).isDigit()) {
            digitos += resto.at(0);
            resto.remove(0, 1);
        }
        if (c == QLatin1Char('E')) {
            m_eco = digitos != QLatin1String("0");
        } else if (c == QLatin1Char('H') || c == QLatin1Char('Z')) {
            // H and Z both hang up: they cancel the drop timer, reset the station's request state
            // and leave no current call.
            m_queda.stop();
            if (m_atual)
                m_atual->reinicia();
            m_atual = nullptr;
        } else if (c == QLatin1Char('O')) {
            m_modo = Modo::Dados;
            resultado(QStringLiteral("CONNECT 9600"));
            return;
        } else if (c == QLatin1Char('S') && resto.startsWith(QLatin1Char('='))) {
            // "S7=30" is accepted and ignored, since the register digits were taken above and the
            // value digits are skipped here.
            resto.remove(0, 1);
            while (!resto.isEmpty() && resto.at(0).isDigit())
                resto.remove(0, 1);
        } else if (!QStringLiteral("VQXLMI&").contains(c)) {
            resultado(QStringLiteral("ERROR"));
            return;
        }
    }
    resultado(QStringLiteral("OK"));
}

void ModemSimulado::fimDiscagem()
{
    // The result set for the dialled number is used, else the default. An empty number gives NO
    // DIALTONE unless a result was set for the empty string.
    QString codigo = m_resultados.value(m_emDiscagem, m_padrao);
    if (m_emDiscagem.isEmpty() && !m_resultados.contains(QString()))
        codigo = QStringLiteral("NO DIALTONE");
    Q_EMIT anota(QStringLiteral("discagem para \"%1\": %2").arg(m_emDiscagem, codigo));
    if (codigo.startsWith(QLatin1String("CONNECT"))) {
        m_modo = Modo::Dados;
        m_mais = 0;
        // A number in m_mudos connects with no station, so data goes nowhere. Otherwise the call
        // goes to the number's station, or to the built-in one.
        m_atual = m_mudos.contains(m_emDiscagem) ? nullptr : m_porNumero.value(m_emDiscagem, &m_estacao);
        if (m_atual)
            m_atual->reinicia();
        if (m_queda.interval() > 0)
            m_queda.start();
    } else {
        m_modo = Modo::Comando;
    }
    resultado(codigo);
}

void ModemSimulado::caiChamada()
{
    m_modo = Modo::Comando;
    m_mais = 0;
    m_guarda.stop();
    if (m_atual)
        m_atual->reinicia();
    m_atual = nullptr;
    Q_EMIT anota(QStringLiteral("a chamada caiu"));
    resultado(QStringLiteral("NO CARRIER"));
}

void ModemSimulado::fimGuarda()
{
    // The guard acts only if the line is still in data mode with exactly three pluses held; any
    // byte in between cleared the count and stopped the timer.
    if (m_modo != Modo::Dados || m_mais != 3)
        return;
    m_mais = 0;
    // The call stays up with its station kept. ATO returns to data mode and ATH hangs up.
    m_modo = Modo::Comando;
    Q_EMIT anota(QStringLiteral("+++: modo de comando"));
    resultado(QStringLiteral("OK"));
}
