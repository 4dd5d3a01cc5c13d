/*
 * Shows the exchange journal as a table model that holds only the ids matching the current filter
 * and fetches whole rows when they are needed. setFiltro builds a WHERE clause and its bound
 * values from a FiltroTrocas, loads every matching id in ascending order and resets the model.
 * data() reads rows through a small least-recently-used cache of pages; the exports fetch batches
 * directly. When the database reports a stored exchange, the matching ids after the last one seen
 * are appended as new rows. The file also holds the shown texts of kinds and outcomes, which the
 * text filter is matched against.
 */
#include "leituras/modelotrocas.h"

#include "leituras/bancoleituras.h"
#include "leituras/controles.h"
#include "leituras/exportacaocsv.h"
#include "leituras/linhatroca.h"
#include "store/cp1252.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSqlQuery>

#include <vector>

namespace {
// Rows fetched at a time, and how many such pages stay in memory.
constexpr int kPagina = 256;
// With 256 rows a page, at most 8192 rows are held at once.
constexpr int kPaginasGuardadas = 32;

// The kinds whose shown names the text filter tests. EnvioParametro is left out because textoTipo
// shows it as Console.
constexpr std::array kTipos = {TipoTroca::Variaveis,   TipoTroca::Parametros,   TipoTroca::Relatorio,
                               TipoTroca::Console,     TipoTroca::ComandoModem, TipoTroca::Discagem,
                               TipoTroca::Desligamento};
constexpr std::array kResultados = {ResultadoTroca::Respondida, ResultadoTroca::Silenciosa, ResultadoTroca::Recusada,
                                    ResultadoTroca::PortaPerdida, ResultadoTroca::FalhaDiscagem};

// The filter's text as the bytes the line carried: "<CR>" and the other names mostraControles
// writes become their byte again, so "OK<CR>" finds what the station sent.
QByteArray bytesDoFiltro(const QString &texto)
{
    // Two or three capitals or digits between angle brackets; names that mostraControles never
    // writes are skipped below.
    static const QRegularExpression nome(QStringLiteral("<([A-Z0-9]{2,3})>"));
    QByteArray bytes;
    qsizetype de = 0;
    for (auto it = nome.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int codigo = -1;
        // Each byte from 0x00 to 0x1F is tried in turn, and the first whose shown form equals the
        // match gives the code.
        for (int c = 0; c < 0x20 && codigo < 0; ++c) {
            if (mostraControles(QByteArray(1, char(c))) == m.captured(0))
                codigo = c;
        }
        // DEL lies outside the loop's range, so it is checked on its own.
        if (codigo < 0 && m.captured(0) == QLatin1String("<DEL>"))
            codigo = 0x7F;
        // An unknown name such as "<XY>" does not move de, so it stays as literal text in the next
        // slice.
        if (codigo < 0)
            continue;
        // Text between names is encoded to CP1252, the bytes the line carries, so accented letters
        // match.
        bytes += Cp1252::encode(QStringView(texto).sliced(de, m.capturedStart() - de));
        bytes += char(codigo);
        de = m.capturedEnd();
    }
    bytes += Cp1252::encode(QStringView(texto).sliced(de));
    return bytes;
}

// A LIKE pattern that finds the bytes anywhere, "\" escaping the pattern's own characters.
QByteArray padraoLike(const QByteArray &bytes)
{
    // For example, "50%" becomes "%50\%%".
    QByteArray p = "%";
    for (const char c : bytes) {
        if (c == '%' || c == '_' || c == '\\')
            p += '\\';
        p += c;
    }
    p += '%';
    return p;
}

QString textoEstacao(const ChaveEstacao &e)
{
    // An empty key shows as empty text; otherwise the text is letter, ident and the file name
    // without its directory.
    if (e.vazia())
        return {};
    return e.letra + u' ' + e.ident + QStringLiteral(" (") + QFileInfo(e.arquivo).fileName() + u')';
}
} // namespace

