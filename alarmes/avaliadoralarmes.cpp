/*
 * Turns a run's readings and exchanges into alarm begin and end events, keeping for each station
 * its active item alarms, a count of silent requests in a row and two flags. Each station's Estado
 * lives in m_estados under a string key built from its three fields, created on first use by
 * estado(). leitura compares the items now in alarm with those remembered and lists ends before
 * begins; troca moves the silence count and the flags according to the exchange's outcome. retoma
 * seeds the same state from stored active alarms before any input arrives, so alarms already
 * recorded are not begun a second time.
 */
#include "alarmes/avaliadoralarmes.h"

#include "sessao/troca.h"

namespace {
// Joins file, letter and ident with newlines so that stations differing in any one field get
// different keys; e.g. "est.cfg", "B", "0001" gives "est.cfg\nB\n0001".
QString chave(const ChaveEstacao &e)
{
    return e.arquivo + QLatin1Char('\n') + e.letra + QLatin1Char('\n') + e.ident;
}

// Builds an event without line or title; item events set those after the call.
EventoAlarme evento(EventoAlarme::Tipo quando, TipoAlarme tipo, const ChaveEstacao &estacao, const QString &texto,
                    qint64 instante)
{
    EventoAlarme ev;
    ev.evento = quando;
    ev.tipo = tipo;
    ev.estacao = estacao;
    ev.texto = texto;
    ev.instante = instante;
    return ev;
}

// These are the requests whose outcome shows whether the station itself answered. Any other type
// except dials, which the caller tests separately, leaves alarm state untouched.
bool pedidoEstacao(TipoTroca tipo)
{
    return tipo == TipoTroca::Variaveis || tipo == TipoTroca::Parametros || tipo == TipoTroca::Relatorio ||
           tipo == TipoTroca::EnvioParametro;
}
} // namespace

AvaliadorAlarmes::AvaliadorAlarmes(const ConfigAlarmes &config)
{
    setConfig(config);
}

void AvaliadorAlarmes::setConfig(const ConfigAlarmes &config)
{
    // Held as a set so that itemEmAlarme finds a text by hash; duplicate texts in the list
    // collapse into one.
    m_textos = QSet<QString>(config.textos.cbegin(), config.textos.cend());
    // Kept at 1 or more, so 0 or -3 become 1 and the first silent request begins sem resposta.
    // retoma also copies this value into the silence count.
    m_limite = qMax(1, config.semResposta);
}

AvaliadorAlarmes::Estado &AvaliadorAlarmes::estado(const ChaveEstacao &estacao)
{
    // operator[] inserts a default Estado on first sight, so every station looked up here stays in
    // the map. The key is written on each call so that a new entry carries its station for the
    // events.
    Estado &e = m_estados[chave(estacao)];
    e.estacao = estacao;
    return e;
}

// Any answer from the station resets the run of silences. It then ends sem resposta and falha na
// discagem if they are active, in that order.
void AvaliadorAlarmes::respondeu(Estado &e, qint64 instante, QList<EventoAlarme> &eventos)
{
    e.silencios = 0;
    if (e.semResposta) {
        e.semResposta = false;
        eventos.append(
            evento(EventoAlarme::Tipo::Fim, TipoAlarme::SemResposta, e.estacao, kTextoSemResposta, instante));
    }
    fimFalhaDiscagem(e, instante, eventos);
}

void AvaliadorAlarmes::fimFalhaDiscagem(Estado &e, qint64 instante, QList<EventoAlarme> &eventos)
{
    if (e.falhaDiscagem) {
        e.falhaDiscagem = false;
        eventos.append(
            evento(EventoAlarme::Tipo::Fim, TipoAlarme::FalhaDiscagem, e.estacao, kTextoFalhaDiscagem, instante));
    }
}

