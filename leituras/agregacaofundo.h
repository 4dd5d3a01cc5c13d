#pragma once
// The rolling up, once, of the readings a file had before it kept rollups (bancoleituras_agregados.cpp),
// on a thread and a connection of its own. Not for use outside leituras/.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

struct sqlite3;

// Owes the rollups of the reading ids (feito_ate, pendente_ate] of table `agregacao`; one
// transaction per step merges a step's buckets and moves feito_ate past it, so a step is counted
// once whether the program stops before, during or after it.
class AgregacaoFundo
{
public:
    using Progresso = std::function<void(int porcento)>;
    using Fim = std::function<void(bool ok)>;

    // Starts at once; progresso and fim are called on the rolling up's own thread.
    AgregacaoFundo(const QString &caminho, Progresso progresso, Fim fim);
    // Stops after the step under way and waits for it.
    ~AgregacaoFundo();

private:
    bool roda();
    bool etapa(sqlite3 *db, qint64 feito, qint64 ate);
    const std::vector<qint64> &itensDe(sqlite3 *db, qint64 estacao);

    QByteArray m_caminho;
    Progresso m_progresso;
    Fim m_fim;
    std::atomic_bool m_parar{false};
    QHash<qint64, std::vector<qint64>> m_itens; // by station
    std::thread m_linha;
};