QString textoTipo(TipoTroca tipo)
{
    switch (tipo) {
    case TipoTroca::Variaveis:
        return QStringLiteral("Variáveis");
    case TipoTroca::Parametros:
        return QStringLiteral("Parâmetros");
    case TipoTroca::Relatorio:
        return QStringLiteral("Relatório");
    case TipoTroca::Console:
    case TipoTroca::EnvioParametro: // journaled as Console
        return QStringLiteral("Console");
    case TipoTroca::ComandoModem:
        return QStringLiteral("Comando do modem");
    case TipoTroca::Discagem:
        return QStringLiteral("Discagem");
    case TipoTroca::Desligamento:
        return QStringLiteral("Desligamento");
    }
    // A value that names no enumerator is shown as its number.
    return QString::number(int(tipo));
}

QString textoResultado(ResultadoTroca resultado, const QString &codigo)
{
    switch (resultado) {
    case ResultadoTroca::Respondida:
        return QStringLiteral("Respondida");
    case ResultadoTroca::Silenciosa:
        return QStringLiteral("Sem resposta");
    case ResultadoTroca::Recusada:
        return QStringLiteral("Recusada");
    case ResultadoTroca::PortaPerdida:
        return QStringLiteral("Porta perdida");
    case ResultadoTroca::FalhaDiscagem:
        // Only a dial failure shows the code, and only when one is given.
        return codigo.isEmpty() ? QStringLiteral("Falha na discagem")
                                : QStringLiteral("Falha na discagem (%1)").arg(codigo);
    }
    return QString::number(int(resultado));
}

struct ModeloTrocas::Privado
{
    explicit Privado(BancoLeituras &b) : banco(b) {}

    BancoLeituras &banco;
    FiltroTrocas filtro;
    // The WHERE clause of the filter (after "WHERE ") and its values, in order.
    QString condicao;
    QVariantList valores;
    // montaCondicao sets this, and idsApos then returns nothing without a query.
    bool nenhuma = false; // a station with no row yet: nothing can match
    // Every matching id, ascending; row n of the view is ids[n].
    std::vector<qint64> ids;
    qint64 ultimoVisto = 0; // the newest id the last fetch looked at
    // Page number to its rows. Mutable because const readers such as data() fill it.
    mutable QHash<int, QList<TrocaGravada>> paginas;
    mutable QList<int> usoPaginas; // least recently used first

    void montaCondicao()
    {
        QStringList partes;
        valores.clear();
        nenhuma = false;
        const QString &texto = filtro.texto;
        if (filtro.estacao) {
            // An unknown station still adds its placeholder, bound to -1, so the values stay
            // aligned with the "?" marks.
            const auto id = banco.idEstacao(*filtro.estacao);
            if (!id)
                nenhuma = true;
            partes << QStringLiteral("t.estacao = ?");
            valores << (id ? *id : qint64(-1));
        }
        if (!texto.isEmpty()) {
            const QByteArray padrao = padraoLike(bytesDoFiltro(texto));
            // The text columns get the typed text with the same three characters escaped, but not
            // the byte conversion.
            const QString padraoTexto = QString::fromLatin1("%") +
                                        QString(texto)
                                            .replace(u'\\', QStringLiteral("\\\\"))
                                            .replace(u'%', QStringLiteral("\\%"))
                                            .replace(u'_', QStringLiteral("\\_")) +
                                        u'%';
            QStringList ou;
            // Both sides are cast to TEXT so that LIKE compares the stored bytes with the pattern.
            for (const char *coluna : {"CAST(t.enviado AS TEXT)", "CAST(t.recebido AS TEXT)"}) {
                ou << QString::fromLatin1(coluna) + QStringLiteral(" LIKE CAST(? AS TEXT) ESCAPE '\\'");
                valores << padrao;
            }
            for (const char *coluna : {"t.comando", "t.codigo"}) {
                ou << QString::fromLatin1(coluna) + QStringLiteral(" LIKE ? ESCAPE '\\'");
                valores << padraoTexto;
            }
            // The stations, kinds and outcomes whose shown text holds the filter: found here in
            // their few texts, not in every row.
            QStringList estacoes, tipos, resultados;
            // Station, kind and result ids go into the SQL as literal numbers, not placeholders,
            // so valores keeps the order of the "?" marks.
            for (const ChaveEstacao &e : banco.estacoes()) {
                if (textoEstacao(e).contains(texto, Qt::CaseInsensitive)) {
                    if (const auto id = banco.idEstacao(e))
                        estacoes << QString::number(*id);
                }
            }
            for (const TipoTroca t : kTipos) {
                if (textoTipo(t).contains(texto, Qt::CaseInsensitive))
                    tipos << QString::number(int(t));
            }
            for (const ResultadoTroca r : kResultados) {
                if (textoResultado(r, {}).contains(texto, Qt::CaseInsensitive))
                    resultados << QString::number(int(r));
            }
            if (!estacoes.isEmpty())
                ou << QStringLiteral("t.estacao IN (%1)").arg(estacoes.join(u','));
            if (!tipos.isEmpty())
                ou << QStringLiteral("t.tipo IN (%1)").arg(tipos.join(u','));
            if (!resultados.isEmpty())
                ou << QStringLiteral("t.resultado IN (%1)").arg(resultados.join(u','));
            // The alternatives are ORed inside parentheses so that the AND with the other parts
            // applies to the whole group.
            partes << u'(' + ou.join(QStringLiteral(" OR ")) + u')';
        }
        if (!filtro.resultados.isEmpty()) {
            QStringList resultados;
            for (const ResultadoTroca r : filtro.resultados)
                resultados << QString::number(int(r));
            partes << QStringLiteral("t.resultado IN (%1)").arg(resultados.join(u','));
        }
        if (filtro.de) {
            partes << QStringLiteral("t.instante >= ?");
            valores << *filtro.de;
        }
        if (filtro.ate) {
            partes << QStringLiteral("t.instante <= ?");
            valores << *filtro.ate;
        }
        // With no parts, the clause "1" keeps "WHERE t.id > ? AND …" valid.
        condicao = partes.isEmpty() ? QStringLiteral("1") : partes.join(QStringLiteral(" AND "));
    }

