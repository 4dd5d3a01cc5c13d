#include "leituras/bancoleituras.h"

#include "leituras/esquema.h"
#include "leituras/linhatroca.h"
#include "leituras/sqlitedireto.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <cmath>

namespace {
// SQLite's primary result codes, as the driver reports them in nativeErrorCode.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

// Another connection (the export's) may hold the file for a moment; a write waits this long
// (SQLite sleeps between tries) before it counts as failed.
constexpr int kEsperaOcupadoMs = 5000;

QString chave(const ChaveEstacao &e)
{
    return e.arquivo + QChar(0) + e.letra + QChar(0) + e.ident;
}

int codigoNativo(const QSqlError &e)
{
    return e.nativeErrorCode().toInt();
}

QString descreve(const QSqlError &e)
{
    const QString texto = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return texto.trimmed();
}

std::optional<double> numeroDe(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// "QLM-leituras.db" -> "QLM-leituras-2.db"
QString caminhoAoLado(const QString &caminho, int n)
{
    const QFileInfo info(caminho);
    const QString sufixo = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + QString::number(n) + sufixo);
}

QAtomicInt g_conexoes;
} // namespace

std::optional<double> numeroCampo(const QString &bruto, const QString &texto)
{
    if (texto == QLatin1String("Sem Registro"))
        return std::nullopt;
    // Any number a field can hold fits; a longer field is no number.
    std::array<char, 64> s;
    std::size_t n = 0;
    for (const QChar c : bruto) {
        if (c == u' ')
            continue;
        if (c.unicode() > 0x7F || n == s.size())
            return std::nullopt;
        s[n++] = char(c.unicode());
    }
    const char *ini = s.data();
    const char *fim = ini + n;
    if (ini != fim && *ini == '+')
        ++ini;
    if (ini == fim || !(std::isdigit(static_cast<unsigned char>(*ini)) || *ini == '.' || *ini == '-'))
        return std::nullopt; // from_chars would take "inf" and "nan"
    double valor = 0;
    const auto r = std::from_chars(ini, fim, valor);
    if (r.ec != std::errc() || r.ptr != fim || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

QString textoAbertura(const AberturaLeituras &a)
{
    switch (a.estado) {
    case AberturaLeituras::Estado::Aberto:
        return {};
    case AberturaLeituras::Estado::AbertoAoLado:
        return QStringLiteral("O arquivo de leituras \"%1\" não pôde ser usado (%2). Ele foi mantido como está, "
                              "e as leituras serão gravadas em \"%3\".")
            .arg(QDir::toNativeSeparators(a.recusado), a.detalhe, QDir::toNativeSeparators(a.caminho));
    case AberturaLeituras::Estado::Falhou:
        return QStringLiteral("O arquivo de leituras \"%1\" não pôde ser aberto (%2). As leituras não serão "
                              "guardadas nesta sessão.")
            .arg(QDir::toNativeSeparators(a.recusado), a.detalhe);
    }
    return {};
}

namespace {
// Rows per execution of the bulk insert: one step then writes many rows, which roughly halves
// the engine's cost per value against one row per step.
constexpr int kLinhasPorComando = 32;
constexpr int kTamanhoPagina = 16384;

QByteArray sqlInsereValores(int linhas)
{
    QByteArray sql = "INSERT OR IGNORE INTO valor(item, leitura, bruto, texto, numero) VALUES (?, ?, ?, ?, ?)";
    for (int i = 1; i < linhas; ++i)
        sql += ", (?, ?, ?, ?, ?)";
    return sql;
}
} // namespace

struct BancoLeituras::Privado
{
    QString nome; // the connection's name, unique to this object
    QString caminho;
    bool aberto = false;
    bool falhaAvisada = false;
    QHash<QString, qint64> estacoes;
    QHash<QPair<qint64, QString>, qint64> itens;
    // Finalized before the connection closes: one row, and kLinhasPorComando rows at once.
    std::unique_ptr<ComandoSqlite> insereValor, insereValores;

    QSqlDatabase db() const { return QSqlDatabase::database(nome, false); }
    ComandoSqlite &comandoValor()
    {
        if (!insereValor)
            insereValor = std::make_unique<ComandoSqlite>(handleSqlite(db()), sqlInsereValores(1).constData());
        return *insereValor;
    }
    ComandoSqlite &comandoValores()
    {
        if (!insereValores) {
            insereValores =
                std::make_unique<ComandoSqlite>(handleSqlite(db()), sqlInsereValores(kLinhasPorComando).constData());
        }
        return *insereValores;
    }
};

BancoLeituras::BancoLeituras(QObject *parent) : QObject(parent), d(new Privado)
{
    d->nome = QStringLiteral("leituras-%1").arg(g_conexoes.fetchAndAddRelaxed(1));
}

BancoLeituras::~BancoLeituras()
{
    fecha();
    delete d;
}

namespace {
enum class Tentativa { Ok, Inutilizavel, SemAcesso };

struct ResultadoTentativa
{
    Tentativa tentativa = Tentativa::SemAcesso;
    QString detalhe;
};

bool executa(QSqlDatabase &db, const QString &sql, QSqlError &erro)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    erro = q.lastError();
    return false;
}

// Opens the connection on caminho and makes the schema current. Nothing is written to a file
// that turns out not to be ours (not a database, an unknown schema, a newer version).
ResultadoTentativa tentaAbrir(QSqlDatabase &db, const QString &caminho)
{
    const bool existia = QFileInfo::exists(caminho);
    db.setDatabaseName(caminho);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kEsperaOcupadoMs));
    if (!db.open()) {
        const QString detalhe = descreve(db.lastError());
        return {existia ? Tentativa::Inutilizavel : Tentativa::SemAcesso, detalhe};
    }
    auto falhou = [&](const QSqlError &e) {
        const int codigo = codigoNativo(e) & 0xFF;
        db.close();
        const bool danificado = codigo == kSqliteNotADb || codigo == kSqliteCorrupt;
        return ResultadoTentativa{existia && danificado ? Tentativa::Inutilizavel : Tentativa::SemAcesso, descreve(e)};
    };
    QSqlQuery q(db);
    // Reads the header first: a file that is no database fails here, before any write.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return falhou(q.lastError());
    const int versao = q.value(0).toInt();
    q.finish();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return falhou(q.lastError());
    const int objetos = q.value(0).toInt();
    q.finish();
    if (versao > kVersaoEsquema || (versao == 0 && objetos > 0)) {
        db.close();
        return {Tentativa::Inutilizavel,
                versao > kVersaoEsquema
                    ? QStringLiteral("versão %1 do arquivo, mais nova que a do programa").arg(versao)
                    : QStringLiteral("o arquivo não é um arquivo de leituras")};
    }
    QSqlError erro;
    // A new file gets 16 KiB pages (before WAL, which fixes the size): a fourth of the writes and
    // of the checkpoint's copies of 4 KiB pages, for the same bytes.
    if (objetos == 0 && !executa(db, QStringLiteral("PRAGMA page_size=%1").arg(kTamanhoPagina), erro))
        return falhou(erro);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
        return falhou(q.lastError());
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        db.close();
        return {Tentativa::SemAcesso, QStringLiteral("o modo WAL não pôde ser ativado")};
    }
    q.finish();
    if (!executa(db, QStringLiteral("PRAGMA synchronous=NORMAL"), erro))
        return falhou(erro);
    // 16 MB of page cache: the last page of each item's key range stays in memory between readings.
    if (!executa(db, QStringLiteral("PRAGMA cache_size=-16000"), erro))
        return falhou(erro);
    if (versao < kVersaoEsquema) {
        // Upgrades run by number; version 1 is the first.
        if (!db.transaction())
            return falhou(db.lastError());
        const auto passo = [&](const auto &comandos) {
            for (const char *sql : comandos) {
                if (!executa(db, QString::fromLatin1(sql), erro))
                    return false;
            }
            return true;
        };
        if ((versao < 1 && !passo(kEsquemaV1)) || (versao < 2 && !passo(kEsquemaV2)) ||
            (versao < 3 && !passo(kEsquemaV3))) {
            db.rollback();
            return falhou(erro);
        }
        if (!executa(db, QStringLiteral("PRAGMA user_version=%1").arg(kVersaoEsquema), erro) || !db.commit()) {
            if (!erro.isValid())
                erro = db.lastError();
            db.rollback();
            return falhou(erro);
        }
    } else {
        // A write now, so that a file we may read but not write (read-only folder or file) is
        // found here and not at the first reading.
        if (!db.transaction())
            return falhou(db.lastError());
        if (!executa(db, QStringLiteral("PRAGMA user_version=%1").arg(kVersaoEsquema), erro) || !db.commit()) {
            if (!erro.isValid())
                erro = db.lastError();
            db.rollback();
            return falhou(erro);
        }
    }
    return {Tentativa::Ok, {}};
}
} // namespace

