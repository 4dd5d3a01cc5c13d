/*
 * Implements SerialLine over QSerialPort. It parses the settings text, maps the port number to a
 * device and opens it with DTR and RTS raised and parity marks on. It turns readyRead,
 * bytesWritten and errorOccurred into notificada and linhaPerdida. After each small arrival, the
 * port's own read notifier is switched off for kPausaLeitura ms, or for as long as reception is
 * suspended. m_geracao rises at every open and close, so a queued loss handler from an earlier
 * session does nothing.
 */
#include "serial/qserialline.h"

#include "store/errors.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// False only when the device exists and access is refused with EACCES; elsewhere always true.
// erroAbertura uses it to tell a permission refusal from a busy device.
bool podeAbrir([[maybe_unused]] const QString &caminho)
{
#ifdef Q_OS_UNIX
    const QByteArray nativo = QFile::encodeName(caminho);
    if (::access(nativo.constData(), F_OK) != 0)
        return true; // missing: not a permission question
    // errno is read straight after the failing access call, before anything can change it.
    return ::access(nativo.constData(), R_OK | W_OK) == 0 || errno != EACCES;
#else
    return true;
#endif
}

} // namespace

qint16 analisaParametros(const QString &texto, ParametrosPorta *saida)
{
    const QStringList campos = texto.split(QLatin1Char(','));
    // An empty text splits into one empty field and gives BaudRateInvalido; "9600,N,8" gives
    // ParametrosInvalidos.
    if (campos.size() != 4)
        return campos.value(0).trimmed().isEmpty() ? Erro::BaudRateInvalido : Erro::ParametrosInvalidos;

    ParametrosPorta p;
    bool ok = false;
    p.baud = campos[0].trimmed().toInt(&ok);
    // toInt rejects "abc" or "9600.5"; zero and negative speeds are refused too.
    if (!ok || p.baud <= 0)
        return Erro::BaudRateInvalido;

    const QString paridade = campos[1].trimmed().toUpper();
    if (paridade == QLatin1String("N"))
        p.paridade = QSerialPort::NoParity;
    else if (paridade == QLatin1String("O"))
        p.paridade = QSerialPort::OddParity;
    else if (paridade == QLatin1String("E"))
        p.paridade = QSerialPort::EvenParity;
    else if (paridade == QLatin1String("M"))
        p.paridade = QSerialPort::MarkParity;
    else if (paridade == QLatin1String("S"))
        p.paridade = QSerialPort::SpaceParity;
    else
        return Erro::ParametrosInvalidos;

    const int bits = campos[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return Erro::ByteSizeInvalido;
    // Values 5 to 8 are QSerialPort's Data5..Data8 enumerators.
    p.bits = static_cast<QSerialPort::DataBits>(bits);

    const QString parada = campos[3].trimmed();
    if (parada == QLatin1String("1"))
        p.parada = QSerialPort::OneStop;
    else if (parada == QLatin1String("1.5"))
        p.parada = QSerialPort::OneAndHalfStop;
    else if (parada == QLatin1String("2"))
        p.parada = QSerialPort::TwoStop;
    else
        return Erro::ParametrosInvalidos;

    // saida may be null to validate only; nothing is written to it unless every field passed.
    if (saida)
        *saida = p;
    return 0;
}

qint16 erroAbertura(QSerialPort::SerialPortError erro, bool semPermissao)
{
    switch (erro) {
    case QSerialPort::NoError:
        return 0;
    case QSerialPort::DeviceNotFoundError:
        return Erro::DispositivoInvalido;
    case QSerialPort::PermissionError:
        // Qt reports a busy device, a lock file held by another program and a refused access
        // the same way; only the last is about this user's rights.
        return semPermissao ? Erro::PortaSemPermissao : Erro::PortaBloqueada;
    case QSerialPort::OpenError:
        return Erro::PortaEmUso;
    default:
        return Erro::EstadoDaCom;
    }
}

QSerialLine::QSerialLine(QObject *parent) : SerialLine(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &QSerialLine::aoLer);
    connect(&m_port, &QSerialPort::bytesWritten, this, &QSerialLine::aoEscrever);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QSerialLine::aoErro);
    m_pausa.setSingleShot(true);
    m_pausa.setTimerType(Qt::PreciseTimer);
    m_pausa.setInterval(kPausaLeitura);
    connect(&m_pausa, &QTimer::timeout, this, &QSerialLine::retomaLeitura);
}

QSerialLine::~QSerialLine()
{
    m_port.disconnect(this);
    m_port.close();
}