    // The ids after `depois` that the filter keeps, oldest first.
    std::vector<qint64> idsApos(qint64 depois)
    {
        std::vector<qint64> r;
        if (!banco.aberto() || nenhuma)
            return r;
        QSqlQuery q(banco.conexao());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT t.id FROM troca t WHERE t.id > ? AND ") + condicao +
                  QStringLiteral(" ORDER BY t.id"));
        // depois takes placeholder 0 and the filter's values follow from 1, matching their order
        // after "t.id > ?".
        q.bindValue(0, depois);
        for (int i = 0; i < valores.size(); ++i)
            q.bindValue(i + 1, valores[i]);
        // A failed query gives the same empty list as no match.
        if (!q.exec())
            return r;
        while (q.next())
            r.push_back(q.value(0).toLongLong());
        return r;
    }

    // The rows of ids[de, ate).
    QList<TrocaGravada> busca(qsizetype de, qsizetype ate) const
    {
        QList<TrocaGravada> r;
        if (!banco.aberto() || de >= ate)
            return r;
        // One mark per id: de 256 and ate 300 give 44 marks.
        QString marcas = QStringLiteral("?");
        for (qsizetype i = de + 1; i < ate; ++i)
            marcas += QStringLiteral(",?");
        QSqlQuery q(banco.conexao());
        q.setForwardOnly(true);
        q.prepare(QLatin1String(kSelecaoTroca) + QStringLiteral("WHERE t.id IN (") + marcas +
                  QStringLiteral(") ORDER BY t.id"));
        for (qsizetype i = de; i < ate; ++i)
            q.bindValue(int(i - de), ids[std::size_t(i)]);
        if (!q.exec())
            return r;
        r.reserve(ate - de);
        // Rows come back in id order, the same order as ids. A row the query does not return makes
        // the page shorter, and linha then answers nullptr for the positions past its end.
        while (q.next())
            r.append(trocaDaLinha(q));
        return r;
    }

    const TrocaGravada *linha(int n) const
    {
        if (n < 0 || std::size_t(n) >= ids.size())
            return nullptr;
        // For example, n 600 is on page 2, at place 88.
        const int p = n / kPagina;
        auto it = paginas.find(p);
        if (it == paginas.end()) {
            // When the cache is full, the least recently used page is dropped before the new one
            // is fetched.
            if (paginas.size() >= kPaginasGuardadas)
                paginas.remove(usoPaginas.takeFirst());
            const qsizetype de = qsizetype(p) * kPagina;
            it = paginas.insert(p, busca(de, std::min<qsizetype>(de + kPagina, qsizetype(ids.size()))));
        } else {
            // A page that is hit moves to the back of the use list, the most recent end.
            usoPaginas.removeOne(p);
        }
        usoPaginas.append(p);
        const qsizetype i = n - qsizetype(p) * kPagina;
        return i < it->size() ? &it->at(i) : nullptr;
    }
};