AberturaLeituras BancoLeituras::abre(const QString &caminho)
{
    fecha();
    d->falhaAvisada = false;
    AberturaLeituras r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->nome);
        if (!db.isValid()) {
            r.estado = AberturaLeituras::Estado::Falhou;
            r.recusado = caminho;
            r.detalhe = QStringLiteral("o driver SQLite do Qt não está instalado");
        } else {
            ResultadoTentativa t = tentaAbrir(db, caminho);
            if (t.tentativa == Tentativa::Ok) {
                r.estado = AberturaLeituras::Estado::Aberto;
                r.caminho = caminho;
            } else {
                r.estado = AberturaLeituras::Estado::Falhou;
                r.recusado = caminho;
                r.detalhe = t.detalhe;
                // A file that is there but not usable stays as it is; a new one beside it (or an
                // earlier one beside it that is still good) takes the readings.
                for (int n = 2; t.tentativa == Tentativa::Inutilizavel && n < 100; ++n) {
                    const QString aoLado = caminhoAoLado(caminho, n);
                    t = tentaAbrir(db, aoLado);
                    if (t.tentativa == Tentativa::Ok) {
                        r.estado = AberturaLeituras::Estado::AbertoAoLado;
                        r.caminho = aoLado;
                    }
                }
            }
        }
        d->aberto = r.aberto();
        d->caminho = r.caminho;
    }
    if (!d->aberto)
        QSqlDatabase::removeDatabase(d->nome);
    return r;
}

