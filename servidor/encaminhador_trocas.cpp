// The forwarder's batches of the journal of exchanges: read from the local database through
// leituras/, then one server transaction with the stations they name, the exchanges and the new
// high-water mark.
#include "servidor/encaminhador.h"

#include "leituras/lotesencaminhamento.h"
#include "servidor/encaminhador_p.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using encaminhador::insere;

// Reads the next batch of local exchanges after m_trocaEnviada and builds one array per column. In
// one server transaction it inserts any new stations, the exchanges and the new mark. *resta tells
// whether the batch was full, so more may remain.
bool Encaminhador::enviaTrocas(bool *resta, QString *erro)
{
    QSqlDatabase db = QSqlDatabase::database(m_nomeServidor, false);
    ListaPg tEstacao, tInstante, tTroca, tDuracao, tTipo, tComando, tEnviado, tRecebido, tResultado, tCodigo;
    EstacoesNovas estacoesNovas;
    qint64 ultima = 0, de = 0, ate = 0;
    QList<TrocaLocal> trocas;
    QSqlError e;
    if (!m_local->trocas(m_trocaEnviada, m_opcoes.trocasPorLote, &trocas, &e)) {
        *erro = encaminhador::erroLocal(e);
        return false;
    }
    for (const TrocaLocal &t : std::as_const(trocas)) {
        // The first exchange of the batch seeds de and ate. The min and max below widen that range
        // whatever order the instants come in.
        if (tTroca.tamanho() == 0)
            de = ate = t.instante;
        ultima = t.id;
        // An exchange without a station (a modem command) goes under station 0.
        qint64 codigo = 0;
        if (t.estacao) {
            QString erroLocal;
            // A station unknown to m_estacoes triggers one refresh of the registry. If the refresh
            // fails, the batch ends with nothing sent and the mark unchanged.
            if (!m_estacoes.contains(*t.estacao) && !atualizaCadastro(&erroLocal)) {
                *erro = QStringLiteral("local:") + erroLocal;
                return false;
            }
            const Estacao est = m_estacoes.value(*t.estacao);
            codigo = est.codigo;
            // A station joins estacoesNovas only when the server is not yet known to have it, and
            // at most once per batch; code 0 is never added.
            if (codigo != 0 && !m_estacoesNoServidor.contains(codigo) && !estacoesNovas.codigos.contains(codigo))
                estacoesNovas.adiciona(est);
        }
        de = std::min(de, t.instante);
        ate = std::max(ate, t.instante);
        tEstacao.numero(codigo);
        tInstante.numero(t.instante);
        tTroca.numero(ultima);
        tDuracao.numero(t.duracao);
        tTipo.numero(t.tipo);
        // The second argument is true when the optional is absent, so an absent command and an
        // empty one are passed apart.
        tComando.texto(t.comando.value_or(QString()), !t.comando);
        tEnviado.hex(t.enviado);
        tRecebido.hex(t.recebido);
        tResultado.numero(t.resultado);
        tCodigo.texto(t.codigo.value_or(QString()), !t.codigo);
    }
    *resta = tTroca.tamanho() == m_opcoes.trocasPorLote;
    if (tTroca.tamanho() == 0)
        return true;
    // qlm.troca is partitioned by month of instante, and an insert into a month without a
    // partition fails. So every month from de to ate is made before the transaction.
    if (!garanteMesesDe(de, ate, erro))
        return false;
    const bool ok = encaminhador::emTransacao(db, erro, [&](QSqlQuery &q) {
        if (!estacoesNovas.insere(q, erro))
            return false;
        // Instants go as ms since the epoch and the payloads as hex decoded to bytea. ON CONFLICT
        // DO NOTHING skips rows already present, so a batch sent again after a failed commit does
        // no harm.
        if (!insere(
                q,
                QStringLiteral(
                    "INSERT INTO qlm.troca (estacao, instante, programa, troca, duracao, tipo, comando, enviado, "
                    "recebido, "
                    "resultado, codigo) SELECT u.e, timestamptz 'epoch' + u.t * interval '1 ms', CAST(? AS integer), "
                    "u.n, "
                    "u.d, u.k, u.c, decode(u.s, 'hex'), decode(u.r, 'hex'), u.o, u.m FROM unnest(CAST(? AS bigint[]), "
                    "CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS integer[]), CAST(? AS smallint[]), CAST(? AS "
                    "text[]), "
                    "CAST(? AS text[]), CAST(? AS text[]), CAST(? AS smallint[]), CAST(? AS text[])) "
                    "AS u(e, t, n, d, k, c, s, r, o, m) ON CONFLICT DO NOTHING"),
                m_programa,
                {&tEstacao, &tInstante, &tTroca, &tDuracao, &tTipo, &tComando, &tEnviado, &tRecebido, &tResultado,
                 &tCodigo},
                erro))
            return false;
        // The mark is written in the same transaction, so the exchanges and troca_enviada commit
        // or roll back together.
        return encaminhador::marca(q, "troca_enviada", ultima, m_programa, erro);
    });
    if (!ok)
        return false;
    // The mark in memory advances only after the commit; after a failure the next call reads the
    // same batch again.
    m_trocaEnviada = ultima;
    loteConcluido(estacoesNovas);
    return true;
}
