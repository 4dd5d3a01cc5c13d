/*
 * Checks a server configuration on a throwaway connection and sums up the outcome in one message.
 * TesteConexao runs that check on a QThread it owns and re-emits the result on its own thread once
 * that thread finishes. One object runs at most one check at a time.
 */
#include "servidor/conexaoservidor.h"

#include "servidor/esquemaservidor.h"

#include <QAtomicInteger>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

QString motivoErro(const QSqlError &erro)
{
    QString texto = erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
    return texto.simplified();
}

ResultadoTeste testaConexao(const ConfigServidor &config)
{
    static QAtomicInteger<quint64> contador;
    // Each call registers its own connection name, so checks on several threads never share a Qt
    // connection.
    const QString nome = QStringLiteral("qlm-teste-%1").arg(contador.fetchAndAddRelaxed(1));
    ResultadoTeste r;
    {
        QSqlDatabase db = preparaConexao(config, nome);
        // Our sentence first, libpq's or the server's own words after it as the detail.
        if (!db.open()) {
            r.texto = QStringLiteral("Não foi possível conectar ao servidor de leituras.\nDetalhe: %1")
                          .arg(motivoErro(db.lastError()));
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SHOW server_version")) || !q.next()) {
                r.texto = QStringLiteral("O servidor de leituras aceitou a conexão, mas não respondeu à consulta.\n"
                                         "Detalhe: %1")
                              .arg(motivoErro(q.lastError()));
            } else {
                const QString versao = q.value(0).toString();
                QString erro;
                const int esquema = versaoEsquemaServidor(db, &erro);
                // A missing schema (0) still counts as success; only a negative answer fails the
                // check.
                r.ok = esquema >= 0;
                if (!r.ok)
                    r.texto = QStringLiteral("O esquema qlm do servidor não pôde ser lido.\nDetalhe: %1").arg(erro);
                else if (esquema == 0)
                    r.texto = QStringLiteral("Conectado ao PostgreSQL %1. O esquema qlm será criado no primeiro envio.")
                                  .arg(versao);
                else
                    r.texto =
                        QStringLiteral("Conectado ao PostgreSQL %1, esquema qlm versão %2.").arg(versao).arg(esquema);
            }
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}

TesteConexao::TesteConexao(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ResultadoTeste>();
}

TesteConexao::~TesteConexao()
{
    // A check waiting on a dead host ends by connect_timeout; the window has gone by then, so the
    // thread is left to finish and delete itself.
    if (m_linha) {
        // Cuts the link to concluido, so a thread that finishes later never reaches this deleted
        // object.
        m_linha->disconnect(this);
        if (!m_linha->isFinished())
            QObject::connect(m_linha, &QThread::finished, m_linha, &QObject::deleteLater);
        else
            delete m_linha;
    }
}

bool TesteConexao::emAndamento() const
{
    return m_linha && !m_linha->isFinished();
}

bool TesteConexao::inicia(const ConfigServidor &config)
{
    if (emAndamento())
        return false;
    // Any previous thread has finished by this point, so deleting it is allowed; it is nullptr on
    // the first call.
    delete m_linha;
    // Both lambdas share it: the thread writes it before finished is emitted, and the slot reads
    // it after.
    auto resultado = std::make_shared<ResultadoTeste>();
    m_linha = QThread::create([config, resultado] { *resultado = testaConexao(config); });
    // finished is emitted from the new thread, and this lives on the creating thread, so the
    // lambda runs there through a queued call.
    connect(m_linha, &QThread::finished, this, [this, resultado] { Q_EMIT concluido(*resultado); });
    m_linha->start();
    return true;
}