void BancoLeituras::fecha()
{
    d->insereValor.reset();
    d->insereValores.reset();
    d->estacoes.clear();
    d->itens.clear();
    d->caminho.clear();
    if (!QSqlDatabase::contains(d->nome))
        return;
    {
        QSqlDatabase db = d->db();
        db.close();
    }
    d->aberto = false;
    QSqlDatabase::removeDatabase(d->nome);
}

bool BancoLeituras::aberto() const
{
    return d->aberto;
}

QString BancoLeituras::caminho() const
{
    return d->caminho;
}

QSqlDatabase BancoLeituras::conexao() const
{
    return d->aberto ? d->db() : QSqlDatabase();
}

namespace {
struct ValorAGravar
{
    qint64 item, leitura;
    const ValorItem *valor;
};

// The writes of one transaction, with what they learnt (new station and item ids) kept apart
// until the commit, so a rolled-back transaction leaves the caches as they were.
class Escrita
{
public:
    Escrita(QSqlDatabase db, QHash<QString, qint64> &estacoes, QHash<QPair<qint64, QString>, qint64> &itens,
            ComandoSqlite *insereValor = nullptr, ComandoSqlite *insereValores = nullptr)
        : m_db(db), m_estacoes(estacoes), m_itens(itens), m_insereValor(insereValor), m_insereValores(insereValores)
    {
    }

