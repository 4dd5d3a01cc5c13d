/*
 * Serves the trend window's and the export's reads from the server on a thread of their own.
 * executa files the caller's context and callback under a rising request number and queues the job
 * to Obreiro. Obreiro runs the job against a LeitorServidor and emits concluido, and back on the
 * source's thread the callback runs only if the context still exists. The reader is made on first
 * use and dropped after any error, so the next job opens a fresh connection. One worker on one
 * thread runs the jobs one after the other, in the order they were queued.
 */
#include "servidor/fonteservidor.h"

#include "servidor/consultaservidor.h"
#include "servidor/exportacaoservidor.h"

#include <QThread>

#include <memory>

namespace {
// ConsultaServidor as a reader: a connection that failed to open answers nothing and says why.
class LeitorServidor : public LeitorLeituras
{
public:
    // The open happens in the constructor, and Obreiro builds the reader inside roda, so the
    // connection is made on the worker's thread.
    explicit LeitorServidor(const ConfigServidor &config) : m_consulta(config) { m_aberta = m_consulta.abre(); }
    bool aberta() const { return m_aberta; }
    // A reader whose open failed answers every query with nothing, and erro() says why.
    QList<ChaveEstacao> estacoes() override { return m_aberta ? m_consulta.estacoes() : QList<ChaveEstacao>{}; }
    QList<ItemRegistrado> itens(const ChaveEstacao &estacao) override
    {
        return m_aberta ? m_consulta.itens(estacao) : QList<ItemRegistrado>{};
    }
    std::optional<UltimaLeitura> ultimaLeitura(const ChaveEstacao &estacao) override
    {
        return m_aberta ? m_consulta.ultimaLeitura(estacao) : std::nullopt;
    }
    QList<QList<PontoSerie>> series(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de,
                                    qint64 ate) override
    {
        return m_aberta ? m_consulta.series(estacao, itens, de, ate) : QList<QList<PontoSerie>>{};
    }
    QList<AlarmeGravado> alarmes(const ChaveEstacao &estacao, qint64 de, qint64 ate) override
    {
        return m_aberta ? m_consulta.alarmes(estacao, de, ate) : QList<AlarmeGravado>{};
    }
    QList<SerieTendencia> tendencia(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de, qint64 ate,
                                    int pixels) override
    {
        return m_aberta ? m_consulta.tendencia(estacao, itens, de, ate, pixels) : QList<SerieTendencia>{};
    }
    QString erro() const override { return m_consulta.erro(); }

private:
    ConsultaServidor m_consulta;
    bool m_aberta = false;
};
} // namespace

// Lives on the source's thread and holds the connection there.
class Obreiro : public QObject
{
    Q_OBJECT
public:
    explicit Obreiro(const ConfigServidor &config) : m_config(config) {}

    void roda(quint64 pedido, const std::function<void(LeitorLeituras &)> &trabalho)
    {
        // Being created here, the connection belongs to the worker's thread, where Qt SQL requires
        // it to be used.
        if (!m_leitor)
            m_leitor = std::make_unique<LeitorServidor>(m_config);
        trabalho(*m_leitor);
        // A failed query may have left the connection dead: the next one opens a new one.
        if (!m_leitor->erro().isEmpty())
            m_leitor.reset();
        // The receiver lives on another thread, so FonteServidor::concluido runs queued on the
        // source's thread.
        Q_EMIT concluido(pedido);
    }

Q_SIGNALS:
    void concluido(quint64 pedido);

private:
    ConfigServidor m_config;
    std::unique_ptr<LeitorServidor> m_leitor;
};

FonteServidor::FonteServidor(const ConfigServidor &config, QObject *parent)
    : FonteLeituras(parent), m_config(config), m_linha(new QThread), m_obreiro(new Obreiro(config))
{
    m_linha->setObjectName(QStringLiteral("qlm-fonte-servidor"));
    // The worker moves before the thread starts, so roda runs there. finished deletes both the
    // worker and the thread, and the destructor deletes neither.
    m_obreiro->moveToThread(m_linha);
    connect(m_linha, &QThread::finished, m_obreiro, &QObject::deleteLater);
    connect(m_linha, &QThread::finished, m_linha, &QObject::deleteLater);
    connect(m_obreiro, &Obreiro::concluido, this, &FonteServidor::concluido);
    m_linha->start();
}

FonteServidor::~FonteServidor()
{
    // The pending queries run to their end (each bounded by the connection's timeouts) and are
    // dropped; the thread and its connection go when the last one ends.
    disconnect(m_obreiro, nullptr, this, nullptr);
    // Signals from the worker were disconnected just above, so no late concluido reaches this
    // destroyed object.
    m_linha->quit();
}

void FonteServidor::executa(std::function<void(LeitorLeituras &)> trabalho, QObject *contexto,
                            std::function<void()> depois)
{
    // Request numbers only grow, so each pending answer has its own key.
    const quint64 pedido = ++m_ultimoPedido;
    m_respostas.insert(pedido, {contexto, std::move(depois)});
    // The lambda captures the worker pointer, the number and the job, and runs on the worker's
    // thread.
    QMetaObject::invokeMethod(
        m_obreiro, [obreiro = m_obreiro, pedido, trabalho = std::move(trabalho)] { obreiro->roda(pedido, trabalho); },
        Qt::QueuedConnection);
}

void FonteServidor::concluido(quint64 pedido)
{
    // take() removes the entry. contexto is a QPointer, so a context deleted meanwhile reads null
    // and depois is skipped.
    const Resposta resposta = m_respostas.take(pedido);
    if (resposta.contexto && resposta.depois)
        resposta.depois();
}

Exportador FonteServidor::exportador() const
{
    // The configuration is copied into the exporter, so it does not depend on this source's
    // lifetime; each call opens its own connection on the calling thread.
    return [config = m_config](const PedidoExportacao &pedido, const std::function<void(int)> &progresso,
                               const std::atomic_bool *cancelar) {
        return exportaCsvServidor(config, pedido, progresso, cancelar);
    };
}

#include "fonteservidor.moc"
