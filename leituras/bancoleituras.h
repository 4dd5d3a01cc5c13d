#pragma once
// The readings database: one SQLite file beside "QLM.INI" that keeps every variables and
// parameters reading and the journal of exchanges. It owns its connection (bound to the thread
// that opened it), creates or upgrades the schema (esquema.h), writes one transaction per
// reading, and answers the queries of the custom page, the trend window and the export.
// A file that cannot be opened or written is never deleted or rewritten: a damaged one is left
// as it is and a new file is opened beside it; when nothing can be opened, every write is a
// no-op and the program goes on. Core layer (QtCore + QtSql).

#include "leituras/agregados.h"
#include "leituras/registros.h"

class Clock;

#include <QObject>
#include <QSqlError>
#include <QSqlDatabase>
#include <QString>

#include <functional>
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
    enum class Motivo {
        Outro,
        Danificado,     // SQLite found damage in `recusado`; it was not written at all
        SomenteLeitura, // `recusado` (the database, its "-wal" or its "-shm") refuses writes
    };
    Estado estado = Estado::Falhou;
    Motivo motivo = Motivo::Outro;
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

    // Opens (or creates) the database at caminho, usually <program folder>/kArquivoLeituras. An
    // existing file is proved first (provaleituras.h) through a connection that cannot write.
    // An opening that was not plain also emits avisoAbertura(textoAbertura(...)).
    AberturaLeituras abre(const QString &caminho);
    void fecha();
    bool aberto() const;
    QString caminho() const;
    // The connection, for models and queries of this thread (invalid when closed).
    QSqlDatabase conexao() const;

    // One transaction each. The id of the stored reading or exchange, or nothing when the
    // database is not open or the write failed (the first failure emits falhaGravacao once, until
    // what it kept is written, and closes the database: the page and the line go on without it).
    // After a failed write, what could not be written and what comes next is kept in memory (at
    // most kMaxRetidos records, readings and exchanges together; past it the oldest is dropped
    // and counted) and the file is opened again after a pause that grows from 1 s to 1 min; once
    // it opens, the kept records are written in their order. estadoGravacao tells how it stands.
    // junto: rows that belong with the reading or exchange (the alarms it began or ended),
    // written in its transaction with its id before the commit; when it fails (erro says why)
    // nothing of the transaction is kept, as with any failed write. Not called while the
    // database is closed or the record waits in memory.
    using EscritaJunta = std::function<bool(qint64 id, QSqlError *erro)>;
    std::optional<qint64> gravaLeitura(const LeituraVariaveis &leitura, const EscritaJunta &junto = {})
    {
        return gravaLeituras({leitura}, junto);
    }
    std::optional<qint64> gravaParametros(const LeituraParametros &leitura);
    std::optional<qint64> gravaTroca(const RegistroTroca &troca, const EscritaJunta &junto = {});
    // Many variables readings in one transaction (readings gathered elsewhere, a bulk load):
    // all or none. The id of the last one (junto's too).
    std::optional<qint64> gravaLeituras(const QList<LeituraVariaveis> &leituras, const EscritaJunta &junto = {});

    static constexpr int kMaxRetidos = 10000;
    // The clock of the retries (the system's when none is set); it must outlive this object.
    void setRelogio(Clock *relogio);
    // Readings (variables and parameters) kept in memory, waiting to be written.
    int aguardandoGravacao() const;
    // Records dropped from memory since the first failed write, past kMaxRetidos.
    int descartadas() const;
    // "Leituras: 12 aguardando gravação" while readings wait, "Leituras gravadas" once they are
    // all written; empty while no write ever failed.
    QString estadoGravacao() const;

    // A collection round's report row (bancoleituras_ronda.cpp); the rows of the round that
    // started at `ronda` (UTC ms), in their order.
    std::optional<qint64> gravaLinhaRonda(const LinhaRonda &linha);
    QList<LinhaRonda> linhasRonda(qint64 ronda) const;
    // The start of the latest round kept, 0 when none.
    qint64 ultimaRonda() const;

    // What another process stored in the file since the last look (the collector, while this
    // program watches its folder): leituraGravada, parametrosGravados and trocaGravada for each
    // new row, then outraGravacao when anything at all changed (alarms, a round's report). A look
    // when nothing changed is one PRAGMA; the first look after opening only takes the bearings.
    void acompanha();

    // The stations known, in the order of their ids.
    QList<ChaveEstacao> estacoes() const;
    // The station's id, or nothing when it has no rows yet.
    std::optional<qint64> idEstacao(const ChaveEstacao &estacao) const;

    std::optional<UltimaLeitura> ultimaLeitura(const ChaveEstacao &estacao) const;
    // For the page's "last reading": ultimaLeitura, or, when the file in use has none for the
    // station, the last one that can still be read from a damaged file set aside by abre()
    // (read through a connection that cannot write; nothing when it cannot be read either).
    std::optional<UltimaLeitura> ultimaLeituraLembrada(const ChaveEstacao &estacao) const;
    // Every item the station ever had, by position then id, with the first and last time seen.
    QList<ItemRegistrado> itens(const ChaveEstacao &estacao) const;
    // The item's values over [de, ate] (UTC ms, both ends included), oldest first.
    QList<PontoSerie> serie(qint64 item, qint64 de, qint64 ate) const;
    // Several items at once, each list in the order of `itens`.
    QList<QList<PontoSerie>> series(const QList<qint64> &itens, qint64 de, qint64 ate) const;

    // What the trend draws over [de, ate] on a plot `pixels` wide, each item's from the source its
    // range calls for (passoTendencia, tendencia.h): its values, or its rollups' buckets as points.
    // The values alone while an upgraded file is still being rolled up.
    QList<SerieTendencia> tendencia(const QList<qint64> &itens, qint64 de, qint64 ate, int pixels) const;
    // The item's buckets of `passo` ms reaching into [de, ate], in time order.
    QList<Agregado> agregados(qint64 item, qint64 passo, qint64 de, qint64 ate) const;
    // A file written before rollups were kept has its readings rolled up once, in the background,
    // from its opening on (its own thread and connection; readings go on being stored meanwhile).
    bool agregando() const;
    int progressoAgregacao() const; // 0 to 100

    // The journal's rows with id > depois, up to `limite`, oldest first.
    QList<TrocaGravada> trocas(qint64 depois, int limite) const;

    // Checkpoints the WAL into the file (the size then counts every row).
    void consolida();