    bool inicia()
    {
        if (m_db.transaction())
            return true;
        m_erro = m_db.lastError();
        return false;
    }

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

    void desfaz() { m_db.rollback(); }
    QSqlError erro() const { return m_erro; }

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

    std::optional<qint64> leitura(qint64 estacao, qint64 instante, int tipo)
    {
        QSqlQuery &ins = prepara(m_insLeitura, "INSERT INTO leitura(estacao, instante, tipo) VALUES (?, ?, ?)");
        ins.bindValue(0, estacao);
        ins.bindValue(1, instante);
        ins.bindValue(2, tipo);
        if (!ins.exec())
            return falha(ins);
        return ins.lastInsertId().toLongLong();
    }

    // The text as UTF-8 in a buffer kept until the step (the file's encoding: SQLite converts
    // nothing and allocates nothing); SQLITE_STATIC: the buffer outlives the step.
    static void ligaTexto(sqlite3_stmt *st, int coluna, const QString &texto, QByteArray &utf8)
    {
        const char16_t *u = reinterpret_cast<const char16_t *>(texto.utf16());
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
        const int c = linha * 5;
        sqlite3_bind_int64(st, c + 1, v.item);
        sqlite3_bind_int64(st, c + 2, v.leitura);
        ligaTexto(st, c + 3, v.valor->bruto, m_utf8[std::size_t(2 * linha)]);
        ligaTexto(st, c + 4, v.valor->texto, m_utf8[std::size_t(2 * linha + 1)]);
        if (const auto n = numeroCampo(v.valor->bruto, v.valor->texto))
            sqlite3_bind_double(st, c + 5, *n);
        else
            sqlite3_bind_null(st, c + 5);
    }

    bool executa(ComandoSqlite &comando)
    {
        const int rc = sqlite3_step(comando.stmt());
        sqlite3_reset(comando.stmt());
        if (rc == SQLITE_DONE)
            return true;
        m_erro = comando.erro();
        return false;
    }

