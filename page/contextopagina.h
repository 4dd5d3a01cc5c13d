#pragma once
// What the custom page needs from the program around it: the station table, the exchanges with
// the current station (and the dial its rule asks for first), the wait box, the "Última
// Leitura" text, a short status message and the clock for its own timer. The program gives the
// station session behind it; tests give their own. Core layer.

#include "page/parametros.h"
#include "protocol/exchange.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

class Clock;
class LineStore;

class ContextoPagina
{
public:
    virtual ~ContextoPagina() = default;

    virtual LineStore &store() = 0;
    virtual QString arquivoAtual() const = 0;

    // One exchange with the current station (letter and identifier).
    virtual RespostaEstacao comunica(TipoTroca tipo, const QString &comando) = 0;
    // A parameter's new value: an exchange like the readings, told apart for those who keep a
    // journal of the line.
    virtual RespostaEstacao enviaParametro(const QString &comando) { return comunica(TipoTroca::Variaveis, comando); }
    // Dials when the modem is selected and no call is up ("Geral"); false when the dial was
    // refused because another command held the line (nothing sent, and said).
    virtual bool discaSePreciso() = 0;
    // A wait that keeps serving events.
    virtual void espera(int ms) = 0;

    // The wait box "Aguarde!" with its LabInfo text, shown without blocking; one at a time.
    virtual void abreEspera(const QString &info) = 0;
    virtual void fechaEspera() = 0;

    virtual QString ultimaLeitura() const = 0;
    virtual void setUltimaLeitura(const QString &texto) = 0;
    // A reading came in: "UL: " and the time.
    virtual void carimbaLeitura() { setUltimaLeitura(MarcaUltimaLeitura(agora(), QLocale())); }
    // A command refused because the line is busy: say so as the main window does.
    virtual void avisaRecusa() = 0;

    // The wall-clock time of the last-reading stamp.
    virtual QDateTime agora() const = 0;
    // The clock of the page's own timers.
    virtual Clock &relogio() = 0;
};
