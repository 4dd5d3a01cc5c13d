/*
 * Keeps three parallel per-row lists in step: List1 holds each entry's title, m_list2 its display
 * line, and m_originais the stored line it came from, or none once the entry was built or replaced
 * here. The toolbar edits all three together, and "&OK" turns them back into stored lines.
 */
#include "display/ui/frmcfgtela.h"

#include "store/fields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

// The item list: loaded from the stored lines, changed by the toolbar ("Insere", "Deleta",
// "Troca", "Novo"), and handed back by "&OK".

void FrmCfgTela::carregaItens(const QStringList &linhasArmazenadas)
{
    // All three are cleared together because every later step indexes them by the same row.
    m_list1->clear();
    m_list2.clear();
    m_originais.clear();
    for (const QString &linha : linhasArmazenadas) {
        // Field 1 of a stored line is the title shown in List1; the rest of the line is the
        // display line.
        m_list1->addItem(LeCampo(linha, 1));
        m_list2 << ApagaCampo(linha, 1);
        m_originais << linha;
    }
}

QStringList FrmCfgTela::linhasArmazenadas() const
{
    QStringList linhas;
    for (int i = 0; i < m_list1->count(); ++i) {
        const std::optional<QString> &original = m_originais.at(i);
        // An untouched loaded entry returns its stored line unchanged; any other is rebuilt from
        // its title and display line.
        linhas << (original ? *original : MontaLinhaArmazenada(m_list1->item(i)->text(), m_list2.at(i)));
    }
    return linhas;
}

void FrmCfgTela::Toolbar1_ButtonClick(Botao botao)
{
    const QList<QListWidgetItem *> sel = m_list1->selectedItems();
    const int selecionado = sel.isEmpty() ? -1 : m_list1->row(sel.first());

    if (botao == Botao::Insere) {
        if (m_text1->text().isEmpty()) {
            QMessageBox caixa(QMessageBox::NoIcon, QStringLiteral("QLM"), QStringLiteral("Entre com texto"),
                              QMessageBox::Ok, this);
            caixa.setObjectName(QStringLiteral("CaixaEntreComTexto"));
            caixa.button(QMessageBox::Ok)->setIcon(QIcon());
            caixa.exec();
            return;
        }
        m_list1->addItem(m_text1->text());
        m_list2 << m_linhaItem;
        m_originais << std::nullopt;
    } else if (botao == Botao::Deleta) {
        if (m_list1->count() == 0)
            return;
        {
            // Blocked so that removing the row and clearing the selection send no selection
            // signals while the change is under way.
            const QSignalBlocker bloqueio(m_list1);
            if (selecionado >= 0) {
                delete m_list1->takeItem(selecionado);
                m_list2.removeAt(selecionado);
                m_originais.removeAt(selecionado);
            }
            m_list1->clearSelection();
            m_list1->setCurrentRow(-1);
        }
        // Selects the entry above the one last shown, with signals live. For example, when row 3
        // was last shown, row 2 becomes selected; when row 0 was, nothing is.
        const int proximo = m_ultimoMostrado < 0 ? -1 : m_ultimoMostrado - 1;
        if (m_list1->count() > 0 && proximo >= 0 && proximo < m_list1->count())
            m_list1->setCurrentRow(proximo, QItemSelectionModel::ClearAndSelect);
    } else if (botao == Botao::Troca) {
        if (selecionado < 0)
            return;
        m_list1->item(selecionado)->setText(m_text1->text());
        m_list2[selecionado] = m_linhaItem;
        m_originais[selecionado] = std::nullopt;
        const QSignalBlocker bloqueio(m_list1);
        m_list1->clearSelection();
        m_list1->setCurrentRow(-1);
    } else if (botao == Botao::Novo) {
        m_formaDesconhecida = false;
        selecionaOpcao(m_optForma, 0);
        AplicaForma(0);
        m_combo1->setCurrentText(QStringLiteral("1"));
        defineTexto(m_text1, QString());
        MontaLinhaItem();
    }
}

void FrmCfgTela::SSComd1_Click()
{
    // With no callback set, the dialog simply accepts.
    if (m_confirmacao && !m_confirmacao(GravacaoTela{linhasArmazenadas(), m_txtTitulo->text()}))
        return;
    accept();
}