    // In blocks of kLinhasPorComando rows, the rest one by one.
    bool valores(const std::vector<ValorAGravar> &valores)
    {
        for (ComandoSqlite *c : {m_insereValor, m_insereValores}) {
            if (!c || !c->valido()) {
                m_erro = c ? c->erro() : QSqlError();
                return false;
            }
        }
        std::size_t i = 0;
        for (; i + kLinhasPorComando <= valores.size(); i += kLinhasPorComando) {
            for (int k = 0; k < kLinhasPorComando; ++k)
                ligaValor(m_insereValores->stmt(), k, valores[i + std::size_t(k)]);
            if (!executa(*m_insereValores))
                return false;
        }
        for (; i < valores.size(); ++i) {
            ligaValor(m_insereValor->stmt(), 0, valores[i]);
            if (!executa(*m_insereValor))
                return false;
        }
        return true;
    }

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
        for (int i = 0; i < chave.size(); ++i)
            sel.bindValue(i, chave[i]);
        if (!sel.exec())
            return falha(sel);
        if (sel.next()) {
            const qint64 id = sel.value(0).toLongLong();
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

    std::nullopt_t falha(const QSqlQuery &q)
    {
        m_erro = q.lastError();
        return std::nullopt;
    }

    QSqlDatabase m_db;
    QHash<QString, qint64> &m_estacoes;
    QHash<QPair<qint64, QString>, qint64> &m_itens;
    QHash<QString, qint64> m_novasEstacoes;
    QHash<QPair<qint64, QString>, qint64> m_novosItens;
    QSqlError m_erro;
    std::optional<QSqlQuery> m_selEstacao, m_insEstacao, m_selItem, m_insItem, m_insLeitura, m_insParametro, m_insTroca;
    ComandoSqlite *m_insereValor = nullptr, *m_insereValores = nullptr;
    std::array<QByteArray, 2 * kLinhasPorComando> m_utf8; // raw and shown text of each row of a block
};
} // namespace

std::optional<qint64> BancoLeituras::gravaLeitura(const LeituraVariaveis &leitura)
{
    return gravaLeituras({leitura});
}

std::optional<qint64> BancoLeituras::gravaLeituras(const QList<LeituraVariaveis> &leituras)
{
    if (!d->aberto || leituras.isEmpty())
        return std::nullopt;
    struct Gravada
    {
        qint64 id, estacao, instante;
    };
    QList<Gravada> gravadas;
    gravadas.reserve(leituras.size());
    {
        Escrita e(d->db(), d->estacoes, d->itens, &d->comandoValor(), &d->comandoValores());
        if (!e.inicia())
            return falhaEscrita(e.erro());
        std::vector<ValorAGravar> valores;
        valores.reserve(std::size_t(leituras.size() * leituras.first().valores.size()));
        // Readings in a row mostly have the same page: an item found at the same place of the
        // previous reading needs no lookup.
        const LeituraVariaveis *anterior = nullptr;
        qint64 estacaoAnterior = -1;
        std::vector<qint64> itensAnteriores;
        bool mesmosItens = true; // every reading has the first one's items, in the same places
        for (const LeituraVariaveis &l : leituras) {
            const auto estacao = e.estacao(l.estacao);
            const auto id = estacao ? e.leitura(*estacao, l.instante, 0) : std::nullopt;
            if (!id) {
                e.desfaz();
                return falhaEscrita(e.erro());
            }
            const bool mesmaEstacao = anterior && estacaoAnterior == *estacao;
            mesmosItens = mesmosItens && (!anterior || anterior->valores.size() == l.valores.size());
            itensAnteriores.resize(std::size_t(l.valores.size()));
            for (qsizetype i = 0; i < l.valores.size(); ++i) {
                const ValorItem &v = l.valores[i];
                if (!(mesmaEstacao && i < anterior->valores.size() && anterior->valores[i].linha == v.linha)) {
                    const auto item = e.item(*estacao, v);
                    if (!item) {
                        e.desfaz();
                        return falhaEscrita(e.erro());
                    }
                    mesmosItens = mesmosItens && !anterior;
                    itensAnteriores[std::size_t(i)] = *item;
                }
                valores.push_back({itensAnteriores[std::size_t(i)], *id, &v});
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
            std::sort(valores.begin(), valores.end(), [](const ValorAGravar &a, const ValorAGravar &b) {
                return a.item != b.item ? a.item < b.item : a.leitura < b.leitura;
            });
        }
        if (!e.valores(valores)) {
            e.desfaz();
            return falhaEscrita(e.erro());
        }
        if (!e.conclui())
            return falhaEscrita(e.erro());
    }
    for (const Gravada &g : gravadas)
        Q_EMIT leituraGravada(g.id, g.estacao, g.instante);
    return gravadas.last().id;
}

std::optional<qint64> BancoLeituras::gravaParametros(const LeituraParametros &leitura)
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

std::optional<qint64> BancoLeituras::gravaTroca(const RegistroTroca &troca)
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
        if (!t) {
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
    const QString detalhe = descreve(erro);
    fecha();
    if (!d->falhaAvisada) {
        d->falhaAvisada = true;
        Q_EMIT falhaGravacao(detalhe);
    }
    return std::nullopt;
}

QList<ChaveEstacao> BancoLeituras::estacoes() const
{
    QList<ChaveEstacao> r;
    if (!d->aberto)
        return r;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT arquivo, letra, ident FROM estacao ORDER BY id")))
        return r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return r;
}

std::optional<qint64> BancoLeituras::idEstacao(const ChaveEstacao &estacao) const
{
    if (!d->aberto)
        return std::nullopt;
    if (auto it = d->estacoes.constFind(chave(estacao)); it != d->estacoes.cend())
        return *it;
    QSqlQuery q(d->db());
    q.prepare(QStringLiteral("SELECT id FROM estacao WHERE arquivo = ? AND letra = ? AND ident = ?"));
    q.bindValue(0, estacao.arquivo);
    q.bindValue(1, estacao.letra);
    q.bindValue(2, estacao.ident);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const qint64 id = q.value(0).toLongLong();
    d->estacoes.insert(chave(estacao), id);
    return id;
}

std::optional<UltimaLeitura> BancoLeituras::ultimaLeitura(const ChaveEstacao &estacao) const
{
    const auto est = idEstacao(estacao);
    if (!est)
        return std::nullopt;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, instante FROM leitura WHERE estacao = ? AND tipo = 0 "
                             "ORDER BY instante DESC, id DESC LIMIT 1"));
    q.bindValue(0, *est);
    if (!q.exec() || !q.next())
        return std::nullopt;
    UltimaLeitura r;
    r.leitura = q.value(0).toLongLong();
    r.instante = q.value(1).toLongLong();
    q.finish();
    // Through the station's items: the key of valor starts with the item.
    q.prepare(QStringLiteral("SELECT i.id, i.titulo, i.unidade, i.forma, i.posicao, i.linha, v.bruto, v.texto, "
                             "v.numero FROM item i JOIN valor v ON v.item = i.id AND v.leitura = ? "
                             "WHERE i.estacao = ? ORDER BY i.id"));
    q.bindValue(0, r.leitura);
    q.bindValue(1, *est);
    if (!q.exec())
        return std::nullopt;
    while (q.next()) {
        r.valores.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                          q.value(4).toInt(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
                          numeroDe(q.value(8))});
    }
    return r;
}

