#include "leituras/bancoleituras.h"

#include "leituras/esquema.h"
#include "leituras/linhatroca.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <charconv>
#include <map>
#include <cmath>

namespace {
// SQLite's primary result codes, as the driver reports them in nativeErrorCode.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

// Rows per INSERT of values: one statement carries many rows, so a reading of 200 items costs two
// statements instead of 200 (the per-statement overhead dominated the ingest).
constexpr int kValoresPorInsert = 100;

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

QVariant numeroVariant(const std::optional<double> &n)
{
    return n ? QVariant(*n) : QVariant();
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
    QByteArray s;
    s.reserve(bruto.size());
    for (const QChar c : bruto) {
        if (c == u' ')
            continue;
        if (c.unicode() > 0x7F)
            return std::nullopt;
        s += char(c.unicode());
    }
    const char *ini = s.constData();
    const char *fim = ini + s.size();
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

struct BancoLeituras::Privado
{
    QString nome; // the connection's name, unique to this object
    QString caminho;
    bool aberto = false;
    bool falhaAvisada = false;
    QHash<QString, qint64> estacoes;
    QHash<QPair<qint64, QString>, qint64> itens;

    QSqlDatabase db() const { return QSqlDatabase::database(nome, false); }
};

BancoLeituras::BancoLeituras(QObject *parent)
    : QObject(parent)
    , d(new Privado)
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
        return ResultadoTentativa{existia && danificado ? Tentativa::Inutilizavel : Tentativa::SemAcesso,
                                  descreve(e)};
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
        return {Tentativa::Inutilizavel, versao > kVersaoEsquema
                                             ? QStringLiteral("versão %1 do arquivo, mais nova que a do programa").arg(versao)
                                             : QStringLiteral("o arquivo não é um arquivo de leituras")};
    }
    QSqlError erro;
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
        return falhou(q.lastError());
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        db.close();
        return {Tentativa::SemAcesso, QStringLiteral("o modo WAL não pôde ser ativado")};
    }
    q.finish();
    if (!executa(db, QStringLiteral("PRAGMA synchronous=NORMAL"), erro))
        return falhou(erro);
    if (versao < kVersaoEsquema) {
        // Upgrades run by number; version 1 is the first.
        if (!db.transaction())
            return falhou(db.lastError());
        for (const char *sql : kEsquemaV1) {
            if (!executa(db, QString::fromLatin1(sql), erro)) {
                db.rollback();
                return falhou(erro);
            }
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
// The writes of one transaction, with what they learnt (new station and item ids) kept apart
// until the commit, so a rolled-back transaction leaves the caches as they were.
class Escrita
{
public:
    Escrita(QSqlDatabase db, QHash<QString, qint64> &estacoes, QHash<QPair<qint64, QString>, qint64> &itens)
        : m_db(db)
        , m_estacoes(estacoes)
        , m_itens(itens)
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
        QSqlQuery &sel = prepara(m_selEstacao, "SELECT id FROM estacao WHERE arquivo = ? AND letra = ? AND ident = ?");
        sel.bindValue(0, e.arquivo);
        sel.bindValue(1, e.letra);
        sel.bindValue(2, e.ident);
        if (!sel.exec())
            return falha(sel);
        qint64 id = 0;
        if (sel.next()) {
            id = sel.value(0).toLongLong();
        } else {
            QSqlQuery &ins = prepara(m_insEstacao, "INSERT INTO estacao(arquivo, letra, ident) VALUES (?, ?, ?)");
            ins.bindValue(0, e.arquivo);
            ins.bindValue(1, e.letra);
            ins.bindValue(2, e.ident);
            if (!ins.exec())
                return falha(ins);
            id = ins.lastInsertId().toLongLong();
        }
        sel.finish();
        m_novasEstacoes.insert(k, id);
        return id;
    }

    std::optional<qint64> item(qint64 estacao, const ValorItem &v)
    {
        const QPair<qint64, QString> k(estacao, v.linha);
        if (auto it = m_itens.constFind(k); it != m_itens.cend())
            return *it;
        if (auto it = m_novosItens.constFind(k); it != m_novosItens.cend())
            return *it;
        QSqlQuery &sel = prepara(m_selItem, "SELECT id FROM item WHERE estacao = ? AND linha = ?");
        sel.bindValue(0, estacao);
        sel.bindValue(1, v.linha);
        if (!sel.exec())
            return falha(sel);
        qint64 id = 0;
        if (sel.next()) {
            id = sel.value(0).toLongLong();
        } else {
            QSqlQuery &ins = prepara(
                m_insItem, "INSERT INTO item(estacao, titulo, unidade, posicao, forma, linha) VALUES (?, ?, ?, ?, ?, ?)");
            ins.bindValue(0, estacao);
            ins.bindValue(1, v.titulo);
            ins.bindValue(2, v.unidade);
            ins.bindValue(3, v.posicao);
            ins.bindValue(4, v.forma);
            ins.bindValue(5, v.linha);
            if (!ins.exec())
                return falha(ins);
            id = ins.lastInsertId().toLongLong();
        }
        sel.finish();
        m_novosItens.insert(k, id);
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

    bool valores(qint64 leitura, const QList<std::pair<qint64, const ValorItem *>> &valores)
    {
        qsizetype feitos = 0;
        while (feitos < valores.size()) {
            const int n = int(std::min<qsizetype>(kValoresPorInsert, valores.size() - feitos));
            QSqlQuery &ins = insereValores(n);
            int p = 0;
            for (int i = 0; i < n; ++i) {
                const auto &[item, v] = valores[feitos + i];
                ins.bindValue(p++, item);
                ins.bindValue(p++, leitura);
                ins.bindValue(p++, v->bruto);
                ins.bindValue(p++, v->texto);
                ins.bindValue(p++, numeroVariant(numeroCampo(v->bruto, v->texto)));
            }
            if (!ins.exec()) {
                falha(ins);
                return false;
            }
            feitos += n;
        }
        return true;
    }

    bool parametro(qint64 leitura, const ValorParametro &p)
    {
        QSqlQuery &ins = prepara(m_insParametro,
                                 "INSERT OR REPLACE INTO parametro(leitura, indice, titulo, valor) VALUES (?, ?, ?, ?)");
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

    QSqlQuery &insereValores(int n)
    {
        std::optional<QSqlQuery> &q = n == kValoresPorInsert ? m_insValoresLote : m_insValores[n];
        if (!q) {
            QString sql = QStringLiteral("INSERT OR IGNORE INTO valor(item, leitura, bruto, texto, numero) VALUES ");
            for (int i = 0; i < n; ++i)
                sql += i ? QStringLiteral(",(?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?)");
            q.emplace(m_db);
            q->prepare(sql);
        }
        return *q;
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
    std::optional<QSqlQuery> m_selEstacao, m_insEstacao, m_selItem, m_insItem, m_insLeitura, m_insParametro,
        m_insTroca, m_insValoresLote;
    std::map<int, std::optional<QSqlQuery>> m_insValores; // by row count, below kValoresPorInsert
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
        Escrita e(d->db(), d->estacoes, d->itens);
        if (!e.inicia())
            return falhaEscrita(e.erro());
        QList<std::pair<qint64, const ValorItem *>> valores;
        for (const LeituraVariaveis &l : leituras) {
            const auto estacao = e.estacao(l.estacao);
            const auto id = estacao ? e.leitura(*estacao, l.instante, 0) : std::nullopt;
            if (!id) {
                e.desfaz();
                return falhaEscrita(e.erro());
            }
            valores.clear();
            for (const ValorItem &v : l.valores) {
                const auto item = e.item(*estacao, v);
                if (!item) {
                    e.desfaz();
                    return falhaEscrita(e.erro());
                }
                valores.append({*item, &v});
            }
            if (!e.valores(*id, valores)) {
                e.desfaz();
                return falhaEscrita(e.erro());
            }
            gravadas.append({*id, *estacao, l.instante});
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
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    // The readings of the items' stations in the range, by id: their times come from the
    // leitura index, and the values are then one key range per item.
    q.prepare(QStringLiteral("SELECT l.id, l.instante FROM leitura l WHERE l.tipo = 0 AND l.instante BETWEEN ? AND ? "
                             "AND l.estacao = (SELECT estacao FROM item WHERE id = ?) ORDER BY l.id"));
    struct Instante
    {
        qint64 id, instante;
    };
    QHash<qint64, std::vector<Instante>> porEstacao; // station -> its readings in the range
    QSqlQuery est(d->db());
    est.prepare(QStringLiteral("SELECT estacao FROM item WHERE id = ?"));
    QSqlQuery v(d->db());
    v.setForwardOnly(true);
    v.prepare(QStringLiteral("SELECT leitura, numero FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?"));
    for (qsizetype k = 0; k < itens.size(); ++k) {
        est.bindValue(0, itens[k]);
        if (!est.exec() || !est.next())
            continue;
        const qint64 estacao = est.value(0).toLongLong();
        est.finish();
        auto it = porEstacao.find(estacao);
        if (it == porEstacao.end()) {
            std::vector<Instante> lidos;
            q.bindValue(0, de);
            q.bindValue(1, ate);
            q.bindValue(2, itens[k]);
            if (q.exec()) {
                while (q.next())
                    lidos.push_back({q.value(0).toLongLong(), q.value(1).toLongLong()});
            }
            q.finish();
            it = porEstacao.insert(estacao, std::move(lidos));
        }
        const std::vector<Instante> &lidos = *it;
        if (lidos.empty())
            continue;
        v.bindValue(0, itens[k]);
        v.bindValue(1, lidos.front().id);
        v.bindValue(2, lidos.back().id);
        if (!v.exec())
            continue;
        QList<PontoSerie> &pontos = r[k];
        pontos.reserve(qsizetype(lidos.size()));
        auto pos = lidos.begin();
        while (v.next()) {
            const qint64 leitura = v.value(0).toLongLong();
            pos = std::lower_bound(pos, lidos.end(), leitura, [](const Instante &a, qint64 id) { return a.id < id; });
            if (pos == lidos.end())
                break;
            if (pos->id == leitura)
                pontos.append({pos->instante, numeroDe(v.value(1))});
        }
        v.finish();
        // A clock set back gives ids out of time order; the series goes by time.
        std::stable_sort(pontos.begin(), pontos.end(),
                         [](const PontoSerie &a, const PontoSerie &b) { return a.instante < b.instante; });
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