ModeloTrocas::ModeloTrocas(BancoLeituras &banco, QObject *parent) : QAbstractTableModel(parent), d(new Privado(banco))
{
    // Runs for each stored exchange. It looks from the old ultimoVisto, so rows stored between
    // signals are not missed.
    connect(&banco, &BancoLeituras::trocaGravada, this, [this](qint64 id) {
        const std::vector<qint64> novos = d->idsApos(d->ultimoVisto);
        // ultimoVisto advances even when the new exchange fails the filter, so the next query
        // starts past it.
        d->ultimoVisto = std::max(d->ultimoVisto, id);
        if (novos.empty())
            return;
        d->ultimoVisto = std::max(d->ultimoVisto, novos.back());
        const int primeira = int(d->ids.size());
        beginInsertRows({}, primeira, primeira + int(novos.size()) - 1);
        // The last page may have been fetched short: fetch it again with its new rows.
        d->paginas.remove(primeira / kPagina);
        d->usoPaginas.removeOne(primeira / kPagina);
        d->ids.insert(d->ids.end(), novos.begin(), novos.end());
        endInsertRows();
    });
    // Starts with the empty filter, which loads every id.
    setFiltro({}, std::nullopt);
}

ModeloTrocas::~ModeloTrocas()
{
    delete d;
}

void ModeloTrocas::setFiltro(const QString &texto, std::optional<ChaveEstacao> estacao)
{
    // The result, time and other fields of the current filter are kept; only the text and station
    // change.
    FiltroTrocas filtro = d->filtro;
    filtro.texto = texto;
    filtro.estacao = std::move(estacao);
    setFiltro(filtro);
}

void ModeloTrocas::setFiltro(const FiltroTrocas &filtro)
{
    beginResetModel();
    d->filtro = filtro;
    // Cached pages belong to the old id list, so they are cleared inside the reset.
    d->paginas.clear();
    d->usoPaginas.clear();
    d->montaCondicao();
    d->ids = d->idsApos(0);
    d->ultimoVisto = d->ids.empty() ? 0 : d->ids.back();
    // Raised to the newest id in the whole table, so rows this filter has already judged are not
    // queried again when the next exchange arrives.
    if (d->banco.aberto()) {
        QSqlQuery q(d->banco.conexao());
        if (q.exec(QStringLiteral("SELECT max(id) FROM troca")) && q.next())
            d->ultimoVisto = std::max(d->ultimoVisto, q.value(0).toLongLong());
    }
    endResetModel();
}

QString ModeloTrocas::filtroTexto() const
{
    return d->filtro.texto;
}

const FiltroTrocas &ModeloTrocas::filtro() const
{
    return d->filtro;
}

QString textoContagemTrocas(qsizetype trocas)
{
    // %L1 groups the digits by the locale.
    return trocas == 1 ? QStringLiteral("1 troca") : QStringLiteral("%L1 trocas").arg(trocas);
}

int ModeloTrocas::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(d->ids.size());
}

int ModeloTrocas::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

namespace {
QString textoColuna(const TrocaGravada &g, int coluna)
{
    const RegistroTroca &t = g.troca;
    switch (coluna) {
    case ModeloTrocas::ColInstante:
        // Milliseconds since the epoch, shown in local time with milliseconds.
        return QDateTime::fromMSecsSinceEpoch(t.instante).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case ModeloTrocas::ColEstacao:
        return textoEstacao(t.estacao);
    case ModeloTrocas::ColTipo:
        return textoTipo(t.tipo);
    case ModeloTrocas::ColComando:
        return t.comando;
    case ModeloTrocas::ColEnviado:
        return mostraControles(t.enviado);
    case ModeloTrocas::ColRecebido:
        return mostraControles(t.recebido);
    case ModeloTrocas::ColDuracao:
        return QString::number(t.duracao);
    case ModeloTrocas::ColResultado:
        return textoResultado(t.resultado, t.codigo);
    default:
        return {};
    }
}
} // namespace

