#include "leituras/provaleituras.h"

#include "leituras/esquema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// SQLite's primary result codes, as the driver reports them in nativeErrorCode.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

QString descreve(const QSqlError &e)
{
    return (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
}

qint64 tamanho(const QString &caminho)
{
    const QFileInfo info(caminho);
    return info.exists() ? info.size() : 0;
}

// A leftover "-wal" or "-shm" that refuses writes while the database accepts them was left by a
// run with other rights (another user, a read-only file). One we own takes the database's
// permissions, so the next open can write it; otherwise it is named to the user.
bool ajustaAuxiliar(const QString &auxiliar, const QString &banco)
{
    if (!QFileInfo::exists(auxiliar) || aceitaGravacao(auxiliar))
        return true;
    return QFile::setPermissions(auxiliar, QFile::permissions(banco)) && aceitaGravacao(auxiliar);
}

ProvaLeituras verifica(QSqlDatabase &db, const QString &caminho)
{
    const auto erro = [&](const QSqlError &e) {
        const int codigo = e.nativeErrorCode().toInt() & 0xFF;
        const bool danificado = codigo == kSqliteCorrupt || codigo == kSqliteNotADb;
        return ProvaLeituras{danificado ? ProvaLeituras::Estado::Danificado : ProvaLeituras::Estado::Ilegivel, caminho,
                             descreve(e)};
    };
    // As before the proof: a file that is there and will not open is set aside.
    if (!db.open())
        return {ProvaLeituras::Estado::Inutilizavel, caminho, descreve(db.lastError())};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return erro(q.lastError());
    const int versao = q.value(0).toInt();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return erro(q.lastError());
    const int objetos = q.value(0).toInt();
    if (versao > kVersaoEsquema)
        return {ProvaLeituras::Estado::Inutilizavel, caminho,
                QStringLiteral("versão %1 do arquivo, mais nova que a do programa").arg(versao)};
    if (versao == 0 && objetos > 0)
        return {ProvaLeituras::Estado::Inutilizavel, caminho, QStringLiteral("o arquivo não é um arquivo de leituras")};
    const bool completa = tamanho(caminho) + tamanho(caminho + QStringLiteral("-wal")) <= kLimiteVerificacaoCompleta;
    if (!q.exec(completa ? QStringLiteral("PRAGMA integrity_check(1)") : QStringLiteral("PRAGMA quick_check(1)")))
        return erro(q.lastError());
    QString resposta = q.next() ? q.value(0).toString() : QString();
    if (resposta != QLatin1String("ok"))
        return {ProvaLeituras::Estado::Danificado, caminho,
                resposta.remove(QStringLiteral("*** in database main ***")).simplified()};
    return {ProvaLeituras::Estado::Ok, caminho, {}};
}
} // namespace

SemRastro::SemRastro(const QString &caminho)
    : m_caminho(caminho), m_tinhaWal(QFileInfo::exists(caminho + QStringLiteral("-wal"))),
      m_tinhaShm(QFileInfo::exists(caminho + QStringLiteral("-shm")))
{
}

SemRastro::~SemRastro()
{
    // A "-wal" with frames in it was written by a connection that could write: never ours.
    const QString wal = m_caminho + QStringLiteral("-wal");
    if (!m_tinhaWal && QFileInfo::exists(wal) && tamanho(wal) == 0)
        QFile::remove(wal);
    if (!m_tinhaShm)
        QFile::remove(m_caminho + QStringLiteral("-shm"));
}

bool aceitaGravacao(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

ProvaLeituras provaLeituras(const QString &caminho, const QString &nomeConexao)
{
    if (!QFileInfo::exists(caminho))
        return {ProvaLeituras::Estado::Ok, caminho, {}};
    // A read-only database is never opened: SQLite would make its "-wal" and "-shm" with the
    // database's own read-only mode, and they would refuse the next run after the file is fixed.
    if (!aceitaGravacao(caminho))
        return {ProvaLeituras::Estado::SomenteLeitura, caminho, QStringLiteral("sem permissão de escrita")};
    for (const char *sufixo : {"-wal", "-shm"}) {
        const QString auxiliar = caminho + QLatin1String(sufixo);
        if (!ajustaAuxiliar(auxiliar, caminho))
            return {ProvaLeituras::Estado::SomenteLeitura, auxiliar, QStringLiteral("sem permissão de escrita")};
    }
    ProvaLeituras r;
    const SemRastro semRastro(caminho);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        r = verifica(db, caminho);
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return r;
}