QString QSerialLine::dispositivo(int porta) const
{
    // The source, when set, is asked at every lookup and replaces the fixed map; an empty entry
    // falls back to the platform default.
    const QString mapeado = (m_fonteMapa ? m_fonteMapa() : m_mapa).value(porta);
    return mapeado.isEmpty() ? dispositivoPadrao(porta) : mapeado;
}

bool QSerialLine::isOpen() const
{
    // After a loss the port stays open until the queued close runs, but it already counts as
    // closed here.
    return m_port.isOpen() && !m_perdida;
}

qint16 QSerialLine::setPortNumber(int porta)
{
    // The number is fixed while open and used at the next open; a number from 5 to 255 opens
    // something only through the map.
    if (m_port.isOpen())
        return Erro::PortaAberta;
    if (porta < 1 || porta > 255)
        return Erro::NumeroPortaInvalido;
    m_porta = porta;
    return 0;
}

qint16 QSerialLine::setSettings(const QString &texto)
{
    ParametrosPorta p;
    if (const qint16 erro = analisaParametros(texto, &p))
        return erro;
    // The settings are kept even when applying them to the open port fails, so the next open uses
    // them.
    m_parametros = p;
    m_textoParametros = texto;
    if (m_port.isOpen() && !aplicaParametros())
        return Erro::EstadoDaCom;
    return 0;
}

bool QSerialLine::aplicaParametros()
{
    // The first setter that fails stops the rest; the parity marks are applied whatever the
    // result.
    const bool ok = m_port.setBaudRate(m_parametros.baud) && m_port.setParity(m_parametros.paridade) &&
                    m_port.setDataBits(m_parametros.bits) && m_port.setStopBits(m_parametros.parada) &&
                    m_port.setFlowControl(QSerialPort::NoFlowControl);
    aplicaMarcasParidade();
    return ok;
}

void QSerialLine::aplicaMarcasParidade()
{
#ifdef Q_OS_UNIX
    // Mark parity errors instead of passing them as NUL; readAll turns the marks into "?".
    const int fd = static_cast<int>(m_port.handle());
    termios tio{};
    // An invalid handle or a failed tcgetattr leaves the terminal settings untouched.
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0)
        return;
    tio.c_iflag |= PARMRK;
    // Clearing IGNPAR keeps bad characters instead of dropping them; clearing ISTRIP keeps the
    // eighth bit, so a genuine \377 arrives whole.
    tio.c_iflag &= ~(IGNPAR | ISTRIP);
    ::tcsetattr(fd, TCSANOW, &tio);
#endif
}

qint16 QSerialLine::open()
{
    if (m_port.isOpen())
        return m_perdida ? Erro::PortaAberta : Erro::PortaEmUso;
    const QString caminho = dispositivo(m_porta);
    // An unmapped number outside 1..4 names no device.
    if (caminho.isEmpty())
        return Erro::NumeroPortaInvalido;

    m_port.setPortName(caminho);
    m_port.setBaudRate(m_parametros.baud);
    m_port.setParity(m_parametros.paridade);
    m_port.setDataBits(m_parametros.bits);
    m_port.setStopBits(m_parametros.parada);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    // Cleared first, so error() after a failed open reports this attempt only.
    m_port.clearError();
    if (!m_port.open(QIODevice::ReadWrite)) {
        const auto erro = m_port.error();
        m_port.clearError();
        return erroAbertura(erro, !podeAbrir(caminho));
    }
    // The new generation makes any queued loss handler from the earlier session return without
    // effect.
    ++m_geracao;
    m_perdida = false;
    m_marcas.reset();

    // A pseudo-terminal or an adapter without modem lines refuses these ioctls: harmless.
    m_preparando = true;
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    aplicaMarcasParidade();
    m_port.clearError();
    m_preparando = false;
    // Suspension survives close and open, so it is applied again to this session's notifier.
    if (m_suspensa)
        desligaAviso();
    return 0;
}

void QSerialLine::close()
{
    // The pause timer is stopped so it cannot re-enable a notifier after close.
    m_pausa.stop();
    ++m_geracao;
    m_perdida = false;
    m_port.close();
    m_port.clearError();
    m_marcas.reset();
}

qint16 QSerialLine::setThresholds(int recepcao, int envio)
{
    // Zero is allowed and turns that notification off: aoLer and aoEscrever emit only for positive
    // thresholds.
    if (recepcao < 0 || envio < 0)
        return Erro::ParametrosInvalidos;
    m_limiarRecepcao = recepcao;
    m_limiarEnvio = envio;
    return 0;
}

