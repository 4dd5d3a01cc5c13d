#pragma once
// The master side of a pseudo-terminal that the simulators create: the program opens the slave
// as if it were a COM port. Output can be paced like a real line (10 bits per character at the
// given speed); with --verbose every chunk that crosses the wire is logged with a time stamp.

#include "ptycru.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

class PtyMestre : public QObject
{
    Q_OBJECT
public:
    explicit PtyMestre(QObject *parent = nullptr);
    ~PtyMestre() override;

    bool cria(QString *erro);
    QString caminhoEscravo() const { return m_pty.caminhoEscravo(); }
    // A symbolic link to the slave, removed again when the program ends.
    bool criaLink(const QString &caminho, QString *erro);

    void setBaud(int baud) { m_baud = baud; } // 0: as fast as the pty takes it
    void setVerbose(bool verbose) { m_verbose = verbose; }
    void envia(const QByteArray &bytes);
    bool ocioso() const { return m_fila.isEmpty(); }

    // For the wire log of other parts (state changes of the modem, for instance).
    void anota(const QString &texto);

Q_SIGNALS:
    void recebido(const QByteArray &bytes);

private:
    void aoLer();
    void descarrega();
    void registra(const char *sentido, const QByteArray &bytes);

    PtyCru m_pty; // its slave held open so the master never sees a hang-up between program runs
    QSocketNotifier *m_leitura = nullptr;
    QSocketNotifier *m_escrita = nullptr;
    QByteArray m_fila;
    QTimer m_ritmo;
    QElapsedTimer m_relogio;
    QElapsedTimer m_rajada; // start of the current paced burst
    qint64 m_enviadosRajada = 0;
    int m_baud = 0;
    bool m_verbose = false;
};

// Removes the links that criaLink made, on a normal exit and on SIGINT/SIGTERM/SIGHUP.
void instalaLimpezaLinks();
