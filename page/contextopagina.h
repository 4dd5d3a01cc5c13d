#pragma once
// What the custom page needs from the program around it: the station table, the exchanges with
// the current station (and the dial its rule asks for first), the wait box, the "Última
// Leitura" text, a short status message and the clock for its own timer. The program gives the
// station session behind it; tests give their own. Core layer.

#include "page/itenspagina.h"
#include "page/parametros.h"
#include "protocol/exchange.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class LineStore;

// A reading kept from before, as the page shows it again.
struct LeituraLembrada
{
    QStringList valores;  // one per page item, "0" where the reading holds none for its stored line
    QStringList posicoes; // Combo1's entries
    QDateTime instante;   // the reading's own time
};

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
    // The modem is selected and no call is up: the rule would dial (after a dial, it did not connect).
    virtual bool precisaDiscar() const = 0;
    // A wait that keeps serving events.
    virtual void espera(int ms) = 0;

    // The wait box "Aguarde!" with its LabInfo text, shown without blocking; one at a time.
    virtual void abreEspera(const QString &info) = 0;
    virtual void fechaEspera() = 0;

    virtual QString ultimaLeitura() const = 0;
    virtual void setUltimaLeitura(const QString &texto) = 0;
    // A reading came in at `quando`: "UL: " and the time.
    virtual void carimbaLeitura(const QDateTime &quando) { setUltimaLeitura(MarcaUltimaLeitura(quando, QLocale())); }
    // A command refused because the line is busy: say so as the main window does.
    virtual void avisaRecusa() = 0;

    // The line is held by another command (a timed reading does not wait for it).
    virtual bool linhaOcupada() const { return false; }

    // A program that keeps readings: the page showed a block (its items hold the texts shown),
    // or read the parameters, at `instante`; a refused reading reaches neither.
    virtual void leituraFeita(const ItensPagina &itens, const RespostaPreparada &bloco, const QDateTime &instante)
    {
        Q_UNUSED(itens);
        Q_UNUSED(bloco);
        Q_UNUSED(instante);
    }
    virtual void parametrosLidos(const RespostaPreparada &resposta, const QDateTime &instante)
    {
        Q_UNUSED(resposta);
        Q_UNUSED(instante);
    }
    // The last reading kept of the current station, matched to these items; nothing when none.
    virtual std::optional<LeituraLembrada> leituraLembrada(const ItensPagina &itens)
    {
        Q_UNUSED(itens);
        return std::nullopt;
    }

    // The wall-clock time of the last-reading stamp.
    virtual QDateTime agora() const = 0;
    // The clock of the page's own timers.
    virtual Clock &relogio() = 0;
};
