#pragma once
// Where the readings go besides the local database: nowhere (the default) or a PostgreSQL server.
// Kept in the program's preferences file, group "BancoLeituras"; never a password (libpq's
// ~/.pgpass or a service name supplies it). Core layer (QtCore + QtSql).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct ConfigServidor
{
    bool ativo = false; // false: readings kept only in this computer
    QString host;       // name, address or a Unix socket folder; empty: libpq's default
    int porta = 5432;
    QString banco;
    QString usuario;
    QString ssl = QStringLiteral("prefer"); // libpq's sslmode
    QString servico;                        // libpq's service name (pg_service.conf); empty: none

    bool operator==(const ConfigServidor &) const = default;
};

// libpq's SSL modes, in the order the dialog lists them.
QStringList modosSsl();
// A libpq sslmode as the dialog names it, in Portuguese (the preferences keep libpq's value).
QString nomeModoSsl(const QString &modo);

ConfigServidor leConfigServidor(const QString &arquivoPreferencias);
void gravaConfigServidor(const QString &arquivoPreferencias, const ConfigServidor &config);

// A Qt SQL connection (QPSQL) named nome in the calling thread, set up but not opened. Waits for
// a dead host are bounded (connect_timeout, TCP keepalives and tcp_user_timeout).
QSqlDatabase preparaConexao(const ConfigServidor &config, const QString &nome);
