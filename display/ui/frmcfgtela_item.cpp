#include "display/ui/frmcfgtela.h"

#include "store/fields.h"
#include "store/numtext.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

// The item being edited: its kind, format, unit and conditions shown in the controls, and the
// display line built back from them.

namespace {
// The back colour of a box that takes no input in the chosen kind (&H00C0C0C0).
const QColor kCinza(0xC0, 0xC0, 0xC0);
} // namespace

int FrmCfgTela::formaSelecionada() const
{
    return m_formaDesconhecida ? -1 : m_optForma->checkedId();
}

void FrmCfgTela::selecionaOpcao(QButtonGroup *grupo, int id)
{
    if (QAbstractButton *b = grupo->button(id)) {
        b->setChecked(true);
        return;
    }
    // A code the options cannot show: none is checked, rather than one that says otherwise.
    grupo->setExclusive(false);
    for (QAbstractButton *b : grupo->buttons())
        b->setChecked(false);
    grupo->setExclusive(true);
}

void FrmCfgTela::pintaCaixa(QLineEdit *caixa, bool cinza)
{
    QPalette p = caixa->palette();
    const QColor fundo = cinza ? kCinza : palette().color(QPalette::Active, QPalette::Base);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, fundo);
    caixa->setPalette(p);
}

void FrmCfgTela::defineTexto(QLineEdit *caixa, const QString &texto)
{
    caixa->setText(texto);
}

void FrmCfgTela::MontaLinhaItem()
{
    const int forma = formaSelecionada();
    if (forma < 0)
        return; // a line of an unknown kind stays as it was read until a kind is chosen
    m_linhaItem = ::MontaLinhaItem(FormaItem(forma), m_combo1->currentText(),
                                   m_optFormato->checkedId() == 1 ? FormatoItem::Decimal : FormatoItem::Inteiro,
                                   m_txtUnidade->text(), m_cond);
}

void FrmCfgTela::MontaLinhaCondicional()
{
    m_linhaItem = ::MontaLinhaCondicional(m_combo1->currentText(), m_cond);
}

void FrmCfgTela::MostraCondicao()
{
    const int n = m_tabStrip1->currentIndex() + 1;
    if (n < 1)
        return;
    m_condAtual = n;
    // The line holds the slots, so writing the boxes back through their handlers changes nothing.
    const QString linha = m_linhaItem;
    defineTexto(m_txtCond, LeCampo(linha, 3 * n + 2));
    defineTexto(m_txtValor, LeCampo(linha, 3 * n + 1));
    const int c = inteiroInicial(LeCampo(linha, 3 * n));
    selecionaOpcao(m_optCond, c);
    if (c >= 0 && c < m_optCond->buttons().size()) {
        m_cond[n - 1].codigo = qint16(c);
        MontaLinhaItem();
    }
}

void FrmCfgTela::AplicaForma(int k)
{
    m_cond = Condicoes{};
    {
        const QSignalBlocker bloqueio(m_tabStrip1);
        m_tabStrip1->setCurrentIndex(0);
    }
    m_condAtual = 1;

    pintaCaixa(m_txtUnidade, false);
    m_panelUnidade->setEnabled(true);
    auto habilitaCond = [this](bool sim) {
        for (QAbstractButton *b : m_optCond->buttons())
            b->setEnabled(sim);
    };
    auto habilitaFormato = [this](bool sim) {
        for (QAbstractButton *b : m_optFormato->buttons())
            b->setEnabled(sim);
    };

    if (k == 2) {
        pintaCaixa(m_txtUnidade, true);
        m_panelUnidade->setEnabled(false);
        m_panFormato->setEnabled(false);
        habilitaFormato(false);
        selecionaOpcao(m_optFormato, 0);
        selecionaOpcao(m_optCond, 0);
        m_panCond->setEnabled(true);
        pintaCaixa(m_txtCond, false);
        pintaCaixa(m_txtValor, false);
        habilitaCond(true);
        defineTexto(m_txtCond, QString());
        defineTexto(m_txtValor, QString());
        MontaLinhaItem();
        return;
    }
    if (k == 1) {
        pintaCaixa(m_txtCond, true);
        pintaCaixa(m_txtValor, true);
        m_panFormato->setEnabled(true);
        habilitaFormato(true);
        m_panCond->setEnabled(false);
    } else {
        m_panFormato->setEnabled(false);
        m_panCond->setEnabled(false);
        habilitaFormato(false);
        selecionaOpcao(m_optFormato, 0);
        pintaCaixa(m_txtCond, true);
        pintaCaixa(m_txtValor, true);
    }
    defineTexto(m_txtValor, QString());
    defineTexto(m_txtCond, QString());
    habilitaCond(false);
    selecionaOpcao(m_optCond, 0);
    m_cond[0].codigo = 0;
    MontaLinhaItem();
}

void FrmCfgTela::MostraItem()
{
    const QList<QListWidgetItem *> sel = m_list1->selectedItems();
    if (sel.isEmpty())
        return;
    const int a = m_list1->row(sel.first());
    if (a < 0 || a >= m_list2.size())
        return;
    defineTexto(m_text1, sel.first()->text());
    m_ultimoMostrado = a;

    const QString linha = m_list2.at(a);
    const ItemTela item = LeLinhaItem(linha);
    const int forma = int(item.forma);
    m_formaDesconhecida = item.forma == FormaItem::Outra;
    if (m_formaDesconhecida) {
        // Shown with no kind selected and the panels as they open; the line is kept as read, so
        // that "Troca" without a new kind puts back exactly what was there.
        AplicaForma(0);
        selecionaOpcao(m_optForma, -1);
        m_formaDesconhecida = true;
    } else {
        selecionaOpcao(m_optForma, forma);
        AplicaForma(forma);
    }
    m_linhaItem = linha;
    if (item.forma == FormaItem::Condicional)
        m_cond = item.condicoes;

    m_combo1->setCurrentText(item.posicao);
    defineTexto(m_txtUnidade, QString());
    switch (item.forma) {
    case FormaItem::Condicional: {
        const int c = item.condicoes[0].codigo;
        selecionaOpcao(m_optCond, c);
        if (c >= 0 && c < m_optCond->buttons().size())
            MontaLinhaItem();
        defineTexto(m_txtValor, item.condicoes[0].limite);
        defineTexto(m_txtCond, item.condicoes[0].texto);
        break;
    }
    case FormaItem::Formatado:
        // The format the page shows: any format but 1 is the integer form, so that "Troca" keeps
        // what the row shows instead of the option the previous item left.
        selecionaOpcao(m_optFormato, int(item.formato));
        MontaLinhaItem();
        defineTexto(m_txtUnidade, item.unidade);
        break;
    case FormaItem::Literal:
        defineTexto(m_txtUnidade, item.unidade);
        break;
    case FormaItem::Outra:
        break;
    }
    // A box given the text it already held sent no change: build the line once more from the
    // controls, so that it never stays as read (a conditional line gets its final comma back).
    MontaLinhaItem();
}
