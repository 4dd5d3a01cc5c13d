#pragma once
// The local readings database as the server forwarder reads it: a connection of its own (bound
// to the thread that opened it, the forwarder's), rows after a given local id, in batches. It
// only reads; the schema stays known to leituras/ alone. Core layer (QtCore + QtSql).

#include "leituras/registros.h"

#include <QByteArray>
#include <QList>
#include <QSqlError>
#include <QString>

#include <functional>
#include <optional>

struct EstacaoLocal
{
    qint64 id = 0;
    ChaveEstacao chave;
};

struct ItemLocal
{
    qint64 id = 0;
    qint64 estacao = 0;
    QString titulo, unidade, linha;
    int posicao = 0, forma = 0;
};

struct LeituraLocal
{
    qint64 id = 0, estacao = 0, instante = 0;
    int tipo = 0; // 0 variables, 1 parameters
};

// NULLs stay apart from empty texts: the server keeps them as they are here.
struct ValorLocal
{
    qint64 leitura = 0;
    std::optional<QString> bruto, texto;
    std::optional<double> numero;
};

struct ParametroLocal
{
    qint64 leitura = 0;
    qint64 indice = 0;
    std::optional<QString> titulo, valor;
};

struct TrocaLocal
{
    qint64 id = 0;
    std::optional<qint64> estacao; // none for a modem command
    qint64 instante = 0, duracao = 0, tipo = 0, resultado = 0;
    std::optional<QString> comando, codigo;
    QByteArray enviado, recebido;
};

// An alarm's row as it stands now (alarmesbanco.h); mudanca: its place in the order of changes.
struct AlarmeLocal
{
    qint64 id = 0, estacao = 0, mudanca = 0, inicio = 0;
    int tipo = 0;
    std::optional<qint64> fim, reconhecido, leituraInicio, leituraFim;
    std::optional<QString> titulo, reconhecidoPor;
    QString linha, texto;
};

class LotesEncaminhamento
{
public:
    explicit LotesEncaminhamento(const QString &caminho);
    ~LotesEncaminhamento();
    LotesEncaminhamento(const LotesEncaminhamento &) = delete;
    LotesEncaminhamento &operator=(const LotesEncaminhamento &) = delete;

    // Whether there is anything to read: the file exists or is already open.
    bool existe() const;
    // Opens the connection when it is not open; false (erro says why) when the file cannot be
    // read or was written by a newer program.
    bool abre(QString *erro);
    bool aberto() const;
    void fecha();

    // Every station, in no particular order.
    bool estacoes(QList<EstacaoLocal> *r, QSqlError *erro);
    // Items are only ever added: those with id > depois, by id.
    bool itens(qint64 depois, QList<ItemLocal> *r, QSqlError *erro);
    // Readings with id > depois, up to limite, by id.
    bool leituras(qint64 depois, int limite, QList<LeituraLocal> *r, QSqlError *erro);
    // The item's values of the readings numbered [primeira, ultima], each given to `cada`.
    bool valores(qint64 item, qint64 primeira, qint64 ultima, const std::function<void(const ValorLocal &)> &cada,
                 QSqlError *erro);
    bool parametros(qint64 primeira, qint64 ultima, QList<ParametroLocal> *r, QSqlError *erro);
    // Exchanges with id > depois, up to limite, by id.
    bool trocas(qint64 depois, int limite, QList<TrocaLocal> *r, QSqlError *erro);
    // Alarms changed (begun, ended, acknowledged) after the change numbered depois, up to
    // limite, in the order of their changes; each row once, as it stands now.
    bool alarmes(qint64 depois, int limite, QList<AlarmeLocal> *r, QSqlError *erro);
    // How many readings have id > depois.
    bool contaLeituras(qint64 depois, qint64 *n, QSqlError *erro);

private:
    QString m_caminho, m_nome;
    int m_versao = 0; // the file's schema version, read when it opens
};
