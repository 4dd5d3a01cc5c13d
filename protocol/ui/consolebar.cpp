/*
 * Builds the command console bar and keeps its four command fields in step. The user edits the
 * lists CmbY, CmbZ and CmbT and the box TxtW. Each change is copied into a hidden label
 * (LabY..LabW) and shown in a sunken panel through Console::legendaPainel. Choosing an operation
 * shows or hides the Z, T and W editors according to Console::camposVisiveis, and choosing a group
 * refills the T list from Console::posicoes. comando reads only the hidden labels, so Transmite
 * sends every field's last value, and Limpa Texto only passes its signal on.
 */
#include "protocol/ui/consolebar.h"

#include "protocol/console.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

namespace {

// Button images, drawn so that they need no image files.
QIcon iconeTransmite()
{
    // A 24×24 arrow pointing right: the outline runs from the upper left corner to the tip at
    // (21,12), down to the lower corner and back in through a notch at (7,12).
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath seta;
    seta.moveTo(3, 5);
    seta.lineTo(21, 12);
    seta.lineTo(3, 19);
    seta.lineTo(7, 12);
    seta.closeSubpath();
    p.setPen(QPen(QColor(20, 80, 20), 1.2));
    p.setBrush(QColor(60, 170, 60));
    p.drawPath(seta);
    return QIcon(pm);
}

QIcon iconeLimpa()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet of text with a red cross over it.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    // The half-pixel offsets put the 1-pixel pen on pixel centres, so antialiasing does not blur
    // the sheet's edges or its text lines across two pixels.
    p.drawRect(QRectF(4.5, 2.5, 13, 18));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Four text lines, at y = 6, 9, 12 and 15; the next one, at 18, would pass the bound of 17.
    for (int y = 6; y <= 17; y += 3)
        p.drawLine(QPointF(7, y + 0.5), QPointF(15, y + 0.5));
    p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(21, 21));
    p.drawLine(QPointF(21, 12), QPointF(12, 21));
    return QIcon(pm);
}

QLabel *painel(QWidget *parent, const QString &nome, const QString &legenda)
{
    auto *label = new QLabel(legenda, parent);
    label->setObjectName(nome);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The minimum width is that of the sample " W: 0000 " in the label's own font, so all four
    // panels start equally wide.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral(" W: 0000 ")));
    return label;
}

QLabel *rotuloOculto(QWidget *parent, const QString &nome, const QString &valor)
{
    // The label is never shown: it only stores one field's text for comando and the handlers
    // below.
    auto *label = new QLabel(valor, parent);
    label->setObjectName(nome);
    label->hide();
    return label;
}

} // namespace

