#pragma once
// A station and one finished exchange with it, as values: what a command acts on and what a
// journal of the line keeps. Core layer (QtCore).

#include <QByteArray>
#include <QMetaType>
#include <QString>

// A station as the commands need it: from the main window's boxes, or from a station file that
// a collection round reads without loading it into the window.
struct Estacao
{
    QString arquivo; // path of the station file
    QString letra;   // "B".."Z", maybe empty
    QString ident;   // four-digit identifier
    QString fone;    // phone number to dial
    QString prefixo = QStringLiteral("ATDT");
    QString cfgSerial; // eight-digit serial settings string

    bool operator==(const Estacao &) const = default;
};

// What went out: the station's own requests, then the modem's.
enum class TipoComando {
    Variaveis,      // "Leitura": the block
    Parametros,     // "Parâmetros"
    Relatorio,      // "Relatório"
    Console,        // the console's "Transmite"
    EnvioParametro, // a new value for one parameter
    Discagem,       // "Discar"
    Desligamento,   // "Desligar Modem"
    ComandoModem,   // any other modem command
};

enum class Desfecho {
    Respondida,     // something came back
    Silenciosa,     // nothing came back
    Recusada,       // the line was held by another command (or a round): nothing went out
    PortaPerdida,   // the port was lost or is not open
    DiscagemFalhou, // the dial did not connect (codigoModem says how)
};

struct Troca
{
    TipoComando tipo = TipoComando::Variaveis;
    QString comando;     // the command text ("3,3,3,3", "ATDT123", "+++ath")
    QByteArray enviado;  // every byte written during it
    QByteArray recebido; // every byte read during it
    qint64 inicioUtcMs = 0;
    qint64 duracaoMs = 0;
    QString arquivo;
    QString letra;
    QString ident;
    Desfecho desfecho = Desfecho::Silenciosa;
    QString codigoModem; // the modem's result code ("BUSY", "NO CARRIER", "CONNECT 9600"...), empty when none
    QString resposta;    // the station's answer as the exchange hands it on (code page 1252)
    qint16 numErro = 0;  // the write that failed, 0 when none did

    bool recusada() const { return desfecho == Desfecho::Recusada; }
};

Q_DECLARE_METATYPE(Estacao)
Q_DECLARE_METATYPE(TipoComando)
Q_DECLARE_METATYPE(Desfecho)
Q_DECLARE_METATYPE(Troca)
