/*
 * Builds the dialog that sets an export's range: two date-time boxes seeded with the trend's
 * range, and a checkbox that greys out "Até" while it is checked. The accessors read the boxes
 * back as UTC ms cut to whole seconds. ate() is stretched to the last millisecond of its second,
 * so the caller gets a range closed at both ends.
 */
#include "leituras/ui/dlgexportacao.h"

#include "leituras/ui/campodata.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DlgExportacao::DlgExportacao(const QString &estacao, qint64 de, qint64 ate, bool ateAgora, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgExportacao"));
    setWindowTitle(QStringLiteral("Exportar Leituras"));
    m_de = new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(de));
    m_de->setObjectName(QStringLiteral("TxtExportarDe"));
    m_ate = new QDateTimeEdit(QDateTime::fromMSecsSinceEpoch(ate));
    m_ate->setObjectName(QStringLiteral("TxtExportarAte"));
    for (QDateTimeEdit *edit : {m_de, m_ate})
        preparaCampoData(edit, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    m_agora = new QCheckBox(QStringLiteral("Até agora (inclui a leitura mais recente)"));
    m_agora->setObjectName(QStringLiteral("ChkAteAgora"));
    m_agora->setChecked(ateAgora);
    // The box must start in the state the checkbox already has, because the toggled connection
    // below only follows later changes.
    m_ate->setEnabled(!ateAgora);
    connect(m_agora, &QCheckBox::toggled, m_ate, [this](bool agora) { m_ate->setEnabled(!agora); });

    auto *campos = new QFormLayout;
    auto *nome = new QLabel(estacao);
    nome->setObjectName(QStringLiteral("LabEstacao"));
    campos->addRow(QStringLiteral("Estação:"), nome);
    campos->addRow(QStringLiteral("De:"), m_de);
    campos->addRow(QStringLiteral("Até:"), m_ate);
    campos->addRow(QString(), m_agora);
    auto *botoes = new QDialogButtonBox;
    botoes->addButton(QStringLiteral("Exportar..."), QDialogButtonBox::AcceptRole)->setDefault(true);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(botoes);
}

namespace {
// The start of the second shown.
qint64 segundo(const QDateTimeEdit *edit)
{
    const qint64 t = edit->dateTime().toMSecsSinceEpoch();
    // This floors to the second even before the epoch: t = -1500 gives t % 1000 = -500, then
    // ((-500 + 1000) % 1000) = 500, so the result is -2000; subtracting t % 1000 alone would give
    // -1000.
    return t - ((t % 1000) + 1000) % 1000;
}
} // namespace

qint64 DlgExportacao::de() const
{
    return segundo(m_de);
}

qint64 DlgExportacao::ate() const
{
    // The last millisecond of the second shown: 10:00:00 gives 10:00:00.999, so every reading
    // within that second is included.
    return segundo(m_ate) + 999;
}

bool DlgExportacao::ateAgora() const
{
    return m_agora->isChecked();
}
