#pragma once
// The line as a round uses it: one station's steps, each as the manual command takes it
// (configure the port, "Disca", an exchange, "Desliga Fone"). Every call starts one step and
// ends it with exactly one `concluido`, emitted later, never from inside the call. The program
// implements it over its station session (ExecutorSessao); tests also over a script. Core layer.

#include "protocol/exchange.h"

#include <QObject>
#include <QString>

struct ResultadoPasso
{
    qint16 numErro = 0;    // the port failed to open, a write failed or the device went: 0 when not
    bool recusada = false; // another command held the line: nothing was sent
    QString texto;         // a dial: the modem's result code ("" when it gave up); an exchange: the answer
};

class ExecutorEstacao : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The round holds the line from its first step to its last, so that manual commands are
    // refused meanwhile. reservaLinha answers false when another command holds it now.
    virtual bool reservaLinha() = 0;
    virtual void liberaLinha() = 0;

    // The station whose steps follow (for the journal): its file, letter and identifier.
    virtual void estacaoAtual(const QString &arquivo, const QString &letra, const QString &ident)
    {
        Q_UNUSED(arquivo)
        Q_UNUSED(letra)
        Q_UNUSED(ident)
    }
    virtual void configuraPorta(const QString &cfgSerial) = 0;
    virtual void disca(const QString &prefixo, const QString &fone) = 0;
    virtual void comunica(TipoTroca tipo, const QString &letra, const QString &ident, const QString &comando) = 0;
    virtual void desliga() = 0;

Q_SIGNALS:
    void concluido(const ResultadoPasso &resultado);
};
