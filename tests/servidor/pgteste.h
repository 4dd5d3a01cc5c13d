/*
 * Shared pieces for the server tests. BancoPgTeste creates a uniquely named PostgreSQL database
 * through an admin connection on the cluster's socket folder, hands out its own connections that
 * reopen after servidorPg has stopped and restarted the cluster, and drops the database when
 * destroyed. linhasInacessivel and configDaLinha give data-driven tests configurations that cannot
 * log in. encaminha writes the preferences, runs the forwarder and waits for its up-to-date
 * status. BancoLocalTeste builds a SQLite readings database from the shared schema steps and
 * writes readings, parameters and exchanges into it; leituraDe makes readings with predictable
 * values.
 */
#pragma once
// The server tests' pieces: a database of their own in the throwaway cluster that tools/pgtemp.sh
// starts (QLM_PG_SOCKET), stopping and starting that cluster, and a local readings database
// written with the local schema.

#include "leituras/esquema.h"
#include "leituras/registros.h"
#include "servidor/configservidor.h"
#include "servidor/encaminhador.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVariant>

#include <unistd.h>

// The cluster's socket folder, or empty (the test then skips with the reason).
inline QString socketPg()
{
    // qgetenv gives an empty array when the variable is unset, and QLM_EXIGE_SERVIDOR turns that
    // into a skip.
    return QString::fromLocal8Bit(qgetenv("QLM_PG_SOCKET"));
}

// The do/while(false) makes the macro a single statement, even after an if. QSKIP returns from the
// calling test function.
#define QLM_EXIGE_SERVIDOR()                                                                                           \
    do {                                                                                                               \
        if (socketPg().isEmpty())                                                                                      \
            QSKIP("PostgreSQL não disponível: rode com tools/pgtemp.sh (QLM_PG_SOCKET não definido)");                 \
    } while (false)

// A database created for one test and dropped after it.
class BancoPgTeste
{
public:
    // The name is "t_" plus the first 16 of Id128's 32 lowercase hex digits, an identifier usable
    // unquoted in CREATE and DROP. The admin connection's name includes it, so concurrent
    // instances never share a connection name.
    BancoPgTeste()
        : m_nome(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16)),
          m_admin(QStringLiteral("admin-") + m_nome)
    {
        QSqlDatabase db = conexao(m_admin, QStringLiteral("postgres"));
        QSqlQuery q(db);
        // Failure is recorded, not thrown. Callers check ok() and can report erro().
        m_ok = q.exec(QStringLiteral("CREATE DATABASE ") + m_nome);
        if (!m_ok)
            m_erro = q.lastError().text();
    }
    ~BancoPgTeste()
    {
        // Every connection handed out by db() is closed and unregistered before the drop.
        for (const QString &c : std::as_const(m_conexoes)) {
            QSqlDatabase::database(c, false).close();
            QSqlDatabase::removeDatabase(c);
        }
        {
            // Opened again: the cluster may have been restarted since.
            QSqlDatabase db = QSqlDatabase::database(m_admin, false);
            db.close();
            // If the cluster is down, open fails and the drop is skipped without a message.
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_nome));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_admin);
    }
    bool ok() const { return m_ok; }
    QString erro() const { return m_erro; }
    QString nome() const { return m_nome; }

    ConfigServidor config() const
    {
        ConfigServidor c;
        c.ativo = true;
        // The socket folder is given as the host; user postgres, and no password field is set.
        c.host = socketPg();
        c.banco = m_nome;
        c.usuario = QStringLiteral("postgres");
        return c;
    }
    // A connection of the test's own to its database (opened again after a restart).
    QSqlDatabase db()
    {
        // One connection name per database. It is recorded once for the destructor, and reused
        // rather than added again on later calls.
        const QString nome = QStringLiteral("teste-") + m_nome;
        if (!m_conexoes.contains(nome))
            m_conexoes << nome;
        QSqlDatabase d = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false) : conexao(nome, m_nome);
        // A SELECT 1 probe catches a connection that looks open but was cut by a cluster restart.
        // That connection is closed and reopened.
        if (!d.isOpen() || !QSqlQuery(d).exec(QStringLiteral("SELECT 1"))) {
            d.close();
            d.open();
        }
        return d;
    }
    // The first column of the first row of sql.
    QVariant valor(const QString &sql)
    {
        QSqlQuery q(db());
        // On a failed query or an empty result, this logs and returns an invalid QVariant, which
        // conta turns into 0.
        if (!q.exec(sql) || !q.next()) {
            qWarning() << sql << q.lastError().text();
            return {};
        }
        return q.value(0);
    }
    qint64 conta(const QString &sql) { return valor(sql).toLongLong(); }

