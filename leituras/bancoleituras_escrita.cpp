// The readings database: the writes, one transaction per reading or exchange.
#include "leituras/bancoleituras.h"

#include "leituras/agregadossqlite.h"
#include "leituras/bancoleituras_p.h"
#include "serial/clock.h"
#include "leituras/sqlitedireto.h"

#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <vector>

using bancoleituras::chave;
using bancoleituras::kLinhasPorComando;

namespace {
// One row of the valor table waiting to be bound. valor points into the caller's list of readings,
// so that list must outlive the write. instante and intervalo feed only the rollups. An empty
// numero binds NULL.
struct ValorAGravar
{
    qint64 item, leitura;
    const ValorItem *valor;
    qint64 instante, intervalo; // the reading's
    std::optional<double> numero;
};

// The writes of one transaction, with what they learnt (new station and item ids) kept apart
// until the commit, so a rolled-back transaction leaves the caches as they were.
class Escrita
{
public:
    // The two ComandoSqlite pointers are only needed by valores(), so the parameter and exchange
    // writes leave them null. estacoes and itens are the shared caches, which only conclui()
    // changes.
    Escrita(QSqlDatabase db, QHash<QString, qint64> &estacoes, QHash<QPair<qint64, QString>, qint64> &itens,
            ComandoSqlite *insereValor = nullptr, ComandoSqlite *insereValores = nullptr)
        : m_db(db), m_estacoes(estacoes), m_itens(itens), m_insereValor(insereValor), m_insereValores(insereValores)
    {
    }

    bool inicia() { return iniciaEscrita(m_db, &m_erro); }

    // If the commit fails, the error is kept, the transaction is rolled back and the caches are
    // left alone. Ids learnt in a rolled-back transaction may name rows that were never kept, so
    // they are merged only after a successful commit.
    bool conclui()
    {
        if (!m_db.commit()) {
            m_erro = m_db.lastError();
            m_db.rollback();
            return false;
        }
        m_estacoes.insert(m_novasEstacoes);
        m_itens.insert(m_novosItens);
        return true;
    }

    // Only rolls back. m_erro is untouched, so the caller still reads the error that made it give
    // up.
    void desfaz() { m_db.rollback(); }

    // An empty callback counts as success. Otherwise it runs inside this transaction with the
    // given id, and a false result makes the caller roll back everything written so far.
    bool junto(const BancoLeituras::EscritaJunta &escrita, qint64 id) { return !escrita || escrita(id, &m_erro); }
    QSqlError erro() const { return m_erro; }

    // Lookup order is the committed cache, then this transaction's new ids, then the database.
    // Only a database hit or an insert adds an entry to m_novasEstacoes.
    std::optional<qint64> estacao(const ChaveEstacao &e)
    {
        const QString k = chave(e);
        if (auto it = m_estacoes.constFind(k); it != m_estacoes.cend())
            return *it;
        if (auto it = m_novasEstacoes.constFind(k); it != m_novasEstacoes.cend())
            return *it;
        const auto id =
            achaOuInsere(prepara(m_selEstacao, "SELECT id FROM estacao WHERE arquivo = ? AND letra = ? AND ident = ?"),
                         {e.arquivo, e.letra, e.ident},
                         prepara(m_insEstacao, "INSERT INTO estacao(arquivo, letra, ident) VALUES (?, ?, ?)"),
                         {e.arquivo, e.letra, e.ident});
        if (!id)
            return std::nullopt;
        m_novasEstacoes.insert(k, *id);
        return id;
    }

