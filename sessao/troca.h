#pragma once
// One finished exchange with a station, as a value: what a journal of the line keeps. Core layer
// (QtCore).

#include "protocol/exchange.h"
#include "sessao/estacao.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

enum class Desfecho {
    Respondida,     // something came back
    Silenciosa,     // nothing came back
    Recusada,       // the line was held by another command (or a round): nothing went out
    PortaPerdida,   // the port was lost or is not open
    DiscagemFalhou, // the dial did not connect (codigoModem says how)
};

struct Troca
{
    TipoTroca tipo = TipoTroca::Variaveis;
    QString comando;     // the command text (kComandoBloco, "ATDT123", "+++ath")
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
Q_DECLARE_METATYPE(Desfecho)
Q_DECLARE_METATYPE(Troca)
