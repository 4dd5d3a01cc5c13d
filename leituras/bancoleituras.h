#pragma once
// The readings database: one SQLite file beside "QLM.INI" that keeps every variables and
// parameters reading and the journal of exchanges. It owns its connection (bound to the thread
// that opened it), creates or upgrades the schema (esquema.h), writes one transaction per
// reading, and answers the queries of the custom page, the trend window and the export.
// A file that cannot be opened or written is never deleted or rewritten: a damaged one is left
// as it is and a new file is opened beside it; when nothing can be opened, every write is a
// no-op and the program goes on. Core layer (QtCore + QtSql).

#include "leituras/registros.h"

#include <QObject>
#include <QSqlError>
#include <QSqlDatabase>
#include <QString>

#include <optional>

inline const QString kArquivoLeituras = QStringLiteral("QLM-leituras.db");

// What opening the database gave. The caller reports it once (textoAbertura) and goes on.
struct AberturaLeituras
{
    enum class Estado {
        Aberto,       // the file asked for, new or kept
        AbertoAoLado, // that file could not be used (damaged, newer schema): `caminho` is a new one beside it
        Falhou,       // nothing could be opened or created: readings are not kept this run
    };
    Estado estado = Estado::Falhou;
    QString caminho;  // the file in use (empty when Falhou)
    QString recusado; // the file that could not be used (AbertoAoLado, Falhou)
    QString detalhe;  // the engine's or the system's reason, for the message

    bool aberto() const { return estado != Estado::Falhou; }
};

// The Portuguese message for an opening that was not plain; empty for Aberto.
QString textoAbertura(const AberturaLeituras &abertura);

class BancoLeituras : public QObject
{
    Q_OBJECT
public:
    explicit BancoLeituras(QObject *parent = nullptr);
    ~BancoLeituras() override;

    // Opens (or creates) the database at caminho, usually <program folder>/kArquivoLeituras.
    AberturaLeituras abre(const QString &caminho);
    void fecha();
    bool aberto() const;
    QString caminho() const;
    // The connection, for models and queries of this thread (invalid when closed).
    QSqlDatabase conexao() const;

    // One transaction each. The id of the stored reading or exchange, or nothing when the
    // database is not open or the write failed (the first failure emits falhaGravacao once and
    // closes the database: the page and the line go on without it).
    std::optional<qint64> gravaLeitura(const LeituraVariaveis &leitura);
    std::optional<qint64> gravaParametros(const LeituraParametros &leitura);
    std::optional<qint64> gravaTroca(const RegistroTroca &troca);
    // Many variables readings in one transaction (readings gathered elsewhere, a bulk load):
    // all or none. The id of the last one.
    std::optional<qint64> gravaLeituras(const QList<LeituraVariaveis> &leituras);

    // The stations known, in the order of their ids.
    QList<ChaveEstacao> estacoes() const;
    // The station's id, or nothing when it has no rows yet.
    std::optional<qint64> idEstacao(const ChaveEstacao &estacao) const;

    std::optional<UltimaLeitura> ultimaLeitura(const ChaveEstacao &estacao) const;
    // Every item the station ever had, by position then id, with the first and last time seen.
    QList<ItemRegistrado> itens(const ChaveEstacao &estacao) const;
    // The item's values over [de, ate] (UTC ms, both ends included), oldest first.
    QList<PontoSerie> serie(qint64 item, qint64 de, qint64 ate) const;
    // Several items at once, each list in the order of `itens`.
    QList<QList<PontoSerie>> series(const QList<qint64> &itens, qint64 de, qint64 ate) const;

    // The journal's rows with id > depois, up to `limite`, oldest first.
    QList<TrocaGravada> trocas(qint64 depois, int limite) const;

    // Checkpoints the WAL into the file (the size then counts every row).
    void consolida();

Q_SIGNALS:
    void leituraGravada(qint64 leitura, qint64 estacao, qint64 instante);
    void parametrosGravados(qint64 leitura, qint64 estacao, qint64 instante);
    void trocaGravada(qint64 troca);
    // The first write that failed; the database is closed after it.
    void falhaGravacao(const QString &detalhe);

private:
    std::nullopt_t falhaEscrita(const QSqlError &erro);

    struct Privado;
    Privado *d;
};

// The numeric value kept for a field: the field read as a number ("." the decimal point, blanks
// ignored), nothing when any part of it is no number or the item showed "Sem Registro".
std::optional<double> numeroCampo(const QString &bruto, const QString &texto);