    // The key (station, line) matches UNIQUE(estacao, linha). An existing row is returned as it
    // is, so a changed title or unit on the same line does not update it.
    std::optional<qint64> item(qint64 estacao, const ValorItem &v)
    {
        const QPair<qint64, QString> k(estacao, v.linha);
        if (auto it = m_itens.constFind(k); it != m_itens.cend())
            return *it;
        if (auto it = m_novosItens.constFind(k); it != m_novosItens.cend())
            return *it;
        const auto id = achaOuInsere(
            prepara(m_selItem, "SELECT id FROM item WHERE estacao = ? AND linha = ?"), {estacao, v.linha},
            prepara(m_insItem,
                    "INSERT INTO item(estacao, titulo, unidade, posicao, forma, linha) VALUES (?, ?, ?, ?, ?, ?)"),
            {estacao, v.titulo, v.unidade, v.posicao, v.forma, v.linha});
        if (!id)
            return std::nullopt;
        m_novosItens.insert(k, *id);
        return id;
    }

    // intervalo: 0 for none (NULL).
    std::optional<qint64> leitura(qint64 estacao, qint64 instante, int tipo, qint64 intervalo = 0)
    {
        // The query is prepared once per Escrita and rebound for each reading. The caller passes
        // tipo 0 for variables and 1 for parameters. The result is the new row's id.
        QSqlQuery &ins =
            prepara(m_insLeitura, "INSERT INTO leitura(estacao, instante, tipo, intervalo) VALUES (?, ?, ?, ?)");
        ins.bindValue(0, estacao);
        ins.bindValue(1, instante);
        ins.bindValue(2, tipo);
        // A zero or negative interval is stored as NULL.
        ins.bindValue(3, intervalo > 0 ? QVariant(intervalo) : QVariant());
        if (!ins.exec())
            return falha(ins);
        return ins.lastInsertId().toLongLong();
    }

