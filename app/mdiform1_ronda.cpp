// The collection round in the main window: the run's round (Programa::ronda) in its window "Ronda
// de Coleta" in the MDI area, and its progress in the status bar panel "Ronda", shown from the
// first round on.

#include "app/mdiform1.h"

#include "app/filhamdi.h"
#include "app/icones.h"
#include "app/leiturasjanela.h"
#include "app/painelstatus.h"
#include "ronda/gravacaoronda.h"
#include "ronda/ronda.h"
#include "ronda/ui/frmronda.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

void MDIForm1::mostraRonda()
{
    if (findChild<QLabel *>(QStringLiteral("Ronda")))
        return;
    QLabel *painel = painelPermanente(statusBar(), QStringLiteral("Ronda"));
    connect(&m_programa.ronda(), &Ronda::progresso, painel, &QLabel::setText);
    connect(&m_programa.ronda(), &Ronda::iniciada, painel, &QWidget::show);
    painel->show();
}

void MDIForm1::mostraAgenda(const QDateTime &proximo)
{
    // The schedule armed again at start says when it runs, before any round has shown the panel.
    if (!proximo.isValid())
        return;
    mostraRonda();
    if (auto *painel = findChild<QLabel *>(QStringLiteral("Ronda")))
        painel->setText(QStringLiteral("Próxima ronda: %1").arg(proximo.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
}

void MDIForm1::AbreRonda()
{
    if (!m_janelaRonda) {
        auto *ronda = new FrmRonda(m_programa.ronda(), m_programa.preferencias().caminho());
        connect(ronda, &FrmRonda::leiturasPedidas, this,
                [this](const QString &arquivo, const QString &letra, const QString &ident, const QDateTime &de,
                       const QDateTime &ate) {
                    m_leituras->mostraEstacao(ChaveEstacao{QDir::cleanPath(arquivo), letra, ident}, de, ate);
                });
        m_janelaRonda = adicionaFilha(*m_mdi, ronda, iconeComando(Icone::Programa), QSize(760, 520), true);
        if (m_programa.somenteLeitura()) {
            ronda->setSomenteLeitura(kAvisoColeta);
            // The collector's rounds as it keeps them.
            connect(&m_programa.banco(), &BancoLeituras::outraGravacao, ronda, [this] { mostraRelatorioGravado(); });
        }
        mostraRelatorioGravado();
    }
    mostraFilha(*m_mdi, m_janelaRonda->widget());
}

void MDIForm1::mostraRelatorioGravado()
{
    auto *ronda = m_janelaRonda ? qobject_cast<FrmRonda *>(m_janelaRonda->widget()) : nullptr;
    // This run's own round shows itself as it runs.
    if (!ronda || !m_programa.ronda().relatorio().estacoes.isEmpty())
        return;
    const BancoLeituras &banco = m_programa.banco();
    const qint64 ultima = banco.ultimaRonda();
    if (ultima != 0)
        ronda->mostraRelatorio(relatorioGravado(banco.linhasRonda(ultima)));
}
