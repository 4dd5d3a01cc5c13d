/*
 * Exports one station's readings over a time range as a CSV file, and also supplies the cell,
 * heading and file-name pieces that other exporters reuse to write the same bytes. exportaCsv
 * opens its own read-only connection and loads the reading ids and instants in time order. It
 * finds the columns, then fills cells in batches of kLeiturasPorLote readings, running one query
 * per column over each batch's id range. ArquivoCsv buffers the rows and writes them through
 * QSaveFile. On cancellation or any failure the temporary file is dropped. ExportacaoCsv runs an
 * exporter on its own thread and posts progress and the result back to the object's thread.
 */
#include "leituras/exportacaocsv.h"

#include "leituras/sqlitedireto.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace {
// Readings per batch: the values of a batch are read one item at a time, one key range each.
constexpr qsizetype kLeiturasPorLote = 2000;
// Bytes gathered before each write to the file.
constexpr qsizetype kBufferArquivo = 1 << 20;

// Numbers each Conexao so every export gets a distinct connection name. It is atomic because
// exports can run on several threads at once.
QAtomicInt g_conexoes;

// A text that a spreadsheet would read as a formula: it begins with "=", "+", "-", "@", a tab or a
// CR, and is not a plain number ("-1,5" stays a number).
bool pareceFormula(QByteArrayView utf8)
{
    // Only the first byte decides whether the text can be a formula, and empty text never is one.
    if (utf8.isEmpty() || !QByteArrayView("=+-@\t\r").contains(utf8.front()))
        return false;
    // Static, so it is compiled once for all cells. "+12" and "-1,5" match and stay as they are;
    // "-A1" and "=1+1" do not, so they count as formulas.
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    return !numero.match(QString::fromUtf8(utf8)).hasMatch();
}
// The number as its shortest exact decimal text, with the decimal comma and no grouping, written
// in place (millions of cells: no text built and searched again for each). The shortest digits
// are laid out in plain notation, zeros after them for a large number ("1234567890123456800",
// never the binary value's exact "…768"); zero has no sign.
void acrescentaNumero(QByteArray &linha, double valor)
{
    // Both +0 and -0 compare equal to 0, so "-0" is never written.
    if (valor == 0) {
        linha += '0';
        return;
    }
    char cientifica[32]; // "-1.2345678901234567e-308"
    const char *fimCientifica =
        std::to_chars(cientifica, cientifica + sizeof cientifica, valor, std::chars_format::scientific).ptr;
    const char *e = std::find(static_cast<const char *>(cientifica), fimCientifica, 'e');
    int expoente = 0;
    // The "+" is skipped because from_chars does not accept a leading plus. "1.5e+03" gives 3 and
    // "1.5e-07" gives -7.
    std::from_chars(e + 1 + (e[1] == '+'), fimCientifica, expoente);
    const bool negativo = cientifica[0] == '-';
    char digitos[20];
    int n = 0;
    // Collects the significant digits without the sign or the point: "-1.2345e+03" gives "12345",
    // so n = 5.
    for (const char *p = cientifica + negativo; p != e; ++p) {
        if (*p != '.')
            digitos[n++] = *p;
    }
    // The longest plain text of a double: 309 digits before the comma, 340 after, and the sign.
    const qsizetype antes = linha.size();
    // The size exactly fits the longest branch below. With expoente < 0 that is sign, "0,", then
    // -expoente-1 zeros and n digits; for example, 1.5e-03 needs at most 2 + 2 + 3 = 7 bytes.
    linha.resize(antes + 2 + std::max(expoente + 1, n) + std::max(-expoente, 0));
    char *p = linha.data() + antes;
    if (negativo)
        *p++ = '-';
    // For example, 1.5e-03 becomes "0,0015": "0,", then two zeros, then "15".
    if (expoente < 0) {
        *p++ = '0';
        *p++ = ',';
        p = std::fill_n(p, -expoente - 1, '0');
        p = std::copy_n(digitos, n, p);
    } else if (expoente + 1 >= n) {
        // For example, 1.2e+04 (digits "12", expoente 4) becomes "12" followed by three zeros:
        // "12000".
        p = std::copy_n(digitos, n, p);
        p = std::fill_n(p, expoente + 1 - n, '0');
    } else {
        // For example, 1.2345e+01 becomes "12", then ",", then "345": "12,345".
        p = std::copy_n(digitos, expoente + 1, p);
        *p++ = ',';
        p = std::copy_n(digitos + expoente + 1, n - expoente - 1, p);
    }
    // Drops the reserved bytes that the branch taken did not use, such as the sign slot of a
    // positive number.
    linha.truncate(p - linha.constData());
}

