#include "protocol/ui/frmterminal.h"

#include "store/appstate.h"
#include "store/cp1252.h"
#include "store/fields.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

FrmTerminal::FrmTerminal(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("FrmTerminal"));
    setWindowTitle(QStringLiteral("Terminal"));
    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text1);
}

void FrmTerminal::insereRecebido(const QByteArray &bytes)
{
    m_text1->insertPlainText(Cp1252::decode(bytes));
}

void FrmTerminal::limpaTexto()
{
    m_text1->clear();
    m_text1->setFocus();
}

void FrmTerminal::closeEvent(QCloseEvent *event)
{
    m_state.TerminalAberto = false;
    Q_EMIT fechado();
    QWidget::closeEvent(event);
}

void FrmTerminal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setWindowTitle(NomeBase(m_state.ArquivoAtual));
}
