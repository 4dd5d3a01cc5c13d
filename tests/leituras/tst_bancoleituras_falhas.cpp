// The readings database through the faults of a field laptop, on real SQLite files: a damaged
// file is never written and a new one takes the session; a full disk keeps the readings in
// memory and writes them in order once space comes back; a read-only file or a leftover
// "-shm" is named, and the next open after the fix writes.

#include "leituras/bancoleituras.h"
#include "tests/leituras/apoioleituras.h"
#include "virtualclock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/fsuid.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const ChaveEstacao kEstacao{QStringLiteral("/campo/POCO.DAT"), QStringLiteral("B"), QStringLiteral("0042")};
constexpr uid_t kNinguem = 65534; // a user without rights over root's files

enum class Falha {
    PaginaDeTabela,       // the journal's table page: the last reading can still be read
    PaginaDeLeituras,     // the readings' table page
    LeiturasConsolidado,  // the readings' table page of a file closed cleanly: no "-wal" beside it
    PaginaDeIndice,       // the readings' index page
    Cabecalho,            // the file's first 100 bytes
    DiscoCheioLimite,     // SQLITE_FULL from max_page_count: gone on the next connection
    DiscoCheioTmpfs,      // a small tmpfs filled up, then freed
    SomenteLeitura,       // the database at mode 444
    ShmAlheio,            // a "-shm" left read-only by another user
    ShmProprioSemEscrita, // a "-shm" of ours left at mode 444
};

// Enough text per item that a reading needs a page of its own.
LeituraVariaveis leitura(qint64 instante, int itens = 3, int tamanho = 4)
{
    LeituraVariaveis l{kEstacao, instante, {}};
    for (int i = 0; i < itens; ++i) {
        const QString v = QString::number(instante % 1000).leftJustified(tamanho, u'0');
        l.valores << valorItem(0, QStringLiteral("Item %1").arg(i), QStringLiteral("m"), i + 1, v, v);
    }
    return l;
}

QByteArray hash(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(ausente)");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

qint64 paginaRaiz(const QSqlDatabase &db, const QString &nome)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
    q.addBindValue(nome);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

QList<qint64> instantes(const QString &caminho)
{
    QList<qint64> r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("conferencia"));
        db.setDatabaseName(caminho);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT instante FROM leitura ORDER BY id"))) {
            while (q.next())
                r << q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conferencia"));
    return r;
}
} // namespace

Q_DECLARE_METATYPE(Falha)

class TstBancoLeiturasFalhas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void falhas_data();
    void falhas();

private:
    QString arquivo() const { return QDir(m_pasta).filePath(kArquivoLeituras); }
    // A file with readings 1000..5000 whose page `pagina` (or header) is overwritten, and a
    // "-wal" that a crash left beside it holding a later write elsewhere.
    void arquivoDanificado(Falha falha);
    void danificado(Falha falha, bool ultimaLegivel);
    void discoCheio(Falha falha);
    void recusado(Falha falha);

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_pasta;
    bool m_montado = false;
};

void TstBancoLeiturasFalhas::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_pasta = m_tmp->path();
}

void TstBancoLeiturasFalhas::cleanup()
{
    if (::geteuid() == 0)
        ::setfsuid(0);
    if (m_montado)
        ::umount(m_pasta.toLocal8Bit().constData());
    m_montado = false;
    m_tmp.reset();
}

void TstBancoLeiturasFalhas::falhas_data()
{
    QTest::addColumn<Falha>("falha");
    QTest::addColumn<bool>("ultimaLegivel"); // the damaged file still gives the last reading
    QTest::newRow("damaged in the journal's table page") << Falha::PaginaDeTabela << true;
    // The last reading comes through the index (its key holds the id), not the table page.
    QTest::newRow("damaged in the readings' table page") << Falha::PaginaDeLeituras << true;
    QTest::newRow("damaged in the readings' table page, no -wal") << Falha::LeiturasConsolidado << true;
    QTest::newRow("damaged in an index page") << Falha::PaginaDeIndice << false;
    QTest::newRow("damaged in its header") << Falha::Cabecalho << false;
    QTest::newRow("disk full by max_page_count, then freed") << Falha::DiscoCheioLimite << false;
    QTest::newRow("disk full on a small tmpfs, then freed") << Falha::DiscoCheioTmpfs << false;
    QTest::newRow("read-only file, then made writable") << Falha::SomenteLeitura << false;
    QTest::newRow("another user's read-only -shm, then fixed") << Falha::ShmAlheio << false;
    QTest::newRow("our own -shm left read-only") << Falha::ShmProprioSemEscrita << false;
}

