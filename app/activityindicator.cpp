#include "app/activityindicator.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {
constexpr int kFrames = 8;

QIcon frameIcon(int fase, bool ativo)
{
    // A ring of dots with one bright dot that walks round while data flows.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kFrames; ++i) {
        const double a = i * 2 * 3.14159265358979 / kFrames;
        const QPointF c(12 + 8 * std::cos(a), 12 + 8 * std::sin(a));
        const bool lit = ativo && i == fase;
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
    setIcon(frameIcon(0, false));
    m_run.setSingleShot(true);
    m_run.setInterval(600);
    m_frame.setInterval(120);
    connect(&m_frame, &QTimer::timeout, this, &ActivityIndicator::passo);
    connect(&m_run, &QTimer::timeout, this, [this] {
        m_frame.stop();
        setIcon(frameIcon(0, false));
    });
}

void ActivityIndicator::pulso()
{
    m_run.start();
    if (!m_frame.isActive()) {
        m_frame.start();
        passo();
    }
}

void ActivityIndicator::passo()
{
    m_fase = (m_fase + 1) % kFrames;
    setIcon(frameIcon(m_fase, true));
}
