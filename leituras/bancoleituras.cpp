// The readings database: opening, checking and recovering the file, and the connection's life.
#include "leituras/bancoleituras.h"

#include "leituras/bancoleituras_p.h"
#include "leituras/esquema.h"
#include "leituras/provaleituras.h"
#include "serial/clock.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <charconv>
#include <cmath>

namespace {
// SQLite's primary result codes, as the driver reports them in nativeErrorCode.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

constexpr int kTamanhoPagina = 16384;

int codigoNativo(const QSqlError &e)
{
    return e.nativeErrorCode().toInt();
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

QString bancoleituras::chave(const ChaveEstacao &e)
{
    return e.arquivo + QChar(0) + e.letra + QChar(0) + e.ident;
}

QString bancoleituras::descreve(const QSqlError &e)
{
    const QString texto = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return texto.trimmed();
}

QByteArray bancoleituras::sqlInsereValores(int linhas)
{
    QByteArray sql = "INSERT OR IGNORE INTO valor(item, leitura, bruto, texto, numero) VALUES (?, ?, ?, ?, ?)";
    for (int i = 1; i < linhas; ++i)
        sql += ", (?, ?, ?, ?, ?)";
    return sql;
}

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
        if (a.motivo == AberturaLeituras::Motivo::Danificado) {
            return QStringLiteral("O arquivo de leituras \"%1\" está danificado (%2). Ele foi mantido como está, sem "
                                  "nenhuma gravação, e as leituras serão gravadas em \"%3\".")
                .arg(QDir::toNativeSeparators(a.recusado), a.detalhe, QDir::toNativeSeparators(a.caminho));
        }
        return QStringLiteral("O arquivo de leituras \"%1\" não pôde ser usado (%2). Ele foi mantido como está, "
                              "e as leituras serão gravadas em \"%3\".")
            .arg(QDir::toNativeSeparators(a.recusado), a.detalhe, QDir::toNativeSeparators(a.caminho));
    case AberturaLeituras::Estado::Falhou:
        if (a.motivo == AberturaLeituras::Motivo::SomenteLeitura) {
            const bool auxiliar =
                a.recusado.endsWith(QLatin1String("-wal")) || a.recusado.endsWith(QLatin1String("-shm"));
            return (auxiliar
                        ? QStringLiteral("O arquivo \"%1\", do SQLite, ao lado do arquivo de leituras, não aceita "
                                         "gravação (%2). Com o programa fechado, dê ao seu usuário permissão de "
                                         "escrita nele (ou ao dono dele) e abra o programa de novo. As leituras não "
                                         "serão guardadas nesta sessão.")
                        : QStringLiteral("O arquivo de leituras \"%1\" não aceita gravação (%2). Dê ao seu usuário "
                                         "permissão de escrita nele e abra o programa de novo. As leituras não "
                                         "serão guardadas nesta sessão."))
                .arg(QDir::toNativeSeparators(a.recusado), a.detalhe);
        }
        if (a.motivo == AberturaLeituras::Motivo::Danificado) {
            return QStringLiteral("O arquivo de leituras \"%1\" está danificado (%2). Ele foi mantido como está, e "
                                  "nenhum arquivo novo pôde ser criado ao lado dele. As leituras não serão guardadas "
                                  "nesta sessão.")
                .arg(QDir::toNativeSeparators(a.recusado), a.detalhe);
        }
        return QStringLiteral("O arquivo de leituras \"%1\" não pôde ser aberto (%2). As leituras não serão "
                              "guardadas nesta sessão.")
            .arg(QDir::toNativeSeparators(a.recusado), a.detalhe);
    }
    return {};
}

BancoLeituras::BancoLeituras(QObject *parent) : QObject(parent), d(new Privado)
{
    d->nome = QStringLiteral("leituras-%1").arg(g_conexoes.fetchAndAddRelaxed(1));
}

BancoLeituras::~BancoLeituras()
{
    // A last try for what waits in memory, so that a close after the disk came back loses nothing.
    if (d->retencao.ativa && !d->retencao.registros.empty())
        tentaDeNovo();
    delete d->tentativa; // before the clock it came from
    d->tentativa = nullptr;
    fecha();
    delete d;
}