ConsoleBar::ConsoleBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelTerminal"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAccessibleName(QStringLiteral("Console de comandos"));

    m_cmbY = new QComboBox(this);
    m_cmbY->setObjectName(QStringLiteral("CmbY"));
    m_cmbY->setAccessibleName(QStringLiteral("Operação"));
    m_cmbY->addItems(Console::operacoes());
    // The handlers are connected only at the end of the constructor, so these start selections and
    // texts call none of them; the labels and panels therefore get matching start values by hand
    // below.
    m_cmbY->setCurrentIndex(0);

    m_cmbZ = new QComboBox(this);
    m_cmbZ->setObjectName(QStringLiteral("CmbZ"));
    m_cmbZ->setAccessibleName(QStringLiteral("Grupo"));
    m_cmbZ->addItems(Console::grupos());
    // Group index 2 is the start Z: LabZ and PanelZ are given "2", and the T list is filled for
    // group 2.
    m_cmbZ->setCurrentIndex(2);

    m_cmbT = new QComboBox(this);
    m_cmbT->setObjectName(QStringLiteral("CmbT"));
    m_cmbT->setAccessibleName(QStringLiteral("Posição"));
    m_cmbT->setEditable(true);
    m_cmbT->setInsertPolicy(QComboBox::NoInsert); // typed text is T, not a new list entry
    m_cmbT->addItems(Console::posicoes(2));
    m_cmbT->setMinimumContentsLength(4);
    m_cmbT->setMaxVisibleItems(16);

    m_txtW = new QLineEdit(this);
    m_txtW->setObjectName(QStringLiteral("TxtW"));
    m_txtW->setAccessibleName(QStringLiteral("Valor"));
    // About twelve digits wide in the box's font.
    m_txtW->setMaximumWidth(m_txtW->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    m_txtW->setText(QStringLiteral("0")); // the box shows the value LabW starts with
    m_txtW->hide();

    m_panelY = painel(this, QStringLiteral("PanelY"), Console::legendaPainel(QLatin1Char('Y'), QStringLiteral("0")));
    m_panelZ = painel(this, QStringLiteral("PanelZ"), Console::legendaPainel(QLatin1Char('Z'), QStringLiteral("2")));
    // "1" matches LabT's start value and the text grupoEscolhido puts into T whenever a group is
    // chosen.
    m_panelT = painel(this, QStringLiteral("PanelT"), Console::legendaPainel(QLatin1Char('T'), QStringLiteral("1")));
    m_panelW = painel(this, QStringLiteral("PanelW"), Console::legendaPainel(QLatin1Char('W'), QStringLiteral("0")));
    m_labY = rotuloOculto(this, QStringLiteral("LabY"), QStringLiteral("0"));
    m_labZ = rotuloOculto(this, QStringLiteral("LabZ"), QStringLiteral("2"));
    m_labT = rotuloOculto(this, QStringLiteral("LabT"), QStringLiteral("1"));
    m_labW = rotuloOculto(this, QStringLiteral("LabW"), QStringLiteral("0"));

    m_toolbar3 = new QToolBar(this);
    m_toolbar3->setObjectName(QStringLiteral("Toolbar3"));
    m_toolbar3->setIconSize(QSize(24, 24));
    QAction *transmite = m_toolbar3->addAction(iconeTransmite(), QStringLiteral("Transmite"));
    transmite->setObjectName(QStringLiteral("Transmite"));
    transmite->setToolTip(QStringLiteral("Transmite"));
    QAction *limpa = m_toolbar3->addAction(iconeLimpa(), QStringLiteral("Limpa Texto"));
    limpa->setObjectName(QStringLiteral("Limpa Texto"));
    limpa->setToolTip(QStringLiteral("Limpa Texto"));
    // Outside a main window a toolbar may be squeezed behind its extension button: keep both shown.
    m_toolbar3->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Each tool button gets its action's text as its accessible name; an action with no widget is
    // skipped.
    for (QAction *acao : m_toolbar3->actions()) {
        if (QWidget *botao = m_toolbar3->widgetForAction(acao))
            botao->setAccessibleName(acao->text());
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(m_cmbY);
    layout->addWidget(m_cmbZ);
    layout->addWidget(m_cmbT);
    layout->addWidget(m_txtW);
    layout->addSpacing(8);
    // The field panels are as high as the combo boxes beside them, not the whole bar.
    for (QLabel *p : {m_panelY, m_panelZ, m_panelT, m_panelW}) {
        p->setFixedHeight(m_cmbY->sizeHint().height());
        layout->addWidget(p, 0, Qt::AlignVCenter);
    }
    layout->addSpacing(8);
    layout->addWidget(m_toolbar3);
    layout->addStretch(1);

    // Click in the list: a programmatic choice counts as well as the user's, and choosing the
    // group already shown resets T all the same.
    connect(m_cmbY, &QComboBox::currentIndexChanged, this, &ConsoleBar::operacaoEscolhida);
    // Picking a different item fires both signals, so the handler runs twice with the same index;
    // the second run sets the same values again (for a group, T is cleared and refilled with the
    // same list).
    connect(m_cmbY, &QComboBox::activated, this, &ConsoleBar::operacaoEscolhida);
    connect(m_cmbZ, &QComboBox::currentIndexChanged, this, &ConsoleBar::grupoEscolhido);
    connect(m_cmbZ, &QComboBox::activated, this, &ConsoleBar::grupoEscolhido);
    // T is editable, so currentTextChanged carries typed text as well as a chosen item.
    connect(m_cmbT, &QComboBox::currentTextChanged, this, &ConsoleBar::posicaoMudou);
    connect(m_txtW, &QLineEdit::textChanged, this, &ConsoleBar::valorMudou);
    // comando is read when the button is pressed, so the command holds the fields as they are at
    // that moment.
    connect(transmite, &QAction::triggered, this, [this] { Q_EMIT this->transmite(comando()); });
    connect(limpa, &QAction::triggered, this, &ConsoleBar::limpaTexto);
}

QString ConsoleBar::comando() const
{
    // The label texts are passed as they are, with no check here; Console::comando does the
    // composing.
    return Console::comando(m_labY->text(), m_labZ->text(), m_labT->text(), m_labW->text());
}

void ConsoleBar::operacaoEscolhida(int indice)
{
    // -1 arrives when the list has no current item; without this check it would become Y = "-1".
    if (indice < 0)
        return;
    m_labY->setText(QString::number(indice));
    m_panelY->setText(Console::legendaPainel(QLatin1Char('Y'), m_labY->text()));
    // The new operation decides which editors are shown; hiding one leaves its label, and so the
    // command, unchanged.
    const Console::Campos campos = Console::camposVisiveis(indice);
    m_cmbZ->setVisible(campos.z);
    m_cmbT->setVisible(campos.t);
    m_txtW->setVisible(campos.w);
}

void ConsoleBar::grupoEscolhido(int indice)
{
    if (indice < 0)
        return;
    // T is emptied before the label changes. Clearing, setting the edit text and adding the items
    // each change T's text, and each change reaches posicaoMudou, so LabT and PanelT follow T
    // through every step.
    m_cmbT->clear();
    m_labZ->setText(QString::number(indice));
    m_panelZ->setText(Console::legendaPainel(QLatin1Char('Z'), m_labZ->text()));
    m_cmbT->setEditText(QStringLiteral("1"));
    m_cmbT->addItems(Console::posicoes(indice));
}

void ConsoleBar::posicaoMudou(const QString &texto)
{
    // Any text is taken, including an empty one or one that is not in the list.
    m_labT->setText(texto);
    m_panelT->setText(Console::legendaPainel(QLatin1Char('T'), texto));
}

void ConsoleBar::valorMudou(const QString &texto)
{
    // W is taken as typed; its digits are not checked here.
    m_labW->setText(texto);
    m_panelW->setText(Console::legendaPainel(QLatin1Char('W'), texto));
}
