#include "page/ui/frmpersonalizada.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FrmPersonalizada::FrmPersonalizada(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmPersonalizada"));
    setWindowTitle(QStringLiteral("Página Personalizada"));

    m_panelTop = new QFrame(this);
    m_panelTop->setObjectName(QStringLiteral("PanelTop"));
    m_panelTop->setFrameShape(QFrame::StyledPanel);
    m_panelTop->setFrameShadow(QFrame::Raised);

    m_label4 = new QLabel(QStringLiteral("Posição no Bloco"), m_panelTop);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_combo1 = new QComboBox(m_panelTop);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setMinimumContentsLength(6);
    m_label4->setBuddy(m_combo1);
    // Hidden, the selector keeps its room: the strip stays as high as a row of its controls
    // rather than collapsing to a bare frame.
    for (QWidget *w : std::initializer_list<QWidget *>{m_label4, m_combo1}) {
        QSizePolicy politica = w->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        w->setSizePolicy(politica);
    }

    auto *top = new QHBoxLayout(m_panelTop);
    top->setContentsMargins(6, 4, 6, 4);
    top->addStretch(1);
    top->addWidget(m_label4);
    top->addWidget(m_combo1);

    auto *body = new QFrame(this);
    body->setObjectName(QStringLiteral("PanelCorpo"));
    body->setFrameShape(QFrame::StyledPanel);
    body->setFrameShadow(QFrame::Sunken);
    body->setBackgroundRole(QPalette::Base);
    body->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panelTop);
    layout->addWidget(body, 1);

    mostraPosicaoBloco(false);
}

void FrmPersonalizada::mostraPosicaoBloco(bool visivel)
{
    m_mostraBloco = visivel;
    m_label4->setVisible(visivel);
    m_combo1->setVisible(visivel);
}
