#pragma once
// Where the trend window and the export read readings from: this computer's database or a
// readings server. One asynchronous face for both, so that a window neither knows which it reads
// nor waits on it: the work runs where the source's connection lives (for a server, a thread of
// its own) and the answer comes back on the window's thread. Core layer (QtCore + QtSql).

#include "leituras/exportacaocsv.h"
#include "leituras/registros.h"
#include "leituras/registrosalarme.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BancoLeituras;

// The queries of a source, blocking, on the thread the source runs them on. Items are named by
// the source's own ids.
class LeitorLeituras
{
public:
    virtual ~LeitorLeituras() = default;
    virtual QList<ChaveEstacao> estacoes() = 0;
    virtual QList<ItemRegistrado> itens(const ChaveEstacao &estacao) = 0;
    virtual std::optional<UltimaLeitura> ultimaLeitura(const ChaveEstacao &estacao) = 0;
    virtual QList<QList<PontoSerie>> series(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de,
                                            qint64 ate) = 0;
    // The station's alarms active at some moment of [de, ate]; none from a source that keeps none.
    virtual QList<AlarmeGravado> alarmes(const ChaveEstacao &, qint64, qint64) { return {}; }
    // What the trend draws over [de, ate] on a plot `pixels` wide: each item's values, or its
    // rollups where the range calls for them (passoTendencia, tendencia.h). Here, the values.
    virtual QList<SerieTendencia> tendencia(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de,
                                            qint64 ate, int pixels);
    // Why the answers so far may be short; empty when every query went well.
    virtual QString erro() const = 0;
};

class FonteLeituras : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Its answers take long enough for a window to say it is waiting.
    virtual bool remota() const = 0;
    // Runs trabalho with the source's reader, then depois on contexto's thread unless contexto
    // is gone by then. A local source does both before returning.
    virtual void executa(std::function<void(LeitorLeituras &)> trabalho, QObject *contexto,
                         std::function<void()> depois) = 0;
    // The export from this source, run on a thread of its own by ExportacaoCsv.
    virtual Exportador exportador() const = 0;

Q_SIGNALS:
    // A reading of the station, taken at instante (UTC ms), reached the source.
    void leituraNova(const ChaveEstacao &estacao, qint64 instante);
};

// This computer's database, read on the window's thread (its queries are quick); the export
// reads the same file on a connection of its own.
class FonteLocal : public FonteLeituras
{
    Q_OBJECT
public:
    explicit FonteLocal(BancoLeituras &banco, QObject *parent = nullptr);
    ~FonteLocal() override;

    bool remota() const override { return false; }
    void executa(std::function<void(LeitorLeituras &)> trabalho, QObject *contexto,
                 std::function<void()> depois) override;
    Exportador exportador() const override;

private:
    void leituraGravada(qint64 leitura, qint64 estacao, qint64 instante);

    BancoLeituras &m_banco;
    std::unique_ptr<LeitorLeituras> m_leitor;
};
