#pragma once
// SerialLine over QSerialPort: real COM ports, USB adapters and pseudo-terminals. COM numbers
// are turned into devices through a port map (see portmap.h). Core layer (QtCore + QtSerialPort).

#include "serial/paritymarks.h"
#include "serial/portmap.h"
#include "serial/serialline.h"

#include <QPointer>
#include <QSerialPort>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// Serial settings as the port applies them.
struct ParametrosPorta
{
    qint32 baud = 9600;
    QSerialPort::Parity paridade = QSerialPort::NoParity;
    QSerialPort::DataBits bits = QSerialPort::Data8;
    QSerialPort::StopBits parada = QSerialPort::OneStop;
};

// Parses a settings text such as "9600,N,8,1". Answers 0, or 8007 for a missing or bad speed,
// 8008 for bad data bits, 8009 for a bad parity letter, stop bits or field count.
qint16 analisaParametros(const QString &texto, ParametrosPorta *saida);

// Error number for a failed open. semPermissao: the device exists but this user may not open it
// (on Linux, not in the "dialout" group).
qint16 erroAbertura(QSerialPort::SerialPortError erro, bool semPermissao);

class QSerialLine : public SerialLine
{
    Q_OBJECT
public:
    explicit QSerialLine(QObject *parent = nullptr);
    ~QSerialLine() override;

    void setMapaPortas(const MapaPortas &mapa) { m_mapa = mapa; }
    // Where the map is read afresh at every open, so that a device chosen in the settings
    // dialog is the one opened; it takes the place of setMapaPortas's map.
    void setFonteMapa(std::function<MapaPortas()> fonte) { m_fonteMapa = std::move(fonte); }
    // The device the port number opens: the map's entry, else the platform default; empty when
    // the number names no device.
    QString dispositivo(int porta) const;

    int portNumber() const { return m_porta; }
    QString settings() const { return m_textoParametros; }

    // After a read, the port is not watched for this long: what arrives meanwhile is read in one
    // go when it ends. A pseudo-terminal, or a port without a receive FIFO, wakes the reader for
    // every single character otherwise (1920 wake-ups a second at 19200 baud), and each wake-up
    // costs more than the read. Input after a quiet spell is read at once; only its followers
    // wait, by at most this: far below the half-second steps of the quiet waits.
    static constexpr int kPausaLeitura = 40;    // ms
    static constexpr int kLeituraGrande = 1024; // bytes: reads this large never pause

    bool isOpen() const override;
    qint16 setPortNumber(int porta) override;
    qint16 setSettings(const QString &texto) override;
    qint16 open() override;
    void close() override;
    qint16 setThresholds(int recepcao, int envio) override;
    qint16 write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    void setRecepcaoSuspensa(bool suspensa) override;
    bool recepcaoSuspensa() const { return m_suspensa; }

private:
    void aoLer();
    void aoEscrever();
    void aoErro(QSerialPort::SerialPortError erro);
    void pausaLeitura();
    bool desligaAviso(); // the read notifier off; false without one
    void retomaLeitura();
    bool aplicaParametros();
    void aplicaMarcasParidade();

    QSerialPort m_port;
    MapaPortas m_mapa;
    std::function<MapaPortas()> m_fonteMapa;
    ParametrosPorta m_parametros;
    QString m_textoParametros = QStringLiteral("9600,N,8,1");
    ParityMarks m_marcas;
    QPointer<QSocketNotifier> m_avisoLeitura; // the port's own read notifier, while open
    QTimer m_pausa;                           // ends the pause after a read
    int m_porta = 1;
    int m_limiarRecepcao = 1;
    int m_limiarEnvio = 1;
    quint32 m_geracao = 0;     // one per open, so a late loss report cannot close a newer session
    bool m_preparando = false; // errors while raising DTR/RTS on a device without those lines
    bool m_perdida = false;
    bool m_suspensa = false; // kept across close and open: the reader's state, not the port's
};
