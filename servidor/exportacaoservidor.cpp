/*
 * Writes one station's readings of type 0 between two instants, taken from the server, into a CSV
 * file in the same row and column order as the local export. It first loads every reading's key
 * and instant. It then loads the items that have values in that span to build the header and an
 * item-to-column map. It walks the readings in batches of kLeiturasPorLote, fetches each batch's
 * values by time range and places each value in a grid of reading rows by item columns. Each
 * export opens its own uniquely named connection, and the connection is removed when the export
 * returns.
 */
#include "servidor/exportacaoservidor.h"

#include "servidor/codigoservidor.h"
#include "servidor/conexaoservidor.h"

#include <QAtomicInteger>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace {
// Readings per batch: each batch's values come in one query over its time range.
constexpr qsizetype kLeiturasPorLote = 2000;

// A counter shared by every thread, so two exports running at once never share a connection name.
QAtomicInteger<quint64> g_exportacoes;

// kMs turns a timestamptz into rounded ms since the epoch; kInstante does the reverse for a bound
// parameter. Each use of kInstante in a BETWEEN binds one value.
const QString kMs = QStringLiteral("CAST(round(extract(epoch FROM %1) * 1000) AS bigint)");
const QString kInstante = QStringLiteral("timestamptz 'epoch' + CAST(? AS bigint) * interval '1 ms'");

struct Leitura
{
    qint64 programa = 0;
    qint64 leitura = 0;
    qint64 instante = 0;
};

// numerica is false only for items whose forma is 2, and it decides how each cell of that column
// is written.
struct Coluna
{
    qint64 item = 0;
    bool numerica = false;
};

ResultadoExportacao falhaBanco(const QString &detalhe)
{
    ResultadoExportacao r;
    r.estado = ResultadoExportacao::Estado::FalhaBanco;
    r.detalhe = detalhe;
    return r;
}

// The export's connection, removed when it ends.
class Conexao
{
public:
    // A failed open only records m_erro, and the caller checks it before any query.
    explicit Conexao(const ConfigServidor &config)
        : m_nome(QStringLiteral("qlm-exportacao-%1").arg(g_exportacoes.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = preparaConexao(config, m_nome);
        if (!db.open())
            m_erro = motivoErro(db.lastError());
    }
    // conexao is declared before the queries in exportaCsvServidor, so they are destroyed before
    // the connection is closed and removed.
    ~Conexao()
    {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }
    QString erro() const { return m_erro; }

private:
    QString m_nome, m_erro;
};
} // namespace

