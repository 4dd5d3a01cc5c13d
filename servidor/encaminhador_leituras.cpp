// The forwarder's batches of readings: read from the local database through leituras/, then one
// server transaction with the stations and items the server may not know, the readings, their
// values (by COPY past the high-water mark) and parameters, and the new mark.
#include "servidor/encaminhador.h"

#include "leituras/lotesencaminhamento.h"
#include "servidor/conexaoservidor.h"
#include "servidor/copiapg.h"
#include "servidor/encaminhador_p.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <vector>

using encaminhador::executa;
using encaminhador::insere;

// One batch of readings, gathered before the server transaction. It holds one array per column for
// the readings (l), parameters (p) and new items (i), and the values as rows, ready for COPY or
// INSERT.
struct Encaminhador::LoteLeituras
{
    QList<LeituraLocal> leituras;
    qint64 primeira = 0, ultima = 0;
    qint64 de = 0, ate = 0; // UTC ms
    // The pointers point into leituras, so that list must not change once porId is filled.
    QHash<qint64, const LeituraLocal *> porId;
    // Only readings of type 0 bring values. These are the stations whose items leValores scans.
    QSet<qint64> estacoesVariaveis; // local ids of the stations whose variables the batch holds
    ListaPg lEstacao, lInstante, lLeitura, lTipo;
    std::vector<ValorServidor> valores;
    ListaPg pEstacao, pLeitura, pIndice, pInstante, pTitulo, pValor;
    EstacoesNovas estacoesNovas;
    ListaPg iEstacao, iItem, iTitulo, iUnidade, iPosicao, iForma, iLinha;
    QList<qint64> novosItens;
};

// Reads one batch past m_leituraEnviada and reloads the register. It then gathers the values,
// parameters and unknown stations and items, ensures the months, and writes it all with the mark
// in one transaction. Local state moves only after that commit.
bool Encaminhador::enviaLeituras(bool *resta, QString *erro)
{
    LoteLeituras lote;
    QSqlError e;
    if (!m_local->leituras(m_leituraEnviada, m_opcoes.leiturasPorLote, &lote.leituras, &e)) {
        *erro = encaminhador::erroLocal(e);
        return false;
    }
    *resta = lote.leituras.size() == m_opcoes.leiturasPorLote;
    if (lote.leituras.isEmpty())
        return true;
    QString erroLocal;
    // The register is reloaded before each nonempty batch, so stations and items created since the
    // last one are in m_estacoes and m_itens.
    if (!atualizaCadastro(&erroLocal)) {
        *erro = QStringLiteral("local:") + erroLocal;
        return false;
    }
    // The ids of the first and last reading bound the ranges in which values and parameters are
    // read.
    lote.primeira = lote.leituras.first().id;
    lote.ultima = lote.leituras.last().id;
    // de and ate widen from the first instant. Instants 500, 200 and 900 give de 200 and ate 900.
    lote.de = lote.ate = lote.leituras.first().instante;
    for (const LeituraLocal &l : std::as_const(lote.leituras)) {
        if (!m_estacoes.contains(l.estacao)) {
            *erro = QStringLiteral("local:leitura %1 de uma estação desconhecida").arg(l.id);
            return false;
        }
        lote.porId.insert(l.id, &l);
        if (l.tipo == 0)
            lote.estacoesVariaveis.insert(l.estacao);
        lote.de = std::min(lote.de, l.instante);
        lote.ate = std::max(lote.ate, l.instante);
        lote.lEstacao.numero(m_estacoes.value(l.estacao).codigo);
        lote.lInstante.numero(l.instante);
        lote.lLeitura.numero(l.id);
        lote.lTipo.numero(qint64(l.tipo));
    }
    // Values and parameters are read before listaCadastroNovo, and any local error ends the batch
    // before the server is touched.
    if (!leValores(lote, erro) || !leParametros(lote, erro))
        return false;
    listaCadastroNovo(lote);
    // The months spanned by de to ate are ensured before the rows go in.
    if (!garanteMesesDe(lote.de, lote.ate, erro) || !gravaLeituras(lote, erro))
        return false;
    m_leituraEnviada = lote.ultima;
    // A committed batch clears m_semCopia, so the next batch tries COPY again.
    m_semCopia = false;
    for (const qint64 c : std::as_const(lote.novosItens))
        m_itensNoServidor.insert(c);
    loteConcluido(lote.estacoesNovas);
    return true;
}

