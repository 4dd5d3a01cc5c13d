#pragma once
// A simulated Hayes modem. In command mode it echoes (ATE1, the default, or ATE0), answers every
// line with CR LF around the result code, and dials with ATDT/ATDP: each number may have its own
// outcome ("CONNECT 9600", "BUSY", "NO CARRIER", "NO DIALTONE", ...). Once connected, everything
// goes to a simulated station and back, until "+++" with a quiet guard time after it returns to
// command mode; ATH hangs up. A number may have a station of its own behind it, or a station that
// never answers (the call connects, the line stays silent), so one modem stands for a small
// telephone network. A call may be set to drop by itself after a while.

#include "estacaosimulada.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

class ModemSimulado : public QObject
{
    Q_OBJECT
public:
    explicit ModemSimulado(QObject *parent = nullptr);

    EstacaoSimulada &estacao() { return m_estacao; }         // behind every number without one of its own
    EstacaoSimulada &estacaoDoNumero(const QString &numero); // made on first use
    void setMuda(const QString &numero) { m_mudos.insert(numero); }
    void setEco(bool eco) { m_eco = eco; }
    void setResultado(const QString &numero, const QString &resultado) { m_resultados.insert(numero, resultado); }
    void setResultadoPadrao(const QString &resultado) { m_padrao = resultado; }
    void setAtrasoDiscagem(int ms) { m_atrasoDiscagem = ms; }
    void setGuarda(int ms) { m_guarda.setInterval(ms); }
    // Every call drops this long after it connected (0: never), with NO CARRIER, as a bad line does.
    void setQueda(int ms) { m_queda.setInterval(ms); }

    void recebe(const QByteArray &bytes);

Q_SIGNALS:
    void envia(const QByteArray &bytes);
    void anota(const QString &texto);

private:
    enum class Modo { Comando, Discando, Dados };
    void comandoRecebido(const QString &linha);
    void resultado(const QString &codigo);
    void fimDiscagem();
    void fimGuarda();
    void caiChamada();
    void ligaEstacao(EstacaoSimulada &estacao);

    EstacaoSimulada m_estacao;
    QHash<QString, EstacaoSimulada *> m_porNumero; // children of the modem
    QSet<QString> m_mudos;
    EstacaoSimulada *m_atual = nullptr; // behind the call; none when silent or not connected
    Modo m_modo = Modo::Comando;
    bool m_eco = true;
    QByteArray m_linha;
    QHash<QString, QString> m_resultados;
    QString m_padrao = QStringLiteral("CONNECT 9600");
    QString m_emDiscagem;
    int m_atrasoDiscagem = 2000;
    QTimer m_discagem;
    QTimer m_guarda; // quiet time after "+++"
    QTimer m_queda;  // a call's life when it is set to drop
    int m_mais = 0;  // "+" seen in a row in data mode
    QElapsedTimer m_ultimoMais;
};
