/*
 * Serves readings from this computer's database through the source interface. LeitorLocal forwards
 * each query to BancoLeituras. FonteLocal runs each job on it at once, in the caller's thread, and
 * builds an exporter bound to the database's path. It also turns the database's leituraGravada
 * notices into leituraNova signals keyed by station.
 */
#include "leituras/fonteleituras.h"

#include "leituras/alarmesbanco.h"
#include "leituras/bancoleituras.h"

QList<SerieTendencia> LeitorLeituras::tendencia(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de,
                                                qint64 ate, int)
{
    // The default ignores pixels and returns each item's raw values, each series paired with 0 in
    // its second field.
    QList<SerieTendencia> r;
    for (QList<PontoSerie> &pontos : series(estacao, itens, de, ate))
        r.append({std::move(pontos), 0});
    return r;
}

namespace {
class LeitorLocal : public LeitorLeituras
{
public:
    // Holds a reference, so banco must outlive this reader.
    explicit LeitorLocal(BancoLeituras &banco) : m_banco(banco) {}
    QList<ChaveEstacao> estacoes() override { return m_banco.estacoes(); }
    QList<ItemRegistrado> itens(const ChaveEstacao &estacao) override { return m_banco.itens(estacao); }
    std::optional<UltimaLeitura> ultimaLeitura(const ChaveEstacao &estacao) override
    {
        return m_banco.ultimaLeitura(estacao);
    }
    // Local item ids already name the station.
    QList<QList<PontoSerie>> series(const ChaveEstacao &, const QList<qint64> &itens, qint64 de, qint64 ate) override
    {
        // The station argument is not used.
        return m_banco.series(itens, de, ate);
    }
    QList<AlarmeGravado> alarmes(const ChaveEstacao &estacao, qint64 de, qint64 ate) override
    {
        return alarmesEntre(m_banco.conexao(), estacao, de, ate);
    }
    QList<SerieTendencia> tendencia(const ChaveEstacao &, const QList<qint64> &itens, qint64 de, qint64 ate,
                                    int pixels) override
    {
        return m_banco.tendencia(itens, de, ate, pixels);
    }
    // Always empty: this reader reports no failures of its own.
    QString erro() const override { return {}; }

private:
    BancoLeituras &m_banco;
};
} // namespace

FonteLocal::FonteLocal(BancoLeituras &banco, QObject *parent)
    : FonteLeituras(parent), m_banco(banco), m_leitor(std::make_unique<LeitorLocal>(banco))
{
    // Every reading the database records is relayed through leituraGravada below.
    connect(&m_banco, &BancoLeituras::leituraGravada, this, &FonteLocal::leituraGravada);
}

FonteLocal::~FonteLocal() = default;

void FonteLocal::executa(std::function<void(LeitorLeituras &)> trabalho, QObject *, std::function<void()> depois)
{
    // Runs synchronously on the calling thread. contexto is never consulted, and depois runs only
    // when it is set.
    trabalho(*m_leitor);
    if (depois)
        depois();
}

Exportador FonteLocal::exportador() const
{
    // The database path is captured when exportador() is called, and it replaces pedido.banco on
    // every run.
    return [arquivo = m_banco.caminho()](const PedidoExportacao &pedido, const std::function<void(int)> &progresso,
                                         const std::atomic_bool *cancelar) {
        PedidoExportacao p = pedido;
        p.banco = arquivo;
        return exportaCsv(p, progresso, cancelar);
    };
}

void FonteLocal::leituraGravada(qint64, qint64 estacao, qint64 instante)
{
    // A handful of stations: looked up when a reading arrives rather than cached and kept true.
    for (const ChaveEstacao &e : m_banco.estacoes()) {
        // Finds the station key whose database id matches. If none matches, no signal is emitted.
        if (m_banco.idEstacao(e) == estacao) {
            Q_EMIT leituraNova(e, instante);
            return;
        }
    }
}
