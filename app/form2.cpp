/*
 * Builds the wait box: a raised panel with an ActivityIndicator beside three fixed caption lines
 * and the bold LabInfo text, at a fixed size. mostra creates and fills the box, attaches it to a
 * SerialLink when given one, centres it over the parent's window and shows it. The box deletes
 * itself when closed, so a caller must not use its pointer after close.
 */
#include "app/form2.h"

#include "app/activityindicator.h"
#include "serial/seriallink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *rotulo(QWidget *parent, const QString &nome, const QString &texto)
{
    auto *label = new QLabel(texto, parent);
    label->setObjectName(nome);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without minimize, maximize or
// close buttons.
Form2::Form2(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Aguarde!"));
    setWindowModality(Qt::NonModal);
    // Closing destroys the box, which is why callers such as the page context hold it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel3D1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);

    m_indicador = new ActivityIndicator(panel);
    // The indicator is a tool button; NoFocus keeps it out of the focus chain.
    m_indicador->setFocusPolicy(Qt::NoFocus);
    m_labInfo = rotulo(panel, QStringLiteral("LabInfo"), QString());
    QFont negrito = m_labInfo->font();
    negrito.setBold(true);
    m_labInfo->setFont(negrito);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(rotulo(panel, QStringLiteral("Label1"), QStringLiteral("Comunicação")));
    textos->addWidget(rotulo(panel, QStringLiteral("Label4"), QStringLiteral("com o MTQ em")));
    textos->addWidget(rotulo(panel, QStringLiteral("Label3"), QStringLiteral("andamento.")));
    textos->addSpacing(6);
    textos->addWidget(m_labInfo);

    auto *dentro = new QHBoxLayout(panel);
    dentro->setContentsMargins(12, 10, 16, 10);
    dentro->setSpacing(12);
    dentro->addWidget(m_indicador, 0, Qt::AlignVCenter);
    dentro->addLayout(textos, 1);

    auto *fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    fora->addWidget(panel);

    // Wide enough for the longest caller text in bold.
    const int largura = QFontMetrics(negrito).horizontalAdvance(QStringLiteral("Lendo Parâmetros.")) + 100;
    // The width is the bold advance of "Lendo Parâmetros." plus 100 px for the indicator and
    // margins, and never less than 230. For example, an advance of 110 gives 210, which is raised
    // to 230. The height is the layout's hint.
    setFixedSize(QSize(std::max(largura, 230), sizeHint().height()));
}

void Form2::setInfo(const QString &texto)
{
    m_labInfo->setText(texto);
}

QString Form2::info() const
{
    return m_labInfo->text();
}

void Form2::acompanha(SerialLink &link, std::function<bool()> terminalAtivo)
{
    // With no terminalAtivo, every activity signal pulses the indicator; with one, it pulses only
    // while that returns false.
    connect(&link, &SerialLink::atividade, this, [this, terminalAtivo = std::move(terminalAtivo)] {
        if (!terminalAtivo || !terminalAtivo())
            m_indicador->pulso();
    });
}

Form2 *Form2::mostra(QWidget *parent, const QString &info, SerialLink *link, std::function<bool()> terminalAtivo)
{
    auto *caixa = new Form2(parent);
    caixa->setInfo(info);
    if (link)
        caixa->acompanha(*link, std::move(terminalAtivo));
    // The box is centred on the parent's top-level window. Without a parent, it stays where the
    // window system places it.
    if (parent) {
        const QRect area = parent->window()->geometry();
        caixa->move(area.center() - QPoint(caixa->width() / 2, caixa->height() / 2));
    }
    caixa->show();
    return caixa;
}