QList<ItemRegistrado> BancoLeituras::itens(const ChaveEstacao &estacao) const
{
    QList<ItemRegistrado> r;
    const auto est = idEstacao(estacao);
    if (!est)
        return r;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT i.id, i.titulo, i.unidade, i.forma, i.posicao, i.linha, "
        "(SELECT l.instante FROM leitura l WHERE l.id = (SELECT min(v.leitura) FROM valor v WHERE v.item = i.id)), "
        "(SELECT l.instante FROM leitura l WHERE l.id = (SELECT max(v.leitura) FROM valor v WHERE v.item = i.id)) "
        "FROM item i WHERE i.estacao = ? ORDER BY i.posicao, i.id"));
    q.bindValue(0, *est);
    if (!q.exec())
        return r;
    while (q.next()) {
        r.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                  q.value(4).toInt(), q.value(5).toString(), q.value(6).toLongLong(), q.value(7).toLongLong()});
    }
    return r;
}

QList<PontoSerie> BancoLeituras::serie(qint64 item, qint64 de, qint64 ate) const
{
    const auto r = series({item}, de, ate);
    return r.isEmpty() ? QList<PontoSerie>() : r.first();
}

QList<QList<PontoSerie>> BancoLeituras::series(const QList<qint64> &itens, qint64 de, qint64 ate) const
{
    QList<QList<PontoSerie>> r(itens.size());
    if (!d->aberto || itens.isEmpty())
        return r;
    sqlite3 *db = handleSqlite(d->db());
    // The readings of the item's station in the range come from the leitura index (id, time);
    // the values are then one key range of valor per item, matched to them by id.
    ComandoSqlite estacao(db, "SELECT estacao FROM item WHERE id = ?");
    ComandoSqlite leituras(db, "SELECT id, instante FROM leitura WHERE estacao = ? AND tipo = 0 "
                               "AND instante BETWEEN ? AND ? ORDER BY instante");
    ComandoSqlite valores(db, "SELECT leitura, numero FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?");
    if (!estacao.valido() || !leituras.valido() || !valores.valido())
        return r;
    struct Instante
    {
        qint64 id, instante;
    };
    QHash<qint64, std::vector<Instante>> porEstacao; // by id
    for (qsizetype k = 0; k < itens.size(); ++k) {
        sqlite3_bind_int64(estacao.stmt(), 1, itens[k]);
        const bool achou = sqlite3_step(estacao.stmt()) == SQLITE_ROW;
        const qint64 est = achou ? sqlite3_column_int64(estacao.stmt(), 0) : 0;
        sqlite3_reset(estacao.stmt());
        if (!achou)
            continue;
        auto it = porEstacao.find(est);
        if (it == porEstacao.end()) {
            std::vector<Instante> lidos;
            sqlite3_stmt *st = leituras.stmt();
            sqlite3_bind_int64(st, 1, est);
            sqlite3_bind_int64(st, 2, de);
            sqlite3_bind_int64(st, 3, ate);
            while (sqlite3_step(st) == SQLITE_ROW)
                lidos.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)});
            sqlite3_reset(st);
            // In time order, which is id order unless the clock was set back.
            const auto porId = [](const Instante &a, const Instante &b) { return a.id < b.id; };
            if (!std::is_sorted(lidos.begin(), lidos.end(), porId))
                std::sort(lidos.begin(), lidos.end(), porId);
            it = porEstacao.insert(est, std::move(lidos));
        }
        const std::vector<Instante> &lidos = *it;
        if (lidos.empty())
            continue;
        QList<PontoSerie> &pontos = r[k];
        pontos.reserve(qsizetype(lidos.size()));
        sqlite3_stmt *st = valores.stmt();
        sqlite3_bind_int64(st, 1, itens[k]);
        sqlite3_bind_int64(st, 2, lidos.front().id);
        sqlite3_bind_int64(st, 3, lidos.back().id);
        auto pos = lidos.begin();
        while (sqlite3_step(st) == SQLITE_ROW) {
            const qint64 leitura = sqlite3_column_int64(st, 0);
            while (pos != lidos.end() && pos->id < leitura)
                ++pos;
            if (pos == lidos.end())
                break;
            if (pos->id != leitura)
                continue; // a reading outside the range
            if (sqlite3_column_type(st, 1) == SQLITE_NULL)
                pontos.append({pos->instante, std::nullopt});
            else
                pontos.append({pos->instante, sqlite3_column_double(st, 1)});
        }
        sqlite3_reset(st);
        const auto porInstante = [](const PontoSerie &a, const PontoSerie &b) { return a.instante < b.instante; };
        if (!std::is_sorted(pontos.begin(), pontos.end(), porInstante))
            std::stable_sort(pontos.begin(), pontos.end(), porInstante);
    }
    return r;
}