// One exported column: the item's id, and whether the item's number is written in place of its
// text.
struct Coluna
{
    qint64 item = 0;
    bool numerica = false; // not a conditional item: its number when it has one
};

// A cell of a batch, already as the file holds it: a slice of the batch's bytes.
struct Celula
{
    // Offsets into the batch's textos buffer. A cell that got no value keeps 0 and 0 and is
    // written as an empty field.
    qsizetype inicio = 0;
    qsizetype tamanho = 0;
};

// The connection of one export, removed when it ends.
class Conexao
{
public:
    // The connection is registered even when the file is missing or fails to open, so the
    // destructor can remove it in every case. erro() is empty only when the database opened.
    explicit Conexao(const QString &arquivo)
        : m_nome(QStringLiteral("exportacao-%1").arg(g_conexoes.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(arquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        // A missing file gets its own message rather than the driver's open error.
        if (!QFileInfo::exists(arquivo))
            m_erro = QStringLiteral("o arquivo de leituras não existe");
        else if (!db.open())
            m_erro = db.lastError().text();
    }
    ~Conexao()
    {
        {
            // This handle lives in its own scope, so no QSqlDatabase of this name is still held
            // when removeDatabase runs.
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }
    QString erro() const { return m_erro; }

private:
    QString m_nome;
    QString m_erro;
};

ResultadoExportacao falhaBanco(const QString &detalhe)
{
    ResultadoExportacao r;
    r.estado = ResultadoExportacao::Estado::FalhaBanco;
    r.detalhe = detalhe;
    return r;
}
} // namespace

// Examples: a"b;c becomes "a""b;c" in quotes, and =1+1 becomes '=1+1. A text both prefixed and
// holding ";" is quoted after it is prefixed.
void acrescentaTextoCsv(QByteArray &linha, QByteArrayView utf8)
{
    // A leading apostrophe: the spreadsheet shows the text as it is and runs nothing.
    const QByteArray neutro = pareceFormula(utf8) ? "'" + utf8.toByteArray() : QByteArray();
    // neutro is empty only when no prefix was needed, because a prefixed copy holds at least the
    // apostrophe.
    const QByteArrayView texto = neutro.isEmpty() ? utf8 : QByteArrayView(neutro);
    const bool aspas =
        std::any_of(texto.begin(), texto.end(), [](char c) { return c == ';' || c == '"' || c == '\r' || c == '\n'; });
    if (!aspas) {
        linha += texto;
        return;
    }
    linha += '"';
    for (const char c : texto) {
        if (c == '"')
            linha += '"';
        linha += c;
    }
    linha += '"';
}

// For example, " .a:b. " becomes "a_b", then "a_b.csv". "dados.CSV" is kept as it is, since the
// suffix test ignores case. A base made only of dots or blanks becomes "leituras.csv".
QString nomeArquivoSeguro(const QString &base, const QString &extensao)
{
    // Quotes would make the file dialog read a list of names; the others name folders, devices or
    // wildcards somewhere.
    static const QString proibidos = QStringLiteral("\"*/\\:<>?|");
    QString nome;
    for (const QChar c : base)
        nome += c.unicode() < 0x20 || c.unicode() == 0x7F || proibidos.contains(c) ? u'_' : c;
    // Trailing dots and blanks vanish on some file systems; leading ones hide the file.
    while (!nome.isEmpty() && (nome.front() == u'.' || nome.front().isSpace()))
        nome.remove(0, 1);
    while (!nome.isEmpty() && (nome.back() == u'.' || nome.back().isSpace()))
        nome.chop(1);
    if (nome.isEmpty())
        nome = QStringLiteral("leituras");
    const QString sufixo = u'.' + extensao;
    if (!nome.endsWith(sufixo, Qt::CaseInsensitive))
        nome += sufixo;
    return nome;
}

void acrescentaCelulaCsv(QByteArray &linha, bool numerica, std::optional<double> numero, QByteArrayView textoUtf8)
{
    // A numeric column whose value has no number falls back to its text. "Sem Registro" and an
    // empty or absent text both append nothing, leaving the field empty.
    if (numerica && numero)
        acrescentaNumero(linha, *numero);
    else if (textoUtf8 != QByteArrayView("Sem Registro"))
        acrescentaTextoCsv(linha, textoUtf8);
}

void acrescentaTituloCsv(QByteArray &linha, const QString &titulo, const QString &unidade)
{
    const QString u = unidade.trimmed();
    // For example, "Vazão" with " m³/h " gives "Vazão (m³/h)", and a blank unit gives "Vazão"
    // alone.
    acrescentaTextoCsv(linha, (u.isEmpty() ? titulo : titulo + QStringLiteral(" (") + u + u')').toUtf8());
}

QByteArray inicioCsv()
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + "Data e hora";
}

QByteArray dataHoraCsv(qint64 instante)
{
    // fromMSecsSinceEpoch yields local time. The format holds only digits and separators, so
    // Latin-1 keeps every byte.
    return QDateTime::fromMSecsSinceEpoch(instante).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

bool ArquivoCsv::abre(const QByteArray &cabecalho)
{
    // The heading goes into the buffer before the file is opened. The extra 64 KiB of reserve lets
    // the row that crosses the megabyte usually fit without growing the buffer.
    m_buffer = cabecalho;
    m_buffer.reserve(kBufferArquivo + (1 << 16));
    return m_arquivo.open(QIODevice::WriteOnly);
}

bool ArquivoCsv::fimLinha()
{
    m_buffer += "\r\n";
    // Rows are only gathered until the buffer reaches kBufferArquivo. Then all of it is written at
    // once and cleared, even when the write fell short.
    if (m_buffer.size() < kBufferArquivo)
        return true;
    const bool ok = m_arquivo.write(m_buffer) == m_buffer.size();
    m_buffer.clear();
    return ok;
}

bool ArquivoCsv::cancelado()
{
    // With no flag given, the export is never cancelled.
    if (!m_cancelar || !m_cancelar->load())
        return false;
    m_arquivo.cancelWriting();
    return true;
}

void ArquivoCsv::avanca(qsizetype feitas, qsizetype total)
{
    // Thousandths done: 4000 of 10000 rows gives 400. The callback runs only when this value
    // changes, so it is called at most 1001 times. total must be nonzero, and exportaCsv calls
    // this only inside its batch loop, where it is.
    const int feito = int(feitas * 1000 / total);
    if (m_progresso && feito != m_ultimoProgresso) {
        m_ultimoProgresso = feito;
        m_progresso(feito);
    }
}

bool ArquivoCsv::conclui()
{
    // A short final write skips commit, so the destination is never replaced by a partial file.
    return m_arquivo.write(m_buffer) == m_buffer.size() && m_arquivo.commit();
}

ResultadoExportacao ArquivoCsv::falha(ResultadoExportacao r)
{
    r.estado = ResultadoExportacao::Estado::FalhaArquivo;
    // The reason is read before cancelWriting, so it describes the failed operation.
    r.detalhe = m_arquivo.errorString();
    m_arquivo.cancelWriting();
    return r;
}

QString textoExportacao(const ResultadoExportacao &r)
{
    switch (r.estado) {
    case ResultadoExportacao::Estado::Gravado:
        // %L groups the counts by the locale. The singular is used only for exactly 1, so 0 takes
        // the plural.
        return QStringLiteral("%1 %L2 %3 de %L4 %5.")
            .arg(r.linhas == 1 ? QStringLiteral("Exportada") : QStringLiteral("Exportadas"))
            .arg(r.linhas)
            .arg(r.linhas == 1 ? QStringLiteral("leitura") : QStringLiteral("leituras"))
            .arg(r.colunas)
            .arg(r.colunas == 1 ? QStringLiteral("item") : QStringLiteral("itens"));
    case ResultadoExportacao::Estado::Vazio:
        return QStringLiteral("Não há leituras da estação no período escolhido.");
    case ResultadoExportacao::Estado::Cancelado:
        return QStringLiteral("Exportação cancelada.");
    case ResultadoExportacao::Estado::FalhaBanco:
        return QStringLiteral("As leituras não puderam ser lidas (%1).").arg(r.detalhe);
    case ResultadoExportacao::Estado::FalhaArquivo:
        return QStringLiteral("O arquivo não pôde ser gravado (%1). Nada foi gravado.").arg(r.detalhe);
    }
    return {};
}

namespace {
// The readings in time order, and the station's items that hold a value among them with the
// header line their titles make. An error's text when a query fails.
std::optional<QString> leiturasEColunas(QSqlDatabase &db, const PedidoExportacao &pedido,
                                        std::vector<std::pair<qint64, qint64>> &leituras, std::vector<Coluna> &colunas,
                                        QByteArray &cabecalho)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only readings of tipo 0 inside [de, ate] are taken. They are ordered by time, then id, so
    // equal instants keep a fixed order.
    q.prepare(QStringLiteral("SELECT l.id, l.instante FROM leitura l JOIN estacao e ON e.id = l.estacao "
                             "WHERE e.arquivo = ? AND e.letra = ? AND e.ident = ? AND l.tipo = 0 "
                             "AND l.instante BETWEEN ? AND ? ORDER BY l.instante, l.id"));
    q.bindValue(0, pedido.estacao.arquivo);
    q.bindValue(1, pedido.estacao.letra);
    q.bindValue(2, pedido.estacao.ident);
    q.bindValue(3, pedido.de);
    q.bindValue(4, pedido.ate);
    if (!q.exec())
        return q.lastError().text();
    while (q.next())
        leituras.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    // Releases the result set before q is prepared again.
    q.finish();
    // With no readings the range stays empty, 0 to -1.
    qint64 menorId = 0, maiorId = -1;
    if (!leituras.empty()) {
        // The pairs compare by id first, so these give the smallest and largest reading ids.
        const auto [mn, mx] = std::minmax_element(leituras.begin(), leituras.end());
        menorId = mn->first;
        maiorId = mx->first;
    }

    cabecalho = inicioCsv();
    // With no readings there are no columns, and the heading is the time column alone.
    if (!leituras.empty()) {
        q.prepare(QStringLiteral("SELECT i.id, i.titulo, i.unidade, i.forma FROM item i JOIN estacao e ON e.id = "
                                 "i.estacao WHERE e.arquivo = ? AND e.letra = ? AND e.ident = ? AND EXISTS "
                                 "(SELECT 1 FROM valor v WHERE v.item = i.id AND v.leitura BETWEEN ? AND ?) "
                                 "ORDER BY i.posicao, i.id"));
        q.bindValue(0, pedido.estacao.arquivo);
        q.bindValue(1, pedido.estacao.letra);
        q.bindValue(2, pedido.estacao.ident);
        q.bindValue(3, menorId);
        q.bindValue(4, maiorId);
        if (!q.exec())
            return q.lastError().text();
        while (q.next()) {
            const QString titulo = q.value(1).toString();
            const QString unidade = q.value(2).toString();
            cabecalho += ';';
            acrescentaTituloCsv(cabecalho, titulo, unidade);
            // Every forma except 2 is treated as numeric.
            colunas.push_back({q.value(0).toLongLong(), q.value(3).toInt() != 2});
        }
        q.finish();
    }
    cabecalho += "\r\n";
    return std::nullopt;
}
} // namespace

ResultadoExportacao exportaCsv(const PedidoExportacao &pedido, const std::function<void(int)> &progresso,
                               const std::atomic_bool *cancelar)
{
    Conexao conexao(pedido.banco);
    if (!conexao.erro().isEmpty())
        return falhaBanco(conexao.erro());
    // Declared after conexao, so it is destroyed before ~Conexao removes the connection.
    QSqlDatabase db = conexao.db();
    std::vector<std::pair<qint64, qint64>> leituras; // id, instante
    std::vector<Coluna> colunas;
    QByteArray cabecalho;
    if (const auto erro = leiturasEColunas(db, pedido, leituras, colunas, cabecalho))
        return falhaBanco(*erro);

    ResultadoExportacao r;
    // Set before the file opens, so every failure result below still carries the column count.
    r.colunas = qint64(colunas.size());
    ArquivoCsv arquivo(pedido.destino, progresso, cancelar);
    if (!arquivo.abre(cabecalho))
        return arquivo.falha(r);

    ComandoSqlite v(handleSqlite(db),
                    "SELECT leitura, texto, numero FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?");
    if (!v.valido()) {
        // Drops the opened file before the database failure is returned.
        arquivo.cancela();
        return falhaBanco(v.erro().text());
    }
    std::vector<Celula> celulas;
    QByteArray textos;                                   // the batch's cells, one after the other
    std::vector<std::pair<qint64, qsizetype>> linhaDoId; // the batch's ids and rows, by id
    for (qsizetype inicio = 0; inicio < qsizetype(leituras.size()); inicio += kLeiturasPorLote) {
        // Checked before each batch, including the first. It is not checked after the last batch,
        // so an export whose batches were all written still commits.
        if (arquivo.cancelado()) {
            r.estado = ResultadoExportacao::Estado::Cancelado;
            return r;
        }
        const qsizetype fim = std::min<qsizetype>(inicio + kLeiturasPorLote, qsizetype(leituras.size()));
        const qsizetype n = fim - inicio;
        // Pairs each reading id of the batch with its row in the batch. Sorting by id lets the
        // value walk below move only forward.
        linhaDoId.clear();
        for (qsizetype i = inicio; i < fim; ++i)
            linhaDoId.emplace_back(leituras[std::size_t(i)].first, i - inicio);
        // In id order already unless the clock was set back.
        if (!std::is_sorted(linhaDoId.begin(), linhaDoId.end()))
            std::sort(linhaDoId.begin(), linhaDoId.end());
        // After sorting, these are the smallest and largest ids of the batch, which bound every
        // column query.
        const qint64 a = linhaDoId.front().first, b = linhaDoId.back().first;
        // A row-major grid of n rows by the column count. The cell for row 5, column 2 of 3
        // columns is at index 5*3+2 = 17.
        celulas.assign(std::size_t(n) * colunas.size(), Celula());
        textos.clear();
        sqlite3_stmt *st = v.stmt();
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            // Binding again after the reset replaces the previous column's or batch's values.
            sqlite3_bind_int64(st, 1, colunas[c].item);
            sqlite3_bind_int64(st, 2, a);
            sqlite3_bind_int64(st, 3, b);
            int rc = SQLITE_ROW;
            // The values come in id order: one walk along the batch's ids.
            auto it = linhaDoId.cbegin();
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(st, 0);
                while (it != linhaDoId.cend() && it->first < id)
                    ++it;
                if (it == linhaDoId.cend() || it->first != id)
                    continue; // a reading of another batch (ids out of time order)
                Celula &cel = celulas[std::size_t(it->second) * colunas.size() + c];
                cel.inicio = textos.size();
                // sqlite3_column_text is null for a NULL text, and then the view is given length
                // 0.
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                acrescentaCelulaCsv(textos, colunas[c].numerica,
                                    sqlite3_column_type(st, 2) != SQLITE_NULL
                                        ? std::optional(sqlite3_column_double(st, 2))
                                        : std::nullopt,
                                    QByteArrayView(t, t ? sqlite3_column_bytes(st, 1) : 0));
                cel.tamanho = textos.size() - cel.inicio;
            }
            // The reset comes before rc is checked, so the statement is ready for the next column
            // or batch whatever happened.
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                arquivo.cancela();
                return falhaBanco(v.erro().text());
            }
        }
        // Rows are written in the time order of leituras, whatever order linhaDoId was sorted
        // into.
        for (qsizetype i = 0; i < n; ++i) {
            arquivo.inicioLinha(leituras[inicio + i].second);
            for (std::size_t c = 0; c < colunas.size(); ++c) {
                const Celula &cel = celulas[std::size_t(i) * colunas.size() + c];
                arquivo.celula(QByteArrayView(textos.constData() + cel.inicio, cel.tamanho));
            }
            if (!arquivo.fimLinha())
                return arquivo.falha(r);
        }
        // Only whole batches are counted, so a failure while writing reports the rows of the
        // earlier batches.
        r.linhas += n;
        arquivo.avanca(fim, qsizetype(leituras.size()));
    }
    if (!arquivo.conclui())
        return arquivo.falha(r);
    // With no readings, a file holding only the heading is still committed, and the result is
    // Vazio.
    r.estado = leituras.empty() ? ResultadoExportacao::Estado::Vazio : ResultadoExportacao::Estado::Gravado;
    return r;
}