    // The text as UTF-8 in a buffer kept until the step (the file's encoding: SQLite converts
    // nothing and allocates nothing); SQLITE_STATIC: the buffer outlives the step.
    static void ligaTexto(sqlite3_stmt *st, int coluna, const QString &texto, QByteArray &utf8)
    {
        // Fast path: while every UTF-16 unit is below 0x80, each unit copied as one byte already
        // is the UTF-8 text. At the first other unit the loop stops and the whole text is
        // re-encoded. For example, "12,5" is copied as 4 bytes, while "25°C" stops at the ° and
        // toUtf8 gives 5 bytes.
        const char16_t *u = reinterpret_cast<const char16_t *>(texto.utf16());
        // The buffer is a reused slot of m_utf8, so resizing keeps its allocation from the last
        // block.
        utf8.resize(texto.size());
        char *p = utf8.data();
        bool ascii = true;
        for (qsizetype i = 0; i < texto.size() && ascii; ++i) {
            ascii = u[i] < 0x80;
            p[i] = char(u[i]);
        }
        if (!ascii)
            utf8 = texto.toUtf8();
        sqlite3_bind_text(st, coluna, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    }

    // Binds one value as the `linha`th row of st.
    void ligaValor(sqlite3_stmt *st, int linha, const ValorAGravar &v)
    {
        // Each row takes five 1-based parameters: row 0 uses 1 to 5, row 3 uses 16 to 20. Each row
        // also has its own two text buffers, so every row's text in a block stays alive until the
        // step. For that reason linha must stay below kLinhasPorComando.
        const int c = linha * 5;
        sqlite3_bind_int64(st, c + 1, v.item);
        sqlite3_bind_int64(st, c + 2, v.leitura);
        ligaTexto(st, c + 3, v.valor->bruto, m_utf8[std::size_t(2 * linha)]);
        ligaTexto(st, c + 4, v.valor->texto, m_utf8[std::size_t(2 * linha + 1)]);
        if (v.numero)
            sqlite3_bind_double(st, c + 5, *v.numero);
        else
            sqlite3_bind_null(st, c + 5);
    }

    // In blocks of kLinhasPorComando rows, the rest one by one.
    bool valores(const std::vector<ValorAGravar> &valores)
    {
        // Without the two commands nothing is written. The error is reset to an empty QSqlError.
        if (!m_insereValor || !m_insereValores) {
            m_erro = QSqlError();
            return false;
        }
        // For example, 70 values give two 32-row steps and then 6 single-row steps, each bound
        // through ligaValor.
        return executaEmBlocos(
            *m_insereValor, *m_insereValores, kLinhasPorComando, valores,
            [this](sqlite3_stmt *st, int linha, const ValorAGravar &v) { ligaValor(st, linha, v); }, &m_erro);
    }

    // The values' buckets merged into the rollups, in this transaction: values in item then
    // reading order (as valores() wrote them), each (item, reading) once.
    bool agregados(const std::vector<ValorAGravar> &valores, GravacaoAgregados &gravacao)
    {
        // The collector never stops the Agregador: each bucket it hands over is kept in
        // m_agregados, and its contents are written all at once after conclui().
        m_agregados.clear();
        Agregador agregador([this](const Agregado &a) {
            m_agregados.push_back(a);
            return true;
        });
        const ValorAGravar *anterior = nullptr;
        for (const ValorAGravar &v : valores) {
            // Two copies of a page's item with the same line share the item id and reading id.
            // Skipping the repeat makes the rollup count that value once, just as it is stored
            // once. This relies on the copies being adjacent.
            if (!(anterior && anterior->item == v.item && anterior->leitura == v.leitura))
                agregador.acumula(v.item, v.instante, v.numero, v.intervalo);
            anterior = &v;
        }
        // Flushes the buckets still open, so that m_agregados holds all of them before grava().
        agregador.conclui();
        if (gravacao.grava(m_agregados))
            return true;
        m_erro = gravacao.erro();
        return false;
    }

    // INSERT OR REPLACE on the key (leitura, indice): if one reading repeats an index, the last
    // value is the one stored.
    bool parametro(qint64 leitura, const ValorParametro &p)
    {
        QSqlQuery &ins = prepara(
            m_insParametro, "INSERT OR REPLACE INTO parametro(leitura, indice, titulo, valor) VALUES (?, ?, ?, ?)");
        ins.bindValue(0, leitura);
        ins.bindValue(1, p.indice);
        ins.bindValue(2, p.titulo);
        ins.bindValue(3, p.valor);
        if (ins.exec())
            return true;
        falha(ins);
        return false;
    }

    // An exchange without a station stores NULL. An empty codigo also stores NULL. The type and
    // result enums are stored as ints.
    std::optional<qint64> troca(std::optional<qint64> estacao, const RegistroTroca &t)
    {
        QSqlQuery &ins = prepara(m_insTroca, "INSERT INTO troca(estacao, instante, duracao, tipo, comando, enviado, "
                                             "recebido, resultado, codigo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        ins.bindValue(0, estacao ? QVariant(*estacao) : QVariant());
        ins.bindValue(1, t.instante);
        ins.bindValue(2, t.duracao);
        ins.bindValue(3, int(t.tipo));
        ins.bindValue(4, t.comando);
        ins.bindValue(5, t.enviado);
        ins.bindValue(6, t.recebido);
        ins.bindValue(7, int(t.resultado));
        ins.bindValue(8, t.codigo.isEmpty() ? QVariant() : QVariant(t.codigo));
        if (!ins.exec())
            return falha(ins);
        return ins.lastInsertId().toLongLong();
    }

private:
    // Creates and prepares the query the first time it is asked for. Later calls return the same
    // object for rebinding. The query lives only as long as this Escrita.
    QSqlQuery &prepara(std::optional<QSqlQuery> &q, const char *sql)
    {
        if (!q) {
            q.emplace(m_db);
            q->prepare(QString::fromLatin1(sql));
        }
        return *q;
    }

    // The id of the row `sel` finds by its key, or of the row `ins` adds when there is none.
    std::optional<qint64> achaOuInsere(QSqlQuery &sel, const QVariantList &chave, QSqlQuery &ins,
                                       const QVariantList &valores)
    {
        // Binds by position, so the order of chave must match the SELECT's placeholders.
        for (int i = 0; i < chave.size(); ++i)
            sel.bindValue(i, chave[i]);
        if (!sel.exec())
            return falha(sel);
        if (sel.next()) {
            const qint64 id = sel.value(0).toLongLong();
            // finish() releases the SELECT's result before returning or inserting, so that no read
            // stays open on the connection.
            sel.finish();
            return id;
        }
        sel.finish();
        for (int i = 0; i < valores.size(); ++i)
            ins.bindValue(i, valores[i]);
        if (!ins.exec())
            return falha(ins);
        return ins.lastInsertId().toLongLong();
    }

    // Returns nullopt_t so that functions returning an optional can write "return falha(q)".
    std::nullopt_t falha(const QSqlQuery &q)
    {
        m_erro = q.lastError();
        return std::nullopt;
    }

    QSqlDatabase m_db;
    // These two refer to the fields of Privado and outlive this object.
    QHash<QString, qint64> &m_estacoes;
    QHash<QPair<qint64, QString>, qint64> &m_itens;
    // Ids learnt in this transaction, merged into the caches only by conclui().
    QHash<QString, qint64> m_novasEstacoes;
    QHash<QPair<qint64, QString>, qint64> m_novosItens;
    QSqlError m_erro;
    // Lazily prepared queries, destroyed with the Escrita.
    std::optional<QSqlQuery> m_selEstacao, m_insEstacao, m_selItem, m_insItem, m_insLeitura, m_insParametro, m_insTroca;
    // Not owned: they belong to Privado.
    ComandoSqlite *m_insereValor = nullptr, *m_insereValores = nullptr;
    std::array<QByteArray, 2 * kLinhasPorComando> m_utf8; // raw and shown text of each row of a block
    // Reused between calls so that its allocation is kept.
    std::vector<Agregado> m_agregados;
};
} // namespace

// An empty list is ignored. While writes are being retained, readings are queued in memory and
// nullopt is returned. If the immediate write fails and that failure starts retention, the same
// batch is queued so it is not lost. During a drain retendo() is false, so a failure there queues
// nothing new.
std::optional<qint64> BancoLeituras::gravaLeituras(const QList<LeituraVariaveis> &leituras, const EscritaJunta &junto)
{
    if (leituras.isEmpty())
        return std::nullopt;
    if (retendo()) {
        guarda(leituras);
        return std::nullopt;
    }
    const auto r = gravaLeiturasAgora(leituras, junto);
    if (!r && retendo())
        guarda(leituras);
    return r;
}

// Writes the whole batch in one transaction. If the database is closed, it returns nullopt without
// reporting a failure. On success it returns the last reading's id, and each reading's signal is
// emitted only after the commit.
std::optional<qint64> BancoLeituras::gravaLeiturasAgora(const QList<LeituraVariaveis> &leituras,
                                                        const EscritaJunta &junto)
{
    if (!d->aberto || leituras.isEmpty())
        return std::nullopt;
    struct Gravada
    {
        qint64 id, estacao, instante;
    };
    QList<Gravada> gravadas;
    gravadas.reserve(leituras.size());
    // A failure of the values' writes is reported once the transaction's queries are gone, so that
    // the connection closes with nothing still holding it.
    std::optional<QSqlError> falha;
    {
        Escrita e(d->db(), d->estacoes, d->itens, &d->comandoValor(), &d->comandoValores());
        if (!e.inicia())
            return falhaEscrita(e.erro());
        std::vector<ValorAGravar> valores;
        // Only a size hint: it assumes each reading has as many values as the first. The check
        // above guarantees first() exists.
        valores.reserve(std::size_t(leituras.size() * leituras.first().valores.size()));
        // Readings in a row mostly have the same page: an item found at the same place of the
        // previous reading needs no lookup.
        const LeituraVariaveis *anterior = nullptr;
        qint64 estacaoAnterior = -1;
        // Item ids by position, from the previous reading. Positions that needed a lookup are
        // overwritten in place.
        std::vector<qint64> itensAnteriores;
        bool mesmosItens = true; // every reading has the first one's items, in the same places
        for (const LeituraVariaveis &l : leituras) {
            const auto estacao = e.estacao(l.estacao);
            // If the station fails, the reading is not attempted. Type 0 marks a variables
            // reading.
            const auto id = estacao ? e.leitura(*estacao, l.instante, 0, l.intervalo) : std::nullopt;
            if (!id) {
                e.desfaz();
                return falhaEscrita(e.erro());
            }
            const bool mesmaEstacao = anterior && estacaoAnterior == *estacao;
            // A reading with a different number of values rules out the strided reordering below.
            mesmosItens = mesmosItens && (!anterior || anterior->valores.size() == l.valores.size());
            itensAnteriores.resize(std::size_t(l.valores.size()));
            bool procurou = false;
            for (qsizetype i = 0; i < l.valores.size(); ++i) {
                const ValorItem &v = l.valores[i];
                // Within one station, the same line means the same item, so a position whose line
                // matches the previous reading's reuses its id. For example, if value 3 has line L
                // in both readings, it reuses itensAnteriores[3] with no query.
                if (!(mesmaEstacao && i < anterior->valores.size() && anterior->valores[i].linha == v.linha)) {
                    const auto item = e.item(*estacao, v);
                    if (!item) {
                        e.desfaz();
                        return falhaEscrita(e.erro());
                    }
                    // A lookup after the first reading means some position changed line, so the
                    // fixed stride no longer holds. Lookups in the first reading leave the flag as
                    // it was.
                    mesmosItens = mesmosItens && !anterior;
                    itensAnteriores[std::size_t(i)] = *item;
                    procurou = true;
                }
                valores.push_back(
                    {itensAnteriores[std::size_t(i)], *id, &v, l.instante, l.intervalo, numeroCampo(v.bruto, v.texto)});
            }
            // Two items of a page with the same line are one item: its value is stored once, and
            // only the sorted order below puts its two copies side by side.
            if (procurou && mesmosItens) {
                std::vector<qint64> ids = itensAnteriores;
                std::sort(ids.begin(), ids.end());
                mesmosItens = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
            }
            anterior = &l;
            estacaoAnterior = *estacao;
            gravadas.append({*id, *estacao, l.instante});
        }
        // One item's values in a row, so that they land on the page just written.
        if (mesmosItens && leituras.size() > 1) {
            const std::size_t n = std::size_t(leituras.first().valores.size());
            std::vector<ValorAGravar> porItem;
            porItem.reserve(valores.size());
            for (std::size_t i = 0; i < n; ++i) {
                for (std::size_t k = i; k < valores.size(); k += n)
                    porItem.push_back(valores[k]);
            }
            valores.swap(porItem);
        } else {
            // Sorting by (item, reading) gives the same grouping when the stride cannot be used.
            std::sort(valores.begin(), valores.end(), [](const ValorAGravar &a, const ValorAGravar &b) {
                return a.item != b.item ? a.item < b.item : a.leitura < b.leitura;
            });
        }
        // The order is values, then rollups, then the caller's callback with the last reading's
        // id. Any failure rolls back all three, and the error is kept until the Escrita is gone.
        if (!e.valores(valores) || !e.agregados(valores, d->gravacaoAgregados()) ||
            !e.junto(junto, gravadas.last().id)) {
            e.desfaz();
            falha = e.erro();
        } else if (!e.conclui()) {
            falha = e.erro();
        }
    }
    if (falha)
        return falhaEscrita(*falha);
    for (const Gravada &g : gravadas)
        Q_EMIT leituraGravada(g.id, g.estacao, g.instante);
    // This is never empty here, because the list was not empty and every failure returned earlier.
    return gravadas.last().id;
}

// Follows the same retention pattern as gravaLeituras. There is no empty check, so a parameters
// reading with no values still writes a leitura row.
std::optional<qint64> BancoLeituras::gravaParametros(const LeituraParametros &leitura)
{
    if (retendo()) {
        guarda(leitura);
        return std::nullopt;
    }
    const auto r = gravaParametrosAgora(leitura);
    if (!r && retendo())
        guarda(leitura);
    return r;
}

// The reading row has type 1, and all of its parameters go into the same transaction. id and
// estacao are copied out so the signal can be emitted after the Escrita is destroyed.
std::optional<qint64> BancoLeituras::gravaParametrosAgora(const LeituraParametros &leitura)
{
    if (!d->aberto)
        return std::nullopt;
    qint64 id = 0, estacao = 0;
    {
        Escrita e(d->db(), d->estacoes, d->itens);
        if (!e.inicia())
            return falhaEscrita(e.erro());
        const auto est = e.estacao(leitura.estacao);
        const auto l = est ? e.leitura(*est, leitura.instante, 1) : std::nullopt;
        if (!l) {
            e.desfaz();
            return falhaEscrita(e.erro());
        }
        for (const ValorParametro &p : leitura.valores) {
            if (!e.parametro(*l, p)) {
                e.desfaz();
                return falhaEscrita(e.erro());
            }
        }
        if (!e.conclui())
            return falhaEscrita(e.erro());
        id = *l;
        estacao = *est;
    }
    Q_EMIT parametrosGravados(id, estacao, leitura.instante);
    return id;
}

// Exchanges are retained in the same queue and order as readings.
std::optional<qint64> BancoLeituras::gravaTroca(const RegistroTroca &troca, const EscritaJunta &junto)
{
    if (retendo()) {
        guarda(troca);
        return std::nullopt;
    }
    const auto r = gravaTrocaAgora(troca, junto);
    if (!r && retendo())
        guarda(troca);
    return r;
}

// An empty station key writes no station row and stores NULL. The callback runs with the new
// exchange id inside the transaction.
std::optional<qint64> BancoLeituras::gravaTrocaAgora(const RegistroTroca &troca, const EscritaJunta &junto)
{
    if (!d->aberto)
        return std::nullopt;
    qint64 id = 0;
    {
        Escrita e(d->db(), d->estacoes, d->itens);
        if (!e.inicia())
            return falhaEscrita(e.erro());
        std::optional<qint64> estacao;
        if (!troca.estacao.vazia()) {
            estacao = e.estacao(troca.estacao);
            if (!estacao) {
                e.desfaz();
                return falhaEscrita(e.erro());
            }
        }
        const auto t = e.troca(estacao, troca);
        if (!t || !e.junto(junto, *t)) {
            e.desfaz();
            return falhaEscrita(e.erro());
        }
        if (!e.conclui())
            return falhaEscrita(e.erro());
        id = *t;
    }
    Q_EMIT trocaGravada(id);
    return id;
}

std::nullopt_t BancoLeituras::falhaEscrita(const QSqlError &erro)
{
    // The error text is built before fecha(), and the path is copied before it.
    const QString detalhe = bancoleituras::descreve(erro);
    // The file written so far is tried again later (bancoleituras_retencao.cpp); meanwhile what
    // comes is kept in memory.
    const QString caminho = d->caminho;
    fecha();
    // Retention starts only once: not while kept records are being drained, and only when a file
    // path is known. It then schedules the first retry and publishes the new state.
    if (!d->esvaziando && !caminho.isEmpty() && !d->retencao.ativa) {
        d->retencao.caminho = caminho;
        d->retencao.ativa = true;
        agendaTentativa();
        publicaRetencao();
    }
    // The failure is signalled once. tentaDeNovo clears falhaAvisada after a full drain, so a
    // later failure is reported again.
    if (!d->falhaAvisada) {
        d->falhaAvisada = true;
        Q_EMIT falhaGravacao(detalhe);
    }
    return std::nullopt;
}
