/*
 * Reads and writes the server settings in an INI preferences file and turns them into a QPSQL
 * connection that is configured but not opened. The connection options bound every wait on an
 * unreachable host.
 */
#include "servidor/configservidor.h"

#include <QHash>
#include <QSettings>

namespace {
constexpr auto kGrupo = "BancoLeituras";
// Seconds, the unit libpq's connect_timeout takes.
constexpr int kEsperaConexaoS = 10;
// Milliseconds for tcp_user_timeout: data left unacknowledged for this long drops the connection.
constexpr int kSemRespostaTcpMs = 30000;
} // namespace

QStringList modosSsl()
{
    return {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
            QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
}

QString nomeModoSsl(const QString &modo)
{
    static const QHash<QString, QString> nomes{
        {QStringLiteral("disable"), QStringLiteral("Sem criptografia")},
        {QStringLiteral("allow"), QStringLiteral("Criptografia se o servidor exigir")},
        {QStringLiteral("prefer"), QStringLiteral("Criptografia se o servidor oferecer")},
        {QStringLiteral("require"), QStringLiteral("Criptografia sempre, sem verificar o certificado")},
        {QStringLiteral("verify-ca"), QStringLiteral("Criptografia sempre, certificado verificado")},
        {QStringLiteral("verify-full"), QStringLiteral("Criptografia sempre, certificado e nome verificados")},
    };
    // An unknown mode is shown as its raw value.
    return nomes.value(modo, modo);
}

ConfigServidor leConfigServidor(const QString &arquivoPreferencias)
{
    QSettings s(arquivoPreferencias, QSettings::IniFormat);
    s.beginGroup(QLatin1String(kGrupo));
    ConfigServidor c;
    // A missing file or key leaves each field at the same default the struct itself gives.
    c.ativo = s.value(QStringLiteral("enviar"), false).toBool();
    c.host = s.value(QStringLiteral("servidor")).toString();
    c.porta = s.value(QStringLiteral("porta"), 5432).toInt();
    c.banco = s.value(QStringLiteral("banco")).toString();
    c.usuario = s.value(QStringLiteral("usuario")).toString();
    c.ssl = s.value(QStringLiteral("ssl"), QStringLiteral("prefer")).toString();
    // Any value outside modosSsl falls back to prefer, so the stored mode is always one the dialog
    // lists.
    if (!modosSsl().contains(c.ssl))
        c.ssl = QStringLiteral("prefer");
    c.servico = s.value(QStringLiteral("servico")).toString();
    return c;
}

void gravaConfigServidor(const QString &arquivoPreferencias, const ConfigServidor &config)
{
    // Every key is written on each call, and QSettings saves them when s goes out of scope.
    QSettings s(arquivoPreferencias, QSettings::IniFormat);
    s.beginGroup(QLatin1String(kGrupo));
    s.setValue(QStringLiteral("enviar"), config.ativo);
    s.setValue(QStringLiteral("servidor"), config.host);
    s.setValue(QStringLiteral("porta"), config.porta);
    s.setValue(QStringLiteral("banco"), config.banco);
    s.setValue(QStringLiteral("usuario"), config.usuario);
    s.setValue(QStringLiteral("ssl"), config.ssl);
    s.setValue(QStringLiteral("servico"), config.servico);
}

namespace {
// A value for a libpq connection string: quoted, with ' and \ escaped.
QString valorConexao(QString v)
{
    // Backslashes are doubled first, so the ones added before quotes are not doubled again: a'b\c
    // becomes 'a\'b\\c'.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
} // namespace

QSqlDatabase preparaConexao(const ConfigServidor &config, const QString &nome)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
    // Qt's driver quotes host, database and user itself; the options go through as given, with
    // ';' between them.
    db.setHostName(config.host);
    // A port of 5432, zero or a negative number is never passed to the driver, which leaves it to
    // libpq's own default.
    if (config.porta > 0 && config.porta != 5432)
        db.setPort(config.porta);
    db.setDatabaseName(config.banco);
    db.setUserName(config.usuario);
    // With these keepalives, a connection whose host has vanished is given up after about 10 + 3 ×
    // 5 = 25 seconds of silence.
    QStringList opcoes{QStringLiteral("sslmode=") + config.ssl,
                       QStringLiteral("connect_timeout=%1").arg(kEsperaConexaoS),
                       QStringLiteral("application_name=QLM"),
                       QStringLiteral("keepalives_idle=10"),
                       QStringLiteral("keepalives_interval=5"),
                       QStringLiteral("keepalives_count=3"),
                       QStringLiteral("tcp_user_timeout=%1").arg(kSemRespostaTcpMs)};
    // The service name is free text, so it is quoted; an empty name adds no option at all.
    if (!config.servico.isEmpty())
        opcoes << QStringLiteral("service=") + valorConexao(config.servico);
    db.setConnectOptions(opcoes.join(QLatin1Char(';')));
    return db;
}