private:
    static QSqlDatabase conexao(const QString &nome, const QString &banco)
    {
        // With QPSQL, a host name that is a folder makes libpq connect through the socket there.
        // The open result is not checked here; a failure shows on the first query.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setHostName(socketPg());
        db.setDatabaseName(banco);
        db.setUserName(QStringLiteral("postgres"));
        db.open();
        return db;
    }

    QString m_nome, m_admin, m_erro;
    QStringList m_conexoes;
    // False until CREATE DATABASE succeeds.
    bool m_ok = false;
};

// The rows of a _data table for a server that refuses the login and one that is not there:
// columns usuario (QString), semServidor (bool), motivo (QString, libpq's words).
inline void linhasInacessivel()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("semServidor");
    QTest::addColumn<QString>("motivo");
    // motivo is the text libpq reports for each case: an unknown role, or a socket folder with no
    // server behind it.
    QTest::newRow("usuário recusado") << "ninguem" << false << "role \"ninguem\" does not exist";
    QTest::newRow("nenhum servidor") << "postgres" << true << "No such file or directory";
}

// The configuration of the current row of linhasInacessivel: pg's with the row's user, or a folder
// where no server listens.
inline ConfigServidor configDaLinha(const BancoPgTeste &pg, const QString &pastaVazia)
{
    // QFETCH works only inside a test function whose _data used linhasInacessivel's columns.
    QFETCH(QString, usuario);
    QFETCH(bool, semServidor);
    ConfigServidor c = pg.config();
    c.usuario = usuario;
    if (semServidor)
        c.host = pastaVazia;
    return c;
}

// Stops or starts the throwaway cluster (as its owner when the tests run as root).
inline bool servidorPg(const char *acao)
{
    const QString bin = QString::fromLocal8Bit(qgetenv("QLM_PG_BIN"));
    const QString dados = QString::fromLocal8Bit(qgetenv("QLM_PG_DATA"));
    // Without QLM_PG_BIN or QLM_PG_DATA there is no cluster to control, and the result is false.
    if (bin.isEmpty() || dados.isEmpty())
        return false;
    // -w makes pg_ctl wait until the action completes, and -l puts the server's log in the socket
    // folder. Stop also gets fast mode.
    QStringList args{QDir(bin).filePath(QStringLiteral("pg_ctl")),
                     QStringLiteral("-D"),
                     dados,
                     QStringLiteral("-w"),
                     QStringLiteral("-l"),
                     QDir(socketPg()).filePath(QStringLiteral("servidor.log"))};
    if (qstrcmp(acao, "stop") == 0)
        args << QStringLiteral("-m") << QStringLiteral("fast");
    args << QString::fromLatin1(acao);
    QProcess p;
    // PostgreSQL refuses to run as root, so under root pg_ctl runs through runuser as postgres.
    // Otherwise takeFirst pulls pg_ctl's path out of the list to be the program.
    if (geteuid() == 0)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + args);
    else
        p.start(args.takeFirst(), args);
    // Succeeds only on a normal exit with code 0 within 60 s.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Forwards what the folder's local database (banco, or the folder's usual one) holds until the
// server is up to date.
inline bool encaminha(const QString &pasta, const ConfigServidor &config, const QString &banco = {})
{
    // The preferences are written into the folder before the forwarder is built, because it is
    // constructed with that file's path.
    const QString preferencias = pasta + QStringLiteral("/QLM-preferencias.ini");
    gravaConfigServidor(preferencias, config);
    ServidorLeituras servidor(pasta, preferencias);
    if (!banco.isEmpty())
        servidor.setBancoLocal(banco);
    servidor.aplica();
    // "Servidor: em dia" is textoPendentes(0)'s text, shown once nothing remains to send. The
    // forwarder lives only during this call, up to 30 s.
    return QTest::qWaitFor([&] { return servidor.estadoAtual() == QStringLiteral("Servidor: em dia"); }, 30000);
}

