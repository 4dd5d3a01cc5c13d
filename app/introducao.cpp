/*
 * Implements the borderless splash window: three yellow Arial labels over a painted picture. A
 * single-shot timer calls the abreJanela callback and then closes the splash. The layout is fixed
 * at 520 x 300 pixels and centred on the primary screen.
 */
#include "app/introducao.h"

#include "app/icones.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
const QColor kAmareloClaro(255, 255, 192);

// adjustSize() makes width() and height() valid right away; the constructor uses them to place
// labels against the window's edges.
QLabel *rotulo(QWidget *pai, const QString &texto, const QString &nome, qreal pontos, bool negrito)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(nome);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    // The SansSerif style hint lets font matching pick a sans face where Arial is missing.
    f.setStyleHint(QFont::SansSerif);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kAmareloClaro);
    l->setPalette(pal);
    l->adjustSize();
    return l;
}
} // namespace

Introducao::Introducao(std::function<void()> abreJanela, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_abreJanela(std::move(abreJanela))
{
    setObjectName(QStringLiteral("Introducao"));
    // Without delete-on-close, close() only hides the widget, so the object can live on the stack
    // as it does in main.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::WaitCursor);
    setFixedSize(520, 300);

    auto *titulo = rotulo(this, QStringLiteral("Monitor Eletrônico de Equipamentos Microprocessados MTQ"),
                          QStringLiteral("LabTitulo"), 9.75, true);
    titulo->move(16, 14);
    auto *empresa =
        rotulo(this, QStringLiteral("QUELMAR Controles Eletrônicos Ltda"), QStringLiteral("LabEmpresa"), 8.25, true);
    // Bottom-right corner, 16 px from the right edge and 14 px from the bottom; the version line
    // sits 2 px above it.
    empresa->move(width() - empresa->width() - 16, height() - empresa->height() - 14);
    auto *labVersao = rotulo(this, versao(), QStringLiteral("LabVersao"), 8.25, false);
    labVersao->move(width() - labVersao->width() - 16, empresa->y() - labVersao->height() - 2);

    // With no primary screen the window stays wherever the platform puts it.
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(2000);
    connect(&m_timer1, &QTimer::timeout, this, &Introducao::Timer1_Timer);
    m_timer1.start();
}

QString Introducao::versao()
{
    return QStringLiteral("Versão ") + QCoreApplication::applicationVersion();
}

void Introducao::Timer1_Timer()
{
    m_timer1.stop();
    // The callback runs before close(), so the splash stays visible for the whole main-window
    // load.
    if (m_abreJanela)
        m_abreJanela();
    close();
}

void Introducao::paintEvent(QPaintEvent *)
{
    // The picture: a dark blue field with a stylised signal trace and the program's emblem.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, width(), height());
    fundo.setColorAt(0, QColor(12, 38, 84));
    fundo.setColorAt(1, QColor(24, 84, 130));
    p.fillRect(rect(), fundo);

    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    // A faint grid every 26 px, with alpha 28 out of 255.
    for (int x = 0; x < width(); x += 26)
        p.drawLine(x, 0, x, height());
    for (int y = 0; y < height(); y += 26)
        p.drawLine(0, y, width(), y);

    QPainterPath traco;
    traco.moveTo(0, 190);
    // Seventeen points to match the loop count. The trace starts and rests at y 190 and ends at x
    // 520, the widget's width.
    const int passos[] = {40, 60, 80, 95, 110, 150, 170, 200, 230, 260, 300, 330, 360, 400, 430, 470, 520};
    const int alturas[] = {190, 190, 150, 220, 190, 190, 120, 250, 190, 190, 160, 210, 190, 190, 140, 190, 190};
    for (int i = 0; i < 17; ++i)
        traco.lineTo(passos[i], alturas[i]);
    p.setPen(QPen(QColor(120, 230, 150, 200), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(traco);

    const QIcon emblema = iconeComando(Icone::Programa);
    // The same drawing as the Programa icon, scaled to 72 x 72 by QIcon::paint.
    emblema.paint(&p, QRect(28, 60, 72, 72));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRect(116, 56, 380, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("QLM"));
}