struct ExportacaoCsv::Privado
{
    // The thread of the last export. It is kept until the next start or the object's destruction,
    // then waited for and deleted.
    QThread *linha = nullptr;
    // Shared with the worker through a pointer, and read between batches.
    std::atomic_bool cancelar = false;
    bool emCurso = false; // until terminada is emitted, on the starting thread
};

ExportacaoCsv::ExportacaoCsv(QObject *parent) : QObject(parent), d(new Privado) {}

ExportacaoCsv::~ExportacaoCsv()
{
    // Cancels and then waits, so the worker never outlives this object or its d, which the worker
    // uses.
    cancela();
    if (d->linha) {
        d->linha->wait();
        delete d->linha;
    }
    delete d;
}

void ExportacaoCsv::inicia(const PedidoExportacao &pedido)
{
    inicia(pedido, exportaCsv);
}

void ExportacaoCsv::inicia(const PedidoExportacao &pedido, const Exportador &exportador)
{
    // A request made while an export is running is ignored.
    if (emCurso())
        return;
    // The previous export's work has ended, since emCurso is false, but its thread may still be
    // finishing, so it is waited for before deletion.
    if (d->linha) {
        d->linha->wait();
        delete d->linha;
    }
    // Reset before the start, so a cancellation of the previous export does not stop this one.
    d->cancelar = false;
    d->emCurso = true;
    // pedido and exportador are copied into the lambda, so the caller's objects need not outlive
    // the export.
    d->linha = QThread::create([this, pedido, exportador]() {
        const ResultadoExportacao r = exportador(
            pedido,
            [this](int milesimos) {
                // Each progress report is posted to this object's thread and emitted there.
                QMetaObject::invokeMethod(
                    this, [this, milesimos]() { Q_EMIT progresso(milesimos); }, Qt::QueuedConnection);
            },
            &d->cancelar);
        QMetaObject::invokeMethod(
            this,
            [this, r]() {
                // Cleared on this object's thread just before terminada, so a handler of terminada
                // can start another export.
                d->emCurso = false;
                Q_EMIT terminada(r);
            },
            Qt::QueuedConnection);
    });
    d->linha->start();
}

void ExportacaoCsv::cancela()
{
    d->cancelar = true;
}

bool ExportacaoCsv::emCurso() const
{
    return d->emCurso;
}