// A local readings database in a temporary program folder, written the way the program's
// local database writes it: the same schema, one transaction per reading.
class BancoLocalTeste
{
public:
    // The file is fixed per folder, but each instance gets its own connection name from a fresh
    // UUID.
    explicit BancoLocalTeste(const QString &pasta)
        : m_caminho(QDir(pasta).filePath(QStringLiteral("QLM-leituras.db"))),
          m_nome(QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(m_caminho);
        db.open();
        QSqlQuery q(db);
        // WAL mode, then every statement of every schema step in order, then user_version set to
        // kVersaoEsquema. No statement's result is checked.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        for (const auto &passo : kPassosEsquema) {
            for (const char *sql : passo)
                q.exec(QString::fromLatin1(sql));
        }
        q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersaoEsquema));
    }
    ~BancoLocalTeste()
    {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
    QString caminho() const { return m_caminho; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

    // One transaction per reading. Items are found by (estacao, linha) and created on first sight;
    // an id of 0 means not found.
    qint64 gravaLeitura(const LeituraVariaveis &l)
    {
        QSqlDatabase d = db();
        d.transaction();
        const qint64 estacao = idEstacao(l.estacao);
        const qint64 id = insere(QStringLiteral("INSERT INTO leitura(estacao, instante, tipo) VALUES (?, ?, 0)"),
                                 {estacao, l.instante});
        for (const ValorItem &v : l.valores) {
            QSqlQuery q(d);
            q.prepare(QStringLiteral("SELECT id FROM item WHERE estacao = ? AND linha = ?"));
            q.addBindValue(estacao);
            q.addBindValue(v.linha);
            q.exec();
            qint64 item = q.next() ? q.value(0).toLongLong() : 0;
            if (item == 0)
                item = insere(QStringLiteral("INSERT INTO item(estacao, titulo, unidade, posicao, forma, linha) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"),
                              {estacao, v.titulo, v.unidade, v.posicao, v.forma, v.linha});
            bool ok = false;
            // numero is NULL when bruto does not parse or texto is "Sem Registro". For example, "
            // 12 " is trimmed and stored as 12.0, while "abc" is stored as NULL.
            const double n = v.bruto.trimmed().toDouble(&ok);
            insere(QStringLiteral("INSERT INTO valor(item, leitura, bruto, texto, numero) VALUES (?, ?, ?, ?, ?)"),
                   {item, id, v.bruto, v.texto,
                    ok && v.texto != QLatin1String("Sem Registro") ? QVariant(n)
                                                                   : QVariant(QMetaType(QMetaType::Double))});
        }
        d.commit();
        return id;
    }
    qint64 gravaParametros(const LeituraParametros &l)
    {
        QSqlDatabase d = db();
        d.transaction();
        // tipo 1 marks a parameters reading; gravaLeitura writes 0.
        const qint64 id = insere(QStringLiteral("INSERT INTO leitura(estacao, instante, tipo) VALUES (?, ?, 1)"),
                                 {idEstacao(l.estacao), l.instante});
        for (const ValorParametro &p : l.valores)
            insere(QStringLiteral("INSERT INTO parametro(leitura, indice, titulo, valor) VALUES (?, ?, ?, ?)"),
                   {id, p.indice, p.titulo, p.valor});
        d.commit();
        return id;
    }
    qint64 gravaTroca(const RegistroTroca &t)
    {
        // Written without a transaction. An empty station key becomes a NULL estacao, and empty
        // comando or codigo become NULL.
        return insere(QStringLiteral("INSERT INTO troca(estacao, instante, duracao, tipo, comando, enviado, recebido, "
                                     "resultado, codigo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {t.estacao.vazia() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(idEstacao(t.estacao)),
                       t.instante, t.duracao, int(t.tipo), t.comando.isEmpty() ? QVariant() : QVariant(t.comando),
                       t.enviado, t.recebido, int(t.resultado), t.codigo.isEmpty() ? QVariant() : QVariant(t.codigo)});
    }
    qint64 conta(const QString &tabela) const
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT count(*) FROM ") + tabela);
        // -1 when the count query fails.
        return q.next() ? q.value(0).toLongLong() : -1;
    }

private:
    // Get-or-insert by (arquivo, letra, ident), so repeated readings of one station share its row.
    qint64 idEstacao(const ChaveEstacao &e)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT id FROM estacao WHERE arquivo = ? AND letra = ? AND ident = ?"));
        q.addBindValue(e.arquivo);
        q.addBindValue(e.letra);
        q.addBindValue(e.ident);
        q.exec();
        if (q.next())
            return q.value(0).toLongLong();
        return insere(QStringLiteral("INSERT INTO estacao(arquivo, letra, ident) VALUES (?, ?, ?)"),
                      {e.arquivo, e.letra, e.ident});
    }
    qint64 insere(const QString &sql, const QVariantList &valores)
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (!q.exec())
            qWarning() << sql << q.lastError().text();
        // A failed insert is logged, and its invalid lastInsertId turns into 0.
        return q.lastInsertId().toLongLong();
    }

    QString m_caminho, m_nome;
};

// A variables reading of n items whose values follow from (leitura, item).
inline LeituraVariaveis leituraDe(const ChaveEstacao &estacao, qint64 instante, int itens, int semente)
{
    // Values follow from semente and the item index: with semente 3 and two items, bruto is "30"
    // and "31", and texto is "30,0" and "31,0". Item 2's linha is "\"Item 2\",\"m\", 2, 1".
    LeituraVariaveis l{estacao, instante, {}};
    for (int i = 0; i < itens; ++i) {
        ValorItem v;
        v.titulo = QStringLiteral("Item %1").arg(i + 1);
        v.unidade = QStringLiteral("m");
        v.posicao = i + 1;
        v.forma = 1;
        v.linha = QStringLiteral("\"Item %1\",\"m\", %2, 1").arg(i + 1).arg(i + 1);
        v.bruto = QString::number(semente * 10 + i);
        v.texto = v.bruto + QStringLiteral(",0");
        l.valores.append(v);
    }
    return l;
}