QList<TrocaGravada> BancoLeituras::trocas(qint64 depois, int limite) const
{
    QList<TrocaGravada> r;
    if (!d->aberto)
        return r;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    q.prepare(QLatin1String(kSelecaoTroca) + QLatin1String("WHERE t.id > ? ORDER BY t.id LIMIT ?"));
    q.bindValue(0, depois);
    q.bindValue(1, limite);
    if (!q.exec())
        return r;
    while (q.next())
        r.append(trocaDaLinha(q));
    return r;
}

TrocaGravada trocaDaLinha(const QSqlQuery &q)
{
    TrocaGravada g;
    g.id = q.value(0).toLongLong();
    g.troca.tipo = static_cast<TipoRegistro>(q.value(1).toInt());
    g.troca.comando = q.value(2).toString();
    g.troca.enviado = q.value(3).toByteArray();
    g.troca.recebido = q.value(4).toByteArray();
    g.troca.instante = q.value(5).toLongLong();
    g.troca.duracao = q.value(6).toLongLong();
    g.troca.estacao = {q.value(7).toString(), q.value(8).toString(), q.value(9).toString()};
    g.troca.resultado = static_cast<ResultadoTroca>(q.value(10).toInt());
    g.troca.codigo = q.value(11).toString();
    return g;
}

void BancoLeituras::consolida()
{
    if (!d->aberto)
        return;
    QSqlQuery q(d->db());
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
