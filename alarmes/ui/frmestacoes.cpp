/*
 * Builds the stations window: a single-row, read-only table over ModeloEstacoes, painted by
 * DelegadoSituacao. The model reloads when the readings database stores a reading or parameters,
 * and every 30 s from a timer so that the ages in minutes move on. Each model reset resizes the
 * columns. A double click emits abreEstacao with that row's station file.
 */
#include "alarmes/ui/frmestacoes.h"

#include "alarmes/modelosalarmes.h"
#include "alarmes/ui/delegadosituacao.h"
#include "leituras/bancoleituras.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The ages are in minutes: a refresh twice a minute keeps them true.
constexpr int kRefrescoMs = 30000;
} // namespace

// An empty agora is replaced here by the system clock in UTC ms, so the model always receives a
// clock it can call.
FrmEstacoes::FrmEstacoes(AlarmesBanco &banco, BancoLeituras *leituras, std::function<qint64()> agora, QWidget *parent)
    : QWidget(parent), m_modelo(new ModeloEstacoes(
                           banco, agora ? std::move(agora) : [] { return QDateTime::currentMSecsSinceEpoch(); }, this)),
      m_tabela(new QTableView(this))
{
    setObjectName(QStringLiteral("FrmEstacoes"));
    setWindowTitle(QStringLiteral("Estações"));
    m_tabela->setObjectName(QStringLiteral("TabEstacoes"));
    m_tabela->setModel(m_modelo);
    m_tabela->setItemDelegate(new DelegadoSituacao(m_tabela));
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    m_tabela->setAccessibleName(QStringLiteral("Estações"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabela);

    // With no readings database, only the timer refreshes the list.
    if (leituras) {
        connect(leituras, &BancoLeituras::leituraGravada, m_modelo, &ModeloEstacoes::atualiza);
        connect(leituras, &BancoLeituras::parametrosGravados, m_modelo, &ModeloEstacoes::atualiza);
    }
    connect(m_modelo, &QAbstractItemModel::modelReset, m_tabela, &QTableView::resizeColumnsToContents);
    // The timer is a child of the window, so it stops when the window is destroyed.
    auto *refresco = new QTimer(this);
    refresco->start(kRefrescoMs);
    connect(refresco, &QTimer::timeout, m_modelo, &ModeloEstacoes::atualiza);
    // An invalid index, such as a double click below the last row, opens nothing.
    connect(m_tabela, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            Q_EMIT abreEstacao(m_modelo->situacao(i.row()).estacao.arquivo);
    });
    m_tabela->resizeColumnsToContents();
    resize(820, 300);
}