QVariant ModeloTrocas::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == ColDuracao)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Any outcome other than Respondida counts as a failure.
    if (role == PapelFalha) {
        const TrocaGravada *g = d->linha(index.row());
        return g ? QVariant(g->troca.resultado != ResultadoTroca::Respondida) : QVariant();
    }
    // The tool tip repeats the cell text, so a narrowed cell can still be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const TrocaGravada *g = d->linha(index.row());
    // The row is fetched only here; a row that could not be fetched gives an empty variant.
    return g ? QVariant(textoColuna(*g, index.column())) : QVariant();
}

QVariant ModeloTrocas::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The heading in its tool tip too: a narrowed column elides it.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColInstante:
        return QStringLiteral("Instante");
    case ColEstacao:
        return QStringLiteral("Estação");
    case ColTipo:
        return QStringLiteral("Tipo");
    case ColComando:
        return QStringLiteral("Comando");
    case ColEnviado:
        return QStringLiteral("Enviado");
    case ColRecebido:
        return QStringLiteral("Recebido");
    case ColDuracao:
        return QStringLiteral("Duração (ms)");
    case ColResultado:
        return QStringLiteral("Resultado");
    default:
        return {};
    }
}

std::optional<TrocaGravada> ModeloTrocas::troca(int linha) const
{
    const TrocaGravada *g = d->linha(linha);
    // Returns a copy, so it stays valid after its page is evicted.
    return g ? std::optional<TrocaGravada>(*g) : std::nullopt;
}

QString ModeloTrocas::linhaTexto(int linha) const
{
    const TrocaGravada *g = d->linha(linha);
    if (!g)
        return {};
    QStringList colunas;
    for (int c = 0; c < NumColunas; ++c)
        colunas << textoColuna(*g, c);
    return colunas.join(u'\t');
}

bool ModeloTrocas::gravaTexto(QIODevice &destino) const
{
    QStringList cabecalho;
    for (int c = 0; c < NumColunas; ++c)
        cabecalho << headerData(c, Qt::Horizontal).toString();
    // Tab-separated UTF-8, with CR LF after the header and after each row.
    return grava(destino, cabecalho.join(u'\t').toUtf8() + "\r\n", [](QByteArray &bloco, const TrocaGravada &g) {
        QStringList colunas;
        for (int c = 0; c < NumColunas; ++c)
            colunas << textoColuna(g, c);
        bloco += colunas.join(u'\t').toUtf8();
        bloco += "\r\n";
    });
}

bool ModeloTrocas::gravaCsv(QIODevice &destino) const
{
    QByteArray cabecalho = QByteArrayLiteral("\xEF\xBB\xBF"); // the BOM, as the readings' file
    for (int c = 0; c < NumColunas; ++c) {
        if (c > 0)
            cabecalho += ';';
        acrescentaTextoCsv(cabecalho, headerData(c, Qt::Horizontal).toString().toUtf8());
    }
    cabecalho += "\r\n";
    return grava(destino, cabecalho, [](QByteArray &bloco, const TrocaGravada &g) {
        // The instant uses the CSV date format rather than the shown one, and the duration is
        // written as a bare number.
        bloco += dataHoraCsv(g.troca.instante);
        for (int c = ColInstante + 1; c < NumColunas; ++c) {
            bloco += ';';
            if (c == ColDuracao)
                bloco += QByteArray::number(g.troca.duracao);
            else
                acrescentaTextoCsv(bloco, textoColuna(g, c).toUtf8());
        }
        bloco += "\r\n";
    });
}

bool ModeloTrocas::grava(QIODevice &destino, const QByteArray &cabecalho,
                         const std::function<void(QByteArray &, const TrocaGravada &)> &linha) const
{
    QByteArray bloco = cabecalho;
    // Straight from the database by pages, past the rows the view keeps.
    constexpr qsizetype kLote = 1000;
    // Fetched in batches of 1000 through busca, bypassing linha, so an export does not evict the
    // pages the view holds. The header is written with the first batch.
    for (qsizetype de = 0; de < qsizetype(d->ids.size()); de += kLote) {
        const QList<TrocaGravada> lote = d->busca(de, std::min<qsizetype>(de + kLote, qsizetype(d->ids.size())));
        for (const TrocaGravada &g : lote)
            linha(bloco, g);
        // A short write stops the export at once.
        if (destino.write(bloco) != bloco.size())
            return false;
        bloco.clear();
    }
    // With no ids the loop never runs, and the header alone is written here.
    return bloco.isEmpty() || destino.write(bloco) == bloco.size();
}
