#include "app/activityindicator.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <cmath>

namespace {
constexpr int kFrames = 8;
constexpr int kDuracao = 600; // ms after the last pulse
constexpr int kQuadro = 120;  // ms a frame

QIcon frameIcon(int fase)
{
    // A ring of dots with one bright dot that walks round while data flows; fase -1: all dim.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kFrames; ++i) {
        const double a = i * 2 * 3.14159265358979 / kFrames;
        const QPointF c(12 + 8 * std::cos(a), 12 + 8 * std::sin(a));
        const bool lit = i == fase;
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? QColor(0, 160, 0) : QColor(150, 150, 150));
        p.drawEllipse(c, lit ? 3.0 : 2.0, lit ? 3.0 : 2.0);
    }
    return QIcon(pm);
}
} // namespace

ActivityIndicator::ActivityIndicator(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("AniPushButton1"));
    setAccessibleName(QStringLiteral("Atividade"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    for (int fase = -1; fase < kFrames; ++fase)
        m_quadros.append(frameIcon(fase));
    // The button's own icon stays the resting one; paintEvent draws the frame. Setting an icon
    // per frame would also ask the status panel to lay itself out again every 120 ms.
    setIcon(m_quadros.first());
    m_run.setSingleShot(true);
    m_run.setTimerType(Qt::PreciseTimer);
    m_frame.setInterval(kQuadro);
    connect(&m_frame, &QTimer::timeout, this, &ActivityIndicator::passo);
    connect(&m_run, &QTimer::timeout, this, &ActivityIndicator::aoParar);
}

void ActivityIndicator::pulso()
{
    // Pulses come with every read; the running stop timer is not restarted for each (that would
    // re-register it every time) but re-arms itself for the rest of the time when it fires.
    m_ultimoPulso.start();
    if (m_run.isActive())
        return;
    m_run.start(kDuracao);
    if (!m_frame.isActive()) {
        m_frame.start();
        passo();
    }
}

void ActivityIndicator::aoParar()
{
    const qint64 resta = kDuracao - m_ultimoPulso.elapsed();
    if (resta > 0) {
        m_run.start(int(resta));
        return;
    }
    m_frame.stop();
    m_fase = -1;
    update();
}

void ActivityIndicator::passo()
{
    m_fase = (m_fase + 1) % kFrames;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.icon = m_quadros.at(m_fase + 1);
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
}