// For each item of each station with type-0 readings, reads the values whose reading lies between
// primeira and ultima. It keeps only those whose reading belongs to the batch, carrying that
// reading's instant along.
bool Encaminhador::leValores(LoteLeituras &lote, QString *erro)
{
    // One range of the local key (item, leitura) per item of the stations read.
    lote.valores.reserve(size_t(lote.leituras.size()) * 64);
    QSqlError e;
    for (const qint64 idEstacao : std::as_const(lote.estacoesVariaveis)) {
        // The ids in estacoesVariaveis were checked against m_estacoes in enviaLeituras, so this
        // lookup finds an existing entry.
        const Estacao &est = m_estacoes[idEstacao];
        for (const qint64 idItem : est.itens) {
            const qint64 codigo = m_itens.value(idItem).codigo;
            const auto cada = [&](const ValorLocal &v) {
                // A value in the id range whose reading is not in this batch is skipped.
                const LeituraLocal *l = lote.porId.value(v.leitura);
                if (l)
                    lote.valores.push_back({est.codigo, codigo, l->instante, l->id, v.numero, v.texto, v.bruto});
            };
            if (!m_local->valores(idItem, lote.primeira, lote.ultima, cada, &e)) {
                *erro = encaminhador::erroLocal(e);
                return false;
            }
        }
    }
    return true;
}

// Reads the parameters of the id range and keeps those of the batch's readings, taking station and
// instant from the reading.
bool Encaminhador::leParametros(LoteLeituras &lote, QString *erro)
{
    QList<ParametroLocal> parametros;
    QSqlError e;
    if (!m_local->parametros(lote.primeira, lote.ultima, &parametros, &e)) {
        *erro = encaminhador::erroLocal(e);
        return false;
    }
    for (const ParametroLocal &p : std::as_const(parametros)) {
        const LeituraLocal *l = lote.porId.value(p.leitura);
        if (!l)
            continue;
        lote.pEstacao.numero(m_estacoes.value(l->estacao).codigo);
        lote.pLeitura.numero(l->id);
        lote.pIndice.numero(p.indice);
        lote.pInstante.numero(l->instante);
        lote.pTitulo.texto(p.titulo.value_or(QString()), !p.titulo);
        lote.pValor.texto(p.valor.value_or(QString()), !p.valor);
    }
    return true;
}

// Lists the stations of every reading in the batch, not only type-0 ones, that the server is not
// known to hold. Their items not yet known on the server are added as i* arrays.
void Encaminhador::listaCadastroNovo(LoteLeituras &lote)
{
    QSet<qint64> estacoesLote;
    // The set gives each station once, so estacoesNovas needs no duplicate check here.
    for (const LeituraLocal &l : std::as_const(lote.leituras))
        estacoesLote.insert(l.estacao);
    for (const qint64 id : std::as_const(estacoesLote)) {
        const Estacao &e = m_estacoes[id];
        if (!m_estacoesNoServidor.contains(e.codigo))
            lote.estacoesNovas.adiciona(e);
        for (const qint64 idItem : e.itens) {
            const Item &it = m_itens[idItem];
            if (m_itensNoServidor.contains(it.codigo))
                continue;
            lote.novosItens.append(it.codigo);
            lote.iEstacao.numero(e.codigo);
            lote.iItem.numero(it.codigo);
            lote.iTitulo.texto(it.titulo);
            lote.iUnidade.texto(it.unidade);
            lote.iPosicao.numero(qint64(it.posicao));
            lote.iForma.numero(qint64(it.forma));
            lote.iLinha.texto(it.linha);
        }
    }
}

