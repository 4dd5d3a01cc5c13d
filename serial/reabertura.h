#pragma once
// Brings a lost port back: after the line reports its device gone (a USB adapter pulled), the
// device's path is looked at twice a second; once it exists again and no exchange holds the
// line, the port is opened again with the settings it had. Core layer (QtCore).
//
// A stat() every 500 ms while the port is lost, nothing while it is open: no cost worth a
// file-system watch, and it also sees a /dev/serial/by-id link or a pseudo-terminal's link,
// whose folder may come and go with the device. The looks are timed by the link's clock.

#include <QObject>
#include <QString>

#include <functional>

class ClockTimer;
class SerialLink;

class ReaberturaPorta : public QObject
{
    Q_OBJECT
public:
    // dispositivo: the path the port's number opens now (the port map's entry or the default).
    ReaberturaPorta(SerialLink &link, std::function<QString()> dispositivo, QObject *parent = nullptr);

    static constexpr int kIntervalo = 500; // ms between looks while the port is lost

    bool aguardando() const { return m_aguardando; }
    // Waits for the device as after a loss: for a port whose device was missing at start.
    void aguarda();

Q_SIGNALS:
    void aguardandoDispositivo(const QString &dispositivo); // once per loss
    void portaReaberta(const QString &dispositivo);         // by itself, or by a port configuration

private:
    void verifica();
    void termina();

    SerialLink &m_link;
    std::function<QString()> m_caminho;
    ClockTimer *m_timer;
    QString m_dispositivo;
    bool m_aguardando = false;
};