void TstBancoLeiturasFalhas::falhas()
{
    QFETCH(Falha, falha);
    QFETCH(bool, ultimaLegivel);
    switch (falha) {
    case Falha::PaginaDeTabela:
    case Falha::PaginaDeLeituras:
    case Falha::LeiturasConsolidado:
    case Falha::PaginaDeIndice:
    case Falha::Cabecalho:
        danificado(falha, ultimaLegivel);
        break;
    case Falha::DiscoCheioLimite:
    case Falha::DiscoCheioTmpfs:
        discoCheio(falha);
        break;
    case Falha::SomenteLeitura:
    case Falha::ShmAlheio:
    case Falha::ShmProprioSemEscrita:
        recusado(falha);
        break;
    }
}

void TstBancoLeiturasFalhas::arquivoDanificado(Falha falha)
{
    const QString vivo = QDir(m_pasta).filePath(QStringLiteral("vivo.db"));
    BancoLeituras banco;
    QVERIFY(banco.abre(vivo).aberto());
    for (int i = 1; i <= 5; ++i)
        QVERIFY(banco.gravaLeitura(leitura(i * 1000)));
    QVERIFY(banco.gravaTroca(trocaVariaveis(kEstacao, 1, 250)));
    banco.consolida();
    const bool consolidado = falha == Falha::LeiturasConsolidado;
    const QString tabela = falha == Falha::PaginaDeTabela ? QStringLiteral("troca")
                           : falha == Falha::PaginaDeLeituras || consolidado
                               ? QStringLiteral("leitura")
                               : QStringLiteral("leitura_estacao_instante");
    const qint64 pagina = paginaRaiz(banco.conexao(), tabela);
    QVERIFY(pagina > 1);
    // A later write that only the "-wal" holds, on pages none of the cases damages.
    QVERIFY(banco.gravaLinhaRonda({1, 1, QStringLiteral("POCO.DAT"), {}, {}, 0, 0, 1, QStringLiteral("lida"), {}, {}}));
    // The files as a crash would leave them, or, checkpointed, as a clean close does.
    if (consolidado)
        banco.consolida();
    QVERIFY(QFile::copy(vivo, arquivo()));
    if (!consolidado)
        QVERIFY(QFile::copy(vivo + QStringLiteral("-wal"), arquivo() + QStringLiteral("-wal")));
    QFile f(arquivo());
    QVERIFY(f.open(QIODevice::ReadWrite));
    constexpr qint64 kPagina = 16384;
    const qint64 inicio = falha == Falha::Cabecalho ? 0 : (pagina - 1) * kPagina;
    const qint64 tamanho = falha == Falha::Cabecalho ? 100 : kPagina;
    QVERIFY(f.seek(inicio));
    QByteArray lixo(tamanho, '\0');
    for (qint64 i = 0; i < tamanho; ++i)
        lixo[i] = char((i * 7919 + 13) & 0xFF);
    QCOMPARE(f.write(lixo), tamanho);
}