QList<EventoAlarme> AvaliadorAlarmes::leitura(const LeituraVariaveis &leitura)
{
    QList<EventoAlarme> eventos;
    // The reading is itself an answer, so pending silence and dial alarms end before any item is
    // weighed, and their end events come first in the list.
    Estado &e = estado(leitura.estacao);
    respondeu(e, leitura.instante, eventos);
    // Most readings change nothing: only items in alarm now, or in alarm before, are looked at.
    QHash<QString, Estado::Item> agora;
    for (const ValorItem &v : leitura.valores) {
        if (itemEmAlarme(v.forma, v.texto, m_textos))
            agora.insert(v.linha, {v.texto, v.titulo});
    }
    if (agora.isEmpty() && e.itens.isEmpty())
        return eventos;
    // Ends come first. A remembered item ends when it is missing from agora or now shows another
    // text: line L going from "ALTO" to "BAIXO" yields Fim "ALTO" here and Inicio "BAIXO" in the
    // next loop. The stored title is used because this reading may lack the item.
    for (auto it = e.itens.cbegin(); it != e.itens.cend(); ++it) {
        const auto novo = agora.constFind(it.key());
        if (novo != agora.cend() && novo->texto == it->texto)
            continue;
        EventoAlarme ev = evento(EventoAlarme::Tipo::Fim, TipoAlarme::Item, e.estacao, it->texto, leitura.instante);
        ev.linha = it.key();
        ev.titulo = it->titulo;
        eventos.append(ev);
    }
    // In the page's order, so that several alarms of one reading begin as the page lists them.
    for (const ValorItem &v : leitura.valores) {
        const auto novo = agora.constFind(v.linha);
        if (novo == agora.cend())
            continue;
        // An item already active with the same text begins nothing; one whose text changed begins
        // again.
        const auto antes = e.itens.constFind(v.linha);
        if (antes != e.itens.cend() && antes->texto == novo->texto)
            continue;
        EventoAlarme ev = evento(EventoAlarme::Tipo::Inicio, TipoAlarme::Item, e.estacao, v.texto, leitura.instante);
        ev.linha = v.linha;
        ev.titulo = v.titulo;
        eventos.append(ev);
    }
    // The remembered items become exactly those in alarm in this reading, so an item missing from
    // a later reading ends then.
    e.itens = std::move(agora);
    return eventos;
}

QList<EventoAlarme> AvaliadorAlarmes::troca(const Troca &troca)
{
    QList<EventoAlarme> eventos;
    // An exchange without a station identity cannot be tied to any state and yields no events.
    const ChaveEstacao estacao{troca.arquivo, troca.letra, troca.ident};
    if (estacao.vazia())
        return eventos;
    const bool discagem = troca.tipo == TipoTroca::Discagem;
    if (!discagem && !pedidoEstacao(troca.tipo))
        return eventos;
    // A station's Estado is created from an exchange only here, after both filters above.
    Estado &e = estado(estacao);
    switch (troca.desfecho) {
    case Desfecho::Respondida:
        if (discagem) {
            // The modem connected: the call works, but the station has yet to answer. A round's
            // tries (dial, silence, hang-up, dial again) still count their silences in a row.
            fimFalhaDiscagem(e, troca.inicioUtcMs, eventos);
            break;
        }
        respondeu(e, troca.inicioUtcMs, eventos);
        break;
    case Desfecho::Silenciosa:
        if (discagem)
            break; // the modem said nothing: no dial was made
        // Only silent station requests are counted. With m_limite 2, the second silence in a row
        // begins sem resposta; later silences keep counting but do not begin it again.
        if (++e.silencios >= m_limite && !e.semResposta) {
            e.semResposta = true;
            eventos.append(evento(EventoAlarme::Tipo::Inicio, TipoAlarme::SemResposta, estacao, kTextoSemResposta,
                                  troca.inicioUtcMs));
        }
        break;
    case Desfecho::DiscagemFalhou:
        // Begun once per episode. Repeated failed dials keep it active without new events until a
        // station answer ends it; a connected dial also ends it.
        if (!e.falhaDiscagem) {
            e.falhaDiscagem = true;
            eventos.append(evento(EventoAlarme::Tipo::Inicio, TipoAlarme::FalhaDiscagem, estacao, kTextoFalhaDiscagem,
                                  troca.inicioUtcMs));
        }
        break;
    case Desfecho::Recusada:
    case Desfecho::PortaPerdida:
        break; // nothing reached the station: its state is unknown, not changed
    }
    return eventos;
}

// Meant to be called before any reading or exchange is fed. Each stored active alarm is set in the
// state as if it had begun in this run, so the next evaluation only keeps it or ends it.
void AvaliadorAlarmes::retoma(const QList<AlarmeGravado> &ativos)
{
    for (const AlarmeGravado &a : ativos) {
        if (!a.ativo())
            continue;
        Estado &e = estado(a.estacao);
        switch (a.tipo) {
        case TipoAlarme::Item:
            e.itens.insert(a.linha, {a.texto, a.titulo});
            break;
        case TipoAlarme::SemResposta:
            e.semResposta = true;
            // The silence count is set to the limit, so a further silence does not begin the alarm
            // again and only an answer clears it.
            e.silencios = m_limite;
            break;
        case TipoAlarme::FalhaDiscagem:
            e.falhaDiscagem = true;
            break;
        }
    }
}

// Read-only: an unknown station is reported inactive without being added to m_estados, unlike
// estado().
bool AvaliadorAlarmes::ativo(const ChaveEstacao &estacao, TipoAlarme tipo, const QString &linha) const
{
    const auto it = m_estados.constFind(chave(estacao));
    if (it == m_estados.cend())
        return false;
    switch (tipo) {
    case TipoAlarme::Item:
        // linha matters only for item alarms; the default empty line matches only an item stored
        // under an empty line.
        return it->itens.contains(linha);
    case TipoAlarme::SemResposta:
        return it->semResposta;
    case TipoAlarme::FalhaDiscagem:
        return it->falhaDiscagem;
    }
    return false;
}