qint16 QSerialLine::write(const QByteArray &bytes)
{
    if (!isOpen())
        return Erro::DispositivoNaoAberto;
    if (bytes.isEmpty())
        return 0;
    // Any count other than the whole buffer is reported as DispositivoNaoAberto.
    if (m_port.write(bytes) != bytes.size())
        return Erro::DispositivoNaoAberto;
    return 0;
}

QByteArray QSerialLine::readAll()
{
    if (!m_port.isOpen())
        return {};
    // m_port.isOpen rather than isOpen, so data that came before a loss can still be read until
    // the queued close. A mark split across reads waits in m_marcas.
    return m_marcas.decode(m_port.readAll());
}

void QSerialLine::aoLer()
{
    // Measured before the receivers of notificada read; with threshold 1 every arrival notifies.
    const qint64 disponiveis = m_port.bytesAvailable();
    if (!m_perdida && m_limiarRecepcao > 0 && disponiveis >= m_limiarRecepcao)
        Q_EMIT notificada();
    // After the receivers read: reading what QSerialPort holds turns its notifier back on. A
    // large read means a fast line whose reads already come in large lots: no pause then.
    if (m_suspensa)
        desligaAviso();
    else if (disponiveis < kLeituraGrande)
        pausaLeitura();
}

bool QSerialLine::desligaAviso()
{
    // QSerialPort reads the device whenever its read notifier fires and offers no pause of its
    // own; the notifier is its child. Without one (another Qt), every arrival is read at once.
    if (!m_avisoLeitura) {
        // The read notifier found among the port's direct children is cached; the QPointer becomes
        // null if it is destroyed.
        const auto avisos = m_port.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly);
        for (QSocketNotifier *aviso : avisos) {
            if (aviso->type() == QSocketNotifier::Read)
                m_avisoLeitura = aviso;
        }
    }
    // False with no notifier, a closed port or a lost line; the caller then starts no pause.
    if (!m_avisoLeitura || !m_port.isOpen() || m_perdida)
        return false;
    m_avisoLeitura->setEnabled(false);
    return true;
}

void QSerialLine::pausaLeitura()
{
    // A running pause is not extended, so it ends kPausaLeitura ms after the read that started it.
    if (desligaAviso() && !m_pausa.isActive())
        m_pausa.start();
}

void QSerialLine::retomaLeitura()
{
    // Still suspended when the pause ends: the notifier stays off until
    // setRecepcaoSuspensa(false).
    if (m_avisoLeitura && m_port.isOpen() && !m_suspensa)
        m_avisoLeitura->setEnabled(true);
}

void QSerialLine::setRecepcaoSuspensa(bool suspensa)
{
    // Repeating the current state changes nothing.
    if (suspensa == m_suspensa)
        return;
    m_suspensa = suspensa;
    // Lifting suspension during a pause leaves the re-enable to the timer.
    if (suspensa)
        desligaAviso();
    else if (!m_pausa.isActive())
        retomaLeitura();
}

void QSerialLine::aoEscrever()
{
    // Emits once the output buffer has drained (bytesToWrite 0), not for each chunk written.
    if (m_perdida || m_limiarEnvio <= 0 || m_port.bytesToWrite() > 0)
        return;
    Q_EMIT notificada();
}

void QSerialLine::aoErro(QSerialPort::SerialPortError erro)
{
    // Errors while raising DTR and RTS, after a loss, or on a closed port are ignored.
    if (erro == QSerialPort::NoError || m_preparando || m_perdida || !m_port.isOpen())
        return;
    if (erro != QSerialPort::ReadError && erro != QSerialPort::ResourceError && erro != QSerialPort::WriteError) {
        Q_EMIT notificada(); // a line error is line activity like any other
        return;
    }
    // The device is gone (adapter pulled, pty master closed). Qt would go on reporting the
    // failed read for every wake-up; close once, outside QSerialPort's own signal, and tell once.
    m_perdida = true;
    // ReadError gives LeituraDaCom; ResourceError and WriteError give DispositivoInvalido.
    const qint16 numero = erro == QSerialPort::ReadError ? Erro::LeituraDaCom : Erro::DispositivoInvalido;
    const quint32 geracao = m_geracao;
    // Queued, so the close runs after QSerialPort's errorOccurred emission returns; the captured
    // generation ties it to this session.
    QMetaObject::invokeMethod(
        this,
        [this, numero, geracao] {
            // A close or open since the loss has changed the generation: that session is already
            // gone.
            if (geracao != m_geracao)
                return;
            ++m_geracao;
            m_pausa.stop();
            m_port.close();
            m_port.clearError();
            m_marcas.reset();
            Q_EMIT linhaPerdida(numero);
        },
        Qt::QueuedConnection);
}
