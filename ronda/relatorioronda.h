#pragma once
// What a round leaves: one row per station file (when, how many tries, the outcome, the alarms
// of a read station), and its CSV export in the pt-BR form (";" between fields, decimal comma,
// local "AAAA-MM-DD HH:MM:SS", UTF-8 with BOM). Core layer (QtCore only).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum class DesfechoRonda {
    Lida,            // read
    Ocupada,         // the modem answered BUSY
    SemPortadora,    // NO CARRIER
    NaoAtende,       // NO ANSWER
    SemTom,          // NO DIALTONE
    FalhaModem,      // another code (ERROR ...), or the modem said nothing before its bound
    Muda,            // the call or the line is up, the station did not answer
    PortaPerdida,    // the port did not open, or a write failed (device gone)
    LinhaOcupada,    // another command held the line: nothing was sent
    ArquivoAusente,  // the station file does not exist
    ArquivoIlegivel, // it exists but does not load whole, or holds no station settings
    NaoLida,         // "Parar" came before its turn
};

// "lida", "ocupada", ... as the report and its export show it.
QString textoDesfecho(DesfechoRonda desfecho);
// The outcomes that another try may change, after the pause.
bool desfechoRepetivel(DesfechoRonda desfecho);

struct EstacaoRonda
{
    QString arquivo;
    QString estacao; // "Estação B 0001"; empty when the file gave none
    QString letra;   // the station's key, empty when the file gave none
    QString ident;
    QDateTime inicio;
    QDateTime fim;
    int tentativas = 0;
    DesfechoRonda desfecho = DesfechoRonda::NaoLida;
    QString detalhe;     // the modem's code, or the error number's text
    QStringList alarmes; // "<title>: <text>" of each conditional item showing an alarm text
};

struct RelatorioRonda
{
    QDateTime inicio;
    QDateTime fim;
    bool parada = false; // ended by "Parar"
    QList<EstacaoRonda> estacoes;

    int lidas() const;
};

// The header row and one row per station, each line ended by CR LF.
QByteArray csvRelatorio(const RelatorioRonda &relatorio);
// Writes it whole or not at all (QSaveFile); the file error number, 0 when written.
qint16 exportaCsv(const QString &arquivo, const RelatorioRonda &relatorio);