ResultadoExportacao exportaCsvServidor(const ConfigServidor &config, const PedidoExportacao &pedido,
                                       const std::function<void(int)> &progresso, const std::atomic_bool *cancelar)
{
    const Conexao conexao(config);
    if (!conexao.erro().isEmpty())
        return falhaBanco(conexao.erro());
    const qint64 estacao = codigoEstacao(pedido.estacao);

    QSqlQuery q(conexao.db());
    q.setForwardOnly(true);
    // The order of the local file's export: by time, then by each program's own order.
    q.prepare(QStringLiteral("SELECT programa, leitura, %1 FROM qlm.leitura WHERE estacao = ? AND tipo = 0 AND "
                             "instante BETWEEN %2 AND %2 ORDER BY instante, programa, leitura")
                  .arg(kMs.arg(QLatin1String("instante")), kInstante));
    q.addBindValue(estacao);
    q.addBindValue(pedido.de);
    q.addBindValue(pedido.ate);
    if (!q.exec())
        return falhaBanco(motivoErro(q.lastError()));
    // Every reading's key and instant is held in memory; the instants then give each batch its
    // time range.
    std::vector<Leitura> leituras;
    while (q.next())
        leituras.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()});
    q.finish();

    QByteArray cabecalho = inicioCsv();
    std::vector<Coluna> colunas;
    // With no readings, the header keeps only inicioCsv's part, and no item query runs.
    if (!leituras.empty()) {
        // By position, then by first appearance: the local file numbers its items in the order it
        // first stored them, which the server does not keep.
        q.prepare(QStringLiteral("SELECT i.item, i.titulo, i.unidade, i.forma FROM qlm.item i JOIN qlm.valor v ON "
                                 "v.estacao = i.estacao AND v.item = i.item WHERE i.estacao = ? AND v.instante "
                                 "BETWEEN %1 AND %1 GROUP BY i.item, i.titulo, i.unidade, i.forma, i.posicao "
                                 "ORDER BY i.posicao, min(v.instante), i.item")
                      .arg(kInstante));
        q.addBindValue(estacao);
        q.addBindValue(leituras.front().instante);
        q.addBindValue(leituras.back().instante);
        if (!q.exec())
            return falhaBanco(motivoErro(q.lastError()));
        while (q.next()) {
            cabecalho += ';';
            acrescentaTituloCsv(cabecalho, q.value(1).toString(), q.value(2).toString());
            colunas.push_back({q.value(0).toLongLong(), q.value(3).toInt() != 2});
        }
        q.finish();
    }
    cabecalho += "\r\n";
    QHash<qint64, qsizetype> colunaDoItem;
    for (std::size_t c = 0; c < colunas.size(); ++c)
        colunaDoItem.insert(colunas[c].item, qsizetype(c));

    ResultadoExportacao r;
    r.colunas = qint64(colunas.size());
    ArquivoCsv arquivo(pedido.destino, progresso, cancelar);
    if (!arquivo.abre(cabecalho))
        return arquivo.falha(r);

    QSqlQuery v(conexao.db());
    v.setForwardOnly(true);
    v.prepare(QStringLiteral("SELECT programa, leitura, item, numero, texto FROM qlm.valor WHERE estacao = ? AND "
                             "instante BETWEEN %1 AND %1")
                  .arg(kInstante));
    QHash<std::pair<qint64, qint64>, qsizetype> linhaDaLeitura;
    std::vector<QByteArray> celulas;
    // With 4500 readings the batches are 0–1999, 2000–3999 and 4000–4499, the last with n 500.
    for (qsizetype inicio = 0; inicio < qsizetype(leituras.size()); inicio += kLeiturasPorLote) {
        if (arquivo.cancelado()) {
            r.estado = ResultadoExportacao::Estado::Cancelado;
            return r;
        }
        const qsizetype fim = std::min<qsizetype>(inicio + kLeiturasPorLote, qsizetype(leituras.size()));
        const qsizetype n = fim - inicio;
        linhaDaLeitura.clear();
        for (qsizetype i = inicio; i < fim; ++i)
            linhaDaLeitura.insert({leituras[i].programa, leituras[i].leitura}, i - inicio);
        // The grid is row-major, n rows by colunas.size() cells, and is cleared for each batch so
        // that a reading with no value for an item leaves its cell empty.
        celulas.assign(std::size_t(n) * colunas.size(), QByteArray());
        v.addBindValue(estacao);
        // The readings are ordered by instant, so the range from the batch's first to its last
        // instant covers each of its readings. It may also bring values of readings from the
        // neighbouring batches at the edge instants, and those are skipped below.
        v.addBindValue(leituras[inicio].instante);
        v.addBindValue(leituras[fim - 1].instante);
        if (!v.exec()) {
            arquivo.cancela();
            return falhaBanco(motivoErro(v.lastError()));
        }
        while (v.next()) {
            const auto linha = linhaDaLeitura.constFind({v.value(0).toLongLong(), v.value(1).toLongLong()});
            const auto coluna = colunaDoItem.constFind(v.value(2).toLongLong());
            if (linha == linhaDaLeitura.cend() || coluna == colunaDoItem.cend())
                continue; // a reading of another batch at the same instant
            QByteArray &celula = celulas[std::size_t(*linha) * colunas.size() + std::size_t(*coluna)];
            const QVariant numero = v.value(3);
            acrescentaCelulaCsv(celula, colunas[std::size_t(*coluna)].numerica,
                                numero.isNull() ? std::nullopt : std::optional(numero.toDouble()),
                                v.value(4).toString().toUtf8());
        }
        // next() returning false can also mean the read failed partway, so the error is checked
        // before the rows are written.
        if (v.lastError().isValid()) {
            arquivo.cancela();
            return falhaBanco(motivoErro(v.lastError()));
        }
        // finish() releases the result, so the prepared query can run again with the next batch's
        // bindings.
        v.finish();
        for (qsizetype i = 0; i < n; ++i) {
            arquivo.inicioLinha(leituras[std::size_t(inicio + i)].instante);
            for (std::size_t c = 0; c < colunas.size(); ++c)
                arquivo.celula(celulas[std::size_t(i) * colunas.size() + c]);
            if (!arquivo.fimLinha())
                return arquivo.falha(r);
        }
        r.linhas += n;
        // Progress is counted in readings written out of all readings.
        arquivo.avanca(fim, qsizetype(leituras.size()));
    }
    if (!arquivo.conclui())
        return arquivo.falha(r);
    // Vazio still leaves a file holding the header row.
    r.estado = leituras.empty() ? ResultadoExportacao::Estado::Vazio : ResultadoExportacao::Estado::Gravado;
    return r;
}