namespace {
enum class Tentativa { Ok, Inutilizavel, SemAcesso };

struct ResultadoTentativa
{
    ResultadoTentativa() = default;
    ResultadoTentativa(Tentativa t, const QString &d, AberturaLeituras::Motivo m = AberturaLeituras::Motivo::Outro,
                       const QString &a = {})
        : tentativa(t), detalhe(d), motivo(m), arquivo(a)
    {
    }

    Tentativa tentativa = Tentativa::SemAcesso;
    QString detalhe;
    AberturaLeituras::Motivo motivo = AberturaLeituras::Motivo::Outro;
    QString arquivo; // the file refused, when it is not the database itself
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(bancoleituras::kEsperaOcupadoMs));
    if (!db.open()) {
        const QString detalhe = bancoleituras::descreve(db.lastError());
        return {existia ? Tentativa::Inutilizavel : Tentativa::SemAcesso, detalhe};
    }
    auto falhou = [&](const QSqlError &e) {
        const int codigo = codigoNativo(e) & 0xFF;
        db.close();
        const bool danificado = codigo == kSqliteNotADb || codigo == kSqliteCorrupt;
        return ResultadoTentativa{existia && danificado ? Tentativa::Inutilizavel : Tentativa::SemAcesso,
                                  bancoleituras::descreve(e)};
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
        for (int v = versao; v < kVersaoEsquema; ++v) {
            for (const char *sql : kPassosEsquema[std::size_t(v)]) {
                if (!executa(db, QString::fromLatin1(sql), erro)) {
                    db.rollback();
                    return falhou(erro);
                }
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

// The proof first (nothing written), then the connection that writes.
ResultadoTentativa tenta(QSqlDatabase &db, const QString &caminho, const QString &nomeProva)
{
    const ProvaLeituras p = provaLeituras(caminho, nomeProva);
    switch (p.estado) {
    case ProvaLeituras::Estado::Ok:
        return tentaAbrir(db, caminho);
    case ProvaLeituras::Estado::Danificado:
        return {Tentativa::Inutilizavel, p.detalhe, AberturaLeituras::Motivo::Danificado, p.arquivo};
    case ProvaLeituras::Estado::Inutilizavel:
        return {Tentativa::Inutilizavel, p.detalhe, AberturaLeituras::Motivo::Outro, p.arquivo};
    case ProvaLeituras::Estado::SomenteLeitura:
        return {Tentativa::SemAcesso, p.detalhe, AberturaLeituras::Motivo::SomenteLeitura, p.arquivo};
    case ProvaLeituras::Estado::Ilegivel:
        return {Tentativa::SemAcesso, p.detalhe, AberturaLeituras::Motivo::Outro, p.arquivo};
    }
    return {};
}
} // namespace

AberturaLeituras BancoLeituras::abre(const QString &caminho)
{
    fecha();
    d->falhaAvisada = false;
    d->danificado.clear();
    AberturaLeituras r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->nome);
        if (!db.isValid()) {
            r.estado = AberturaLeituras::Estado::Falhou;
            r.recusado = caminho;
            r.detalhe = QStringLiteral("o driver SQLite do Qt não está instalado");
        } else {
            const QString nomeProva = d->nome + QStringLiteral("-prova");
            ResultadoTentativa t = tenta(db, caminho, nomeProva);
            if (t.tentativa == Tentativa::Ok) {
                r.estado = AberturaLeituras::Estado::Aberto;
                r.caminho = caminho;
            } else {
                r.estado = AberturaLeituras::Estado::Falhou;
                r.motivo = t.motivo;
                r.recusado = t.arquivo.isEmpty() ? caminho : t.arquivo;
                r.detalhe = t.detalhe;
                if (t.motivo == AberturaLeituras::Motivo::Danificado)
                    d->danificado = caminho;
                // A file that is there but not usable stays as it is; a new one beside it (or an
                // earlier one beside it that is still good) takes the readings.
                for (int n = 2; t.tentativa == Tentativa::Inutilizavel && n < 100; ++n) {
                    const QString aoLado = caminhoAoLado(caminho, n);
                    t = tenta(db, aoLado, nomeProva);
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
    else
        iniciaAgregacao();
    // A retry after a failed write that fails again has nothing new to say.
    const bool repetida = d->retencao.ativa && r.estado == AberturaLeituras::Estado::Falhou;
    if (const QString texto = textoAbertura(r); !texto.isEmpty() && !repetida)
        Q_EMIT avisoAbertura(texto);
    return r;
}

void BancoLeituras::fecha()
{
    paraAgregacao();
    d->agregados.reset();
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
