/*
 * Builds the alarms window over a ModeloAlarmes on the AlarmesBanco: a row-selecting, read-only
 * table painted by DelegadoSituacao, and a footer with the unacknowledged count and the
 * "Reconhecer" button. Clicking the button passes the selected rows' ids to the database with the
 * injected clock's time. Each selection change and each model reset call atualizaBotao, which
 * re-reads the count and enables or disables the button. Around a reset the selection is saved as
 * alarm ids first and restored by id afterwards, because row numbers can shift.
 */
#include "alarmes/ui/frmalarmes.h"

#include "alarmes/modelosalarmes.h"
#include "alarmes/ui/delegadosituacao.h"
#include "leituras/alarmesbanco.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// An empty agora falls back to the system clock in UTC milliseconds, so m_agora can always be
// called when reconhece runs.
FrmAlarmes::FrmAlarmes(AlarmesBanco &banco, std::function<qint64()> agora, QWidget *parent)
    : QWidget(parent), m_banco(banco),
      m_agora(agora ? std::move(agora) : [] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_modelo(new ModeloAlarmes(banco, this)), m_tabela(new QTableView(this)),
      m_reconhecer(new QPushButton(QStringLiteral("Reconhecer"), this)), m_contagem(new QLabel(this))
{
    setObjectName(QStringLiteral("FrmAlarmes"));
    setWindowTitle(QStringLiteral("Alarmes"));
    m_tabela->setObjectName(QStringLiteral("TabAlarmes"));
    m_reconhecer->setObjectName(QStringLiteral("CmdReconhecer"));
    m_contagem->setObjectName(QStringLiteral("LblAtivos"));
    m_tabela->setModel(m_modelo);
    m_tabela->setItemDelegate(new DelegadoSituacao(m_tabela));
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    m_tabela->setAccessibleName(QStringLiteral("Alarmes"));

    auto *rodape = new QHBoxLayout;
    rodape->addWidget(m_contagem, 1);
    rodape->addWidget(m_reconhecer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabela);
    layout->addLayout(rodape);

    connect(m_reconhecer, &QPushButton::clicked, this, &FrmAlarmes::reconhece);
    // setModel above gives the view a new selection model, so this connection has to come after it
    // to follow the live one.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FrmAlarmes::atualizaBotao);
    // A new alarm reloads the list: the rows selected stay selected.
    connect(m_modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Ids are kept instead of rows: after the reload the same alarm can sit lower, for example
        // row 0 moving to row 1 when a newer active alarm is listed first.
        m_selecionados.clear();
        for (const QModelIndex &i : m_tabela->selectionModel()->selectedRows())
            m_selecionados << i.data(PapelId).toLongLong();
    });
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this] {
        QItemSelection s;
        // Each row whose alarm id was saved is selected across all NumColunas columns. A saved id
        // that is no longer listed is dropped, and ClearAndSelect replaces whatever selection the
        // reset left behind.
        for (int r = 0; r < m_modelo->rowCount(); ++r) {
            if (m_selecionados.contains(m_modelo->alarme(r).id))
                s.select(m_modelo->index(r, 0), m_modelo->index(r, ModeloAlarmes::NumColunas - 1));
        }
        m_tabela->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
        m_tabela->resizeColumnsToContents();
        // Called directly because the count can change on a reset even when the restored selection
        // does not.
        atualizaBotao();
    });
    m_tabela->resizeColumnsToContents();
    // Sets the button and the count once, before any selection or reset has happened.
    atualizaBotao();
    resize(900, 360);
}

void FrmAlarmes::reconhece()
{
    // Every selected row is sent, including rows already acknowledged. The window does not edit
    // the model itself.
    QList<qint64> ids;
    for (const QModelIndex &i : m_tabela->selectionModel()->selectedRows())
        ids << i.data(PapelId).toLongLong();
    m_banco.reconhece(ids, usuarioSistema(), m_agora());
}

void FrmAlarmes::atualizaBotao()
{
    // The button is enabled while at least one selected row is still unacknowledged, and stays off
    // with no selection. The count comes from the database, whatever is selected: 0 gives the
    // plain text, 1 the singular, 3 gives "⚠ 3 alarmes ativos sem reconhecimento".
    bool pendente = false;
    for (const QModelIndex &i : m_tabela->selectionModel()->selectedRows())
        pendente = pendente || !m_modelo->alarme(i.row()).reconhecido;
    m_reconhecer->setEnabled(pendente);
    const int n = m_banco.ativosNaoReconhecidos();
    m_contagem->setText(n == 0   ? QStringLiteral("Nenhum alarme ativo sem reconhecimento")
                        : n == 1 ? QStringLiteral("⚠ 1 alarme ativo sem reconhecimento")
                                 : QStringLiteral("⚠ %1 alarmes ativos sem reconhecimento").arg(n));
}
