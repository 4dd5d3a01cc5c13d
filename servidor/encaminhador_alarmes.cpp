// The forwarder's batches of alarms: the rows changed since the last change the server holds,
// read from the local database through leituras/, then one server transaction with the stations
// they name, the rows (new ones inserted, known ones brought to their newer state) and the mark.
#include "servidor/encaminhador.h"

#include "leituras/lotesencaminhamento.h"
#include "leituras/registrosalarme.h"
#include "servidor/codigoservidor.h"
#include "servidor/encaminhador_p.h"

#include <QSqlQuery>
#include <QVariant>

using encaminhador::insere;

// Reads the alarm rows changed after m_alarmeEnviado, at most alarmesPorLote of them, and turns
// them into one array per column. It then sends those arrays in a single server transaction that
// also raises alarme_enviado. m_alarmeEnviado moves only after that commit, so a batch that fails
// is read again from the same mark on the next call.
bool Encaminhador::enviaAlarmes(bool *resta, QString *erro)
{
    QList<AlarmeLocal> alarmes;
    QSqlError e;
    if (!m_local->alarmes(m_alarmeEnviado, m_opcoes.alarmesPorLote, &alarmes, &e)) {
        *erro = encaminhador::erroLocal(e);
        return false;
    }
    *resta = alarmes.size() == m_opcoes.alarmesPorLote;
    // No changes: the call returns true with resta false and opens no transaction.
    if (alarmes.isEmpty())
        return true;
    ListaPg aEstacao, aAlarme, aTipo, aItem, aTitulo, aLinha, aTexto, aInicio, aFim, aReconhecido, aPor, aLeituraInicio,
        aLeituraFim, aMudanca;
    EstacoesNovas estacoesNovas;
    for (const AlarmeLocal &a : std::as_const(alarmes)) {
        QString erroLocal;
        // A station missing from the cached register gets one reload of the register before the
        // batch gives up.
        if (!m_estacoes.contains(a.estacao) && !atualizaCadastro(&erroLocal)) {
            *erro = QStringLiteral("local:") + erroLocal;
            return false;
        }
        if (!m_estacoes.contains(a.estacao)) {
            *erro = QStringLiteral("local:alarme %1 de uma estação desconhecida").arg(a.id);
            return false;
        }
        const Estacao est = m_estacoes.value(a.estacao);
        // Checking estacoesNovas.codigos as well keeps a station named by several alarms of this
        // batch from being listed twice.
        if (!m_estacoesNoServidor.contains(est.codigo) && !estacoesNovas.codigos.contains(est.codigo))
            estacoesNovas.adiciona(est);
        aEstacao.numero(est.codigo);
        aAlarme.numero(a.id);
        aTipo.numero(qint64(a.tipo));
        // The item's code follows from its line, whether or not its row reached the server yet.
        aItem.inteiro(a.tipo == int(TipoAlarme::Item) ? std::optional<qint64>(codigoItem(est.codigo, a.linha))
                                                      : std::nullopt);
        // The second argument is set when the alarm has no title, so that element stands for a
        // missing title and not for an empty string.
        aTitulo.texto(a.titulo.value_or(QString()), !a.titulo);
        aLinha.texto(a.linha);
        aTexto.texto(a.texto);
        aInicio.numero(a.inicio);
        aFim.inteiro(a.fim);
        aReconhecido.inteiro(a.reconhecido);
        aPor.texto(a.reconhecidoPor.value_or(QString()), !a.reconhecidoPor);
        aLeituraInicio.inteiro(a.leituraInicio);
        aLeituraFim.inteiro(a.leituraFim);
        aMudanca.numero(a.mudanca);
    }
    // The new mark is the mudanca of the last row read, the one the local read returned last.
    const qint64 ultima = alarmes.last().mudanca;
    // The connection is looked up without being opened; emTransacao reports a closed one as a
    // failure.
    QSqlDatabase db = QSqlDatabase::database(m_nomeServidor, false);
    const bool ok = encaminhador::emTransacao(db, erro, [&](QSqlQuery &q) {
        // The stations go in first, in the same transaction, so the alarm rows that name them can
        // find them.
        if (!estacoesNovas.insere(q, erro))
            return false;
        // A row sent again (a lost answer, a mark moved back) changes nothing unless it is newer.
        if (!insere(q,
                    QStringLiteral(
                        "INSERT INTO qlm.alarme (estacao, programa, alarme, tipo, item, titulo, linha, texto, inicio, "
                        "fim, reconhecido, reconhecido_por, leitura_inicio, leitura_fim, mudanca) "
                        "SELECT u.e, CAST(? AS integer), u.a, u.k, u.i, u.ti, u.l, u.x, "
                        "timestamptz 'epoch' + u.ini * interval '1 ms', timestamptz 'epoch' + u.f * interval '1 ms', "
                        "timestamptz 'epoch' + u.r * interval '1 ms', u.p, u.li, u.lf, u.m "
                        "FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS smallint[]), "
                        "CAST(? AS bigint[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), "
                        "CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS text[]), "
                        "CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS bigint[])) "
                        "AS u(e, a, k, i, ti, l, x, ini, f, r, p, li, lf, m) "
                        "ON CONFLICT (estacao, programa, alarme) DO UPDATE SET fim = EXCLUDED.fim, "
                        "reconhecido = EXCLUDED.reconhecido, reconhecido_por = EXCLUDED.reconhecido_por, "
                        "leitura_fim = EXCLUDED.leitura_fim, mudanca = EXCLUDED.mudanca "
                        "WHERE qlm.alarme.mudanca < EXCLUDED.mudanca"),
                    m_programa,
                    {&aEstacao, &aAlarme, &aTipo, &aItem, &aTitulo, &aLinha, &aTexto, &aInicio, &aFim, &aReconhecido,
                     &aPor, &aLeituraInicio, &aLeituraFim, &aMudanca},
                    erro))
            return false;
        // The mark rises in the same transaction as the rows, so both commit together or neither
        // does.
        return encaminhador::marca(q, "alarme_enviado", ultima, m_programa, erro);
    });
    if (!ok)
        return false;
    // Only after the commit does the local mark move and do the batch's stations count as known on
    // the server.
    m_alarmeEnviado = ultima;
    loteConcluido(estacoesNovas);
    return true;
}
