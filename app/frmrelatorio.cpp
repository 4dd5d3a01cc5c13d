#include "app/frmrelatorio.h"

#include "app/filhamdi.h"
#include "protocol/ui/fontemono.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

FrmRelatorio::FrmRelatorio(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmRelatorio"));
    setWindowTitle(QStringLiteral("Relatório"));
    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(QStringLiteral("Relatório"));
    m_text1->setFont(fonteCourier());
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text1);
    // Designed size: 80 columns of the report font by 25 lines.
    const QFontMetrics fm(m_text1->font());
    resize(fm.horizontalAdvance(QLatin1Char('0')) * 82 + 24, fm.lineSpacing() * 25 + 8);
}

void FrmRelatorio::setTexto(const QString &texto)
{
    m_text1->setPlainText(texto);
}

FrmRelatorio *FrmRelatorio::mostra(QMdiArea &mdi, const QString &texto)
{
    FrmRelatorio *janela = nullptr;
    QMdiSubWindow *moldura = nullptr;
    for (QMdiSubWindow *sub : mdi.subWindowList()) {
        if (auto *existente = qobject_cast<FrmRelatorio *>(sub->widget())) {
            janela = existente;
            moldura = sub;
            break;
        }
    }
    if (!janela) {
        janela = new FrmRelatorio;
        const QSize tamanho = janela->size();
        moldura = adicionaFilha(mdi, janela, QIcon(), tamanho + QSize(8, 30), true);
        // Cascaded over the windows already open, inside the visible area (the area would
        // otherwise look for free room, which can lie beyond its right edge).
        const QSize area = mdi.viewport()->size();
        const int passo = 24;
        moldura->move(std::max(0, std::min(passo, area.width() - moldura->width())),
                      std::max(0, std::min(passo, area.height() - moldura->height())));
    }
    janela->setTexto(texto);
    moldura->showNormal(); // a minimized or maximized report comes back at its own size
    mostraFilha(mdi, janela);
    return janela;
}