Q_SIGNALS:
    // An opening that was not plain, once, in words for the user (the window shows it).
    void avisoAbertura(const QString &texto);
    void leituraGravada(qint64 leitura, qint64 estacao, qint64 instante);
    void parametrosGravados(qint64 leitura, qint64 estacao, qint64 instante);
    void trocaGravada(qint64 troca);
    // Another connection changed the file (acompanha()).
    void outraGravacao();
    // The first write that failed; the database is closed after it.
    void falhaGravacao(const QString &detalhe);
    // estadoGravacao(), when it changes: for a status bar panel of its own.
    void estadoGravacaoMudou(const QString &texto);
    void agregacaoProgrediu(int porcento);
    // The background rolling up ended: every reading rolled up, or it failed (and is taken up
    // again at the next opening).
    void agregacaoConcluida(bool ok);

private:
    void iniciaAgregacao();
    void paraAgregacao();
    std::nullopt_t falhaEscrita(const QSqlError &erro);
    std::optional<qint64> gravaLeiturasAgora(const QList<LeituraVariaveis> &leituras, const EscritaJunta &junto = {});
    std::optional<qint64> gravaParametrosAgora(const LeituraParametros &leitura);
    std::optional<qint64> gravaTrocaAgora(const RegistroTroca &troca, const EscritaJunta &junto = {});
    // bancoleituras_retencao.cpp. Whether records now go to memory (a write failed, and this
    // is not the writing of the kept ones).
    bool retendo() const;
    void guarda(const QList<LeituraVariaveis> &leituras);
    void guarda(const LeituraParametros &leitura);
    void guarda(const RegistroTroca &troca);
    void tentaDeNovo();
    void agendaTentativa();
    void publicaRetencao();

    struct Privado;
    Privado *d;
};

// The numeric value kept for a field: the field read as a number ("." the decimal point, blanks
// ignored), nothing when any part of it is no number or the item showed "Sem Registro".
std::optional<double> numeroCampo(const QString &bruto, const QString &texto);