void TstBancoLeiturasFalhas::danificado(Falha falha, bool ultimaLegivel)
{
    arquivoDanificado(falha);
    if (QTest::currentTestFailed())
        return;
    const QByteArray antes = hash(arquivo()), walAntes = hash(arquivo() + QStringLiteral("-wal"));
    const QByteArray shmAntes = hash(arquivo() + QStringLiteral("-shm"));
    const QString aoLado = QDir(m_pasta).filePath(QStringLiteral("QLM-leituras-2.db"));
    {
        BancoLeituras banco;
        QSignalSpy aviso(&banco, &BancoLeituras::avisoAbertura);
        const AberturaLeituras a = banco.abre(arquivo());
        QCOMPARE(a.estado, AberturaLeituras::Estado::AbertoAoLado);
        QCOMPARE(a.motivo, AberturaLeituras::Motivo::Danificado);
        QCOMPARE(a.recusado, arquivo());
        QCOMPARE(a.caminho, aoLado);
        QCOMPARE(aviso.count(), 1);
        const QString texto = aviso.first().first().toString();
        QVERIFY2(texto.contains(QDir::toNativeSeparators(arquivo())) && texto.contains(QStringLiteral("danificado")) &&
                     texto.contains(QDir::toNativeSeparators(aoLado)) && !texto.contains(QStringLiteral("***")),
                 qPrintable(texto));
        // The page still opens on the last reading the damaged file can give.
        const auto lembrada = banco.ultimaLeituraLembrada(kEstacao);
        QCOMPARE(lembrada.has_value(), ultimaLegivel);
        if (lembrada) {
            QCOMPARE(lembrada->instante, qint64(5000));
            QCOMPARE(lembrada->valores.size(), 3);
        }
        QVERIFY(banco.gravaLeitura(leitura(6000)));
        QVERIFY(banco.gravaTroca(trocaVariaveis(kEstacao, 6, 250)));
        QVERIFY(banco.gravaLeitura(leitura(7000)));
        QCOMPARE(banco.ultimaLeituraLembrada(kEstacao)->instante, qint64(7000));
    }
    QCOMPARE(hash(arquivo()), antes);
    QCOMPARE(hash(arquivo() + QStringLiteral("-wal")), walAntes);
    QCOMPARE(hash(arquivo() + QStringLiteral("-shm")), shmAntes);
    QCOMPARE(instantes(aoLado), (QList<qint64>{6000, 7000}));
}

void TstBancoLeiturasFalhas::discoCheio(Falha falha)
{
    QByteArray enchimento = QDir(m_pasta).filePath(QStringLiteral("enchimento")).toLocal8Bit();
    if (falha == Falha::DiscoCheioTmpfs) {
        if (::geteuid() != 0 || ::mount("qlm", m_pasta.toLocal8Bit().constData(), "tmpfs", 0, "size=4m") != 0)
            QSKIP("no tmpfs can be mounted here (needs root)");
        m_montado = true;
    }
    VirtualClock relogio;
    BancoLeituras banco;
    banco.setRelogio(&relogio);
    QSignalSpy falhaGravacao(&banco, &BancoLeituras::falhaGravacao);
    QSignalSpy estado(&banco, &BancoLeituras::estadoGravacaoMudou);
    QVERIFY(banco.abre(arquivo()).aberto());
    QVERIFY(banco.gravaLeitura(leitura(1000)));
    if (falha == Falha::DiscoCheioTmpfs) {
        // Everything left of the tmpfs goes to one file.
        QFile f(QString::fromLocal8Bit(enchimento));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray bloco(4096, 'x');
        while (f.write(bloco) == bloco.size() && f.flush()) {
        }
    } else {
        QSqlQuery q(banco.conexao());
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
        QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(q.value(0).toInt())));
    }
    // Readings big enough to need new pages, and an exchange among them: all fail, all wait.
    QList<qint64> esperados{1000};
    for (int i = 2; i <= 13; ++i) {
        QVERIFY(!banco.gravaLeitura(leitura(i * 1000, 40, 400)));
        esperados << i * 1000;
        if (i == 5)
            QVERIFY(!banco.gravaTroca(trocaVariaveis(kEstacao, 5, 250)));
    }
    QCOMPARE(falhaGravacao.count(), 1);
    QCOMPARE(banco.aguardandoGravacao(), 12);
    QCOMPARE(banco.estadoGravacao(), QStringLiteral("Leituras: 12 aguardando gravação"));
    if (falha == Falha::DiscoCheioTmpfs) {
        // Still full: the tries after 1 s and 2 s more keep everything, and say nothing more.
        relogio.advance(1000);
        relogio.advance(2000);
        QCOMPARE(banco.aguardandoGravacao(), 12);
        QCOMPARE(falhaGravacao.count(), 1);
        QVERIFY(QFile::remove(QString::fromLocal8Bit(enchimento)));
        relogio.advance(3999);
        QCOMPARE(banco.aguardandoGravacao(), 12); // the pause has grown to 4 s
        relogio.advance(1);
    } else {
        relogio.advance(1000);
    }
    QCOMPARE(banco.aguardandoGravacao(), 0);
    QCOMPARE(banco.estadoGravacao(), QStringLiteral("Leituras gravadas"));
    QCOMPARE(estado.last().first().toString(), QStringLiteral("Leituras gravadas"));
    QVERIFY(banco.aberto());
    // Storing goes on as before.
    QVERIFY(banco.gravaLeitura(leitura(14000)));
    esperados << 14000;
    QCOMPARE(instantes(arquivo()), esperados);
    QCOMPARE(banco.trocas(0, 10).size(), 1);
}