// Writes the batch in one transaction. Stations and items go first, then readings, then values and
// parameters, then the mark. A false return rolls all of it back.
bool Encaminhador::gravaLeituras(LoteLeituras &lote, QString *erro)
{
    QSqlDatabase db = QSqlDatabase::database(m_nomeServidor, false);
    return encaminhador::emTransacao(db, erro, [&](QSqlQuery &q) {
        if (!lote.estacoesNovas.insere(q, erro))
            return false;
        // Items are inserted only when some are unknown; ON CONFLICT DO NOTHING lets an item
        // another connection already sent pass.
        if (lote.iItem.tamanho() > 0) {
            if (!insere(q,
                        QStringLiteral("INSERT INTO qlm.item (estacao, item, titulo, unidade, posicao, forma, linha) "
                                       "SELECT * FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS "
                                       "text[]), CAST(? AS text[]), CAST(? AS integer[]), CAST(? AS integer[]), "
                                       "CAST(? AS text[])) ON CONFLICT DO NOTHING"),
                        std::nullopt,
                        {&lote.iEstacao, &lote.iItem, &lote.iTitulo, &lote.iUnidade, &lote.iPosicao, &lote.iForma,
                         &lote.iLinha},
                        erro))
                return false;
        }
        if (!insere(q,
                    QStringLiteral("INSERT INTO qlm.leitura (estacao, instante, programa, leitura, tipo) "
                                   "SELECT u.e, timestamptz 'epoch' + u.t * interval '1 ms', CAST(? AS integer), u.l, "
                                   "u.k FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS bigint[]), "
                                   "CAST(? AS smallint[])) AS u(e, t, l, k) ON CONFLICT DO NOTHING"),
                    m_programa, {&lote.lEstacao, &lote.lInstante, &lote.lLeitura, &lote.lTipo}, erro))
            return false;
        // The mark, locked until this batch commits: readings past it are not on the server, so
        // their values may go by COPY; a batch that overlaps it (a mark moved back by hand, a
        // COPY refused before) goes by INSERT ... ON CONFLICT DO NOTHING.
        q.prepare(QStringLiteral("SELECT leitura_enviada FROM qlm.programa WHERE programa = ? FOR UPDATE"));
        q.addBindValue(m_programa);
        if (!executa(q, erro))
            return false;
        // Without a row for the program, the mark is taken as ultima, so the test below fails and
        // the values go by INSERT. With the mark at 1000, a batch 1001..1250 goes by COPY; at
        // 1100, by INSERT.
        const qint64 marca = q.next() ? q.value(0).toLongLong() : lote.ultima;
        q.finish();
        // A batch with no values sends none.
        if (lote.valores.empty()) {
        } else if (marca < lote.primeira && !m_semCopia) {
            if (!copiaValores(db, m_programa, lote.valores, erro)) {
                // After a COPY failure the same batch is sent by INSERT next time. m_repete
                // records whether the connection is still open, so the retry can come at once.
                m_semCopia = true;
                m_repete = db.isOpen();
                return false;
            }
        } else {
            // The INSERT path turns the value rows into column arrays; ON CONFLICT DO NOTHING
            // skips values the server already holds.
            ListaPg vEstacao, vItem, vInstante, vLeitura, vNumero, vTexto, vBruto;
            for (const ValorServidor &v : lote.valores) {
                vEstacao.numero(v.estacao);
                vItem.numero(v.item);
                vInstante.numero(v.instante);
                vLeitura.numero(v.leitura);
                vNumero.numero(v.numero);
                vTexto.texto(v.texto.value_or(QString()), !v.texto);
                vBruto.texto(v.bruto.value_or(QString()), !v.bruto);
            }
            if (!insere(q,
                        QStringLiteral(
                            "INSERT INTO qlm.valor (estacao, item, instante, programa, leitura, numero, texto, bruto) "
                            "SELECT u.e, u.i, timestamptz 'epoch' + u.t * interval '1 ms', CAST(? AS integer), u.l, "
                            "u.n, u.x, u.b "
                            "FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS "
                            "bigint[]), "
                            "CAST(? AS float8[]), CAST(? AS text[]), CAST(? AS text[])) AS u(e, i, t, l, n, x, b) "
                            "ON CONFLICT DO NOTHING"),
                        m_programa, {&vEstacao, &vItem, &vInstante, &vLeitura, &vNumero, &vTexto, &vBruto}, erro))
                return false;
        }
        // Parameters are inserted only when the batch has some.
        if (lote.pLeitura.tamanho() > 0) {
            if (!insere(q,
                        QStringLiteral(
                            "INSERT INTO qlm.parametro (estacao, programa, leitura, indice, instante, titulo, valor) "
                            "SELECT u.e, CAST(? AS integer), u.l, u.k, timestamptz 'epoch' + u.t * interval '1 ms', "
                            "u.x, u.v "
                            "FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS integer[]), CAST(? AS "
                            "bigint[]), "
                            "CAST(? AS text[]), CAST(? AS text[])) AS u(e, l, k, t, x, v) ON CONFLICT DO NOTHING"),
                        m_programa,
                        {&lote.pEstacao, &lote.pLeitura, &lote.pIndice, &lote.pInstante, &lote.pTitulo, &lote.pValor},
                        erro))
                return false;
        }
        // The mark is raised in the same transaction, so it never passes readings that did not
        // commit.
        return encaminhador::marca(q, "leitura_enviada", lote.ultima, m_programa, erro);
    });
}
