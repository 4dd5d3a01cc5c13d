#pragma once
// Opening a connection to the readings server and the "Testar" key's check, both blocking: they
// run in a thread of their own (TesteConexao, the forwarder), never on the window's. Core layer
// (QtCore + QtSql).

#include "servidor/configservidor.h"

#include <QObject>
#include <QSqlError>
#include <QString>

// libpq's own words for a failure, on one line ("connection to server ... failed: FATAL: ...").
QString motivoErro(const QSqlError &erro);

struct ResultadoTeste
{
    bool ok = false;
    QString texto; // the server's version and its schema, or the reason it failed
};

// Connects with config, reads the server's version and the schema's, and disconnects.
ResultadoTeste testaConexao(const ConfigServidor &config);

// The "Testar" key's check in a thread of its own; concluido arrives on the creating thread.
class TesteConexao : public QObject
{
    Q_OBJECT
public:
    explicit TesteConexao(QObject *parent = nullptr);
    ~TesteConexao() override;

    // Starts a check; false while one is still running.
    bool inicia(const ConfigServidor &config);
    bool emAndamento() const;

Q_SIGNALS:
    void concluido(const ResultadoTeste &resultado);

private:
    class QThread *m_linha = nullptr;
};