void TstBancoLeiturasFalhas::recusado(Falha falha)
{
    const bool root = ::geteuid() == 0;
    if (falha == Falha::ShmAlheio && !root)
        QSKIP("a file of another user needs root to make");
    if (root) {
        // Root passes every permission: the file system's checks run as nobody instead.
        QVERIFY(::chown(m_pasta.toLocal8Bit().constData(), kNinguem, kNinguem) == 0);
        ::setfsuid(kNinguem);
        QCOMPARE(::setfsuid(uid_t(-1)), int(kNinguem));
    }
    {
        BancoLeituras banco;
        QVERIFY(banco.abre(arquivo()).aberto());
        QVERIFY(banco.gravaLeitura(leitura(1000)));
    }
    const QString shm = arquivo() + QStringLiteral("-shm");
    QString refugo = arquivo();
    const QFileDevice::Permissions leitura444 =
        QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (falha == Falha::SomenteLeitura) {
        QVERIFY(QFile::setPermissions(arquivo(), leitura444));
    } else {
        refugo = shm;
        if (falha == Falha::ShmAlheio)
            ::setfsuid(0); // made by root
        QFile f(shm);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::setPermissions(shm, leitura444));
        if (falha == Falha::ShmAlheio)
            ::setfsuid(kNinguem);
    }
    const QByteArray antes = hash(arquivo());
    {
        BancoLeituras banco;
        QSignalSpy aviso(&banco, &BancoLeituras::avisoAbertura);
        const AberturaLeituras a = banco.abre(arquivo());
        if (falha == Falha::ShmProprioSemEscrita) {
            // Ours: it takes the database's mode and the program goes on.
            QCOMPARE(a.estado, AberturaLeituras::Estado::Aberto);
            QCOMPARE(aviso.count(), 0);
            QVERIFY(banco.gravaLeitura(leitura(2000)));
            return;
        }
        QCOMPARE(a.estado, AberturaLeituras::Estado::Falhou);
        QCOMPARE(a.motivo, AberturaLeituras::Motivo::SomenteLeitura);
        QCOMPARE(a.recusado, refugo);
        QCOMPARE(aviso.count(), 1);
        const QString texto = aviso.first().first().toString();
        QVERIFY2(texto.contains(QDir::toNativeSeparators(refugo)) && texto.contains(QStringLiteral("permissão")),
                 qPrintable(texto));
    }
    // Nothing made beside it with a mode the next run could not open.
    QCOMPARE(hash(arquivo()), antes);
    if (falha == Falha::SomenteLeitura) {
        QVERIFY(!QFile::exists(shm));
        QVERIFY(!QFile::exists(arquivo() + QStringLiteral("-wal")));
    }
    // The user's fix, then the next start writes.
    if (falha == Falha::ShmAlheio) {
        ::setfsuid(0);
        QVERIFY(QFile::remove(shm));
        ::setfsuid(kNinguem);
    } else {
        QVERIFY(QFile::setPermissions(arquivo(), leitura444 | QFileDevice::WriteOwner | QFileDevice::WriteUser));
    }
    BancoLeituras banco;
    QCOMPARE(banco.abre(arquivo()).estado, AberturaLeituras::Estado::Aberto);
    QVERIFY(banco.gravaLeitura(leitura(2000)));
    QCOMPARE(banco.ultimaLeitura(kEstacao)->instante, qint64(2000));
}

QTEST_GUILESS_MAIN(TstBancoLeiturasFalhas)
#include "tst_bancoleituras_falhas.moc"
