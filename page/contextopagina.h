#pragma once
// What the custom page needs from the program around it: the station table, the exchange with
// the station its main window names, the dial, the wait box, the "Última Leitura" panel and a
// short status message. The main window implements it; tests give their own. Core layer.

#include "protocol/exchange.h"

#include <QDateTime>
#include <QString>

class LineStore;

class ContextoPagina
{
public:
    virtual ~ContextoPagina() = default;

    virtual LineStore &store() = 0;
    virtual QString arquivoAtual() const = 0;

    // One exchange with the station of the main window's boxes (letter and identifier).
    virtual RespostaEstacao comunica(TipoTroca tipo, const QString &comando) = 0;
    // True when the modem is selected and no call is up: "Geral" dials first.
    virtual bool precisaDiscar() const = 0;
    // The main window's dial; false when the line was held by another command (nothing sent).
    virtual bool disca() = 0;
    // A wait that keeps serving events.
    virtual void espera(int ms) = 0;

    // The wait box "Aguarde!" with its LabInfo text, shown without blocking; one at a time.
    virtual void abreEspera(const QString &info) = 0;
    virtual void fechaEspera() = 0;

    virtual QString ultimaLeitura() const = 0;
    virtual void setUltimaLeitura(const QString &texto) = 0;
    // A command refused because the line is busy: say so as the main window does.
    virtual void avisaRecusa() = 0;

    // The wall-clock time of the last-reading stamp.
    virtual QDateTime agora() const = 0;
};
