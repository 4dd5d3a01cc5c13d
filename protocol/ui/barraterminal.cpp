/*
 * A vertical scroll bar that skips repaints when the slider's drawn rectangle and end states have
 * not changed, and, while deferring is on, keeps repaints at least kIntervaloStream ms apart, with
 * a single-shot timer doing the late update. paintEvent records what was drawn; change and resize
 * events invalidate that record.
 */
#include "protocol/ui/barraterminal.h"

#include <QStyle>
#include <QStyleOptionSlider>

BarraTerminal::BarraTerminal(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    m_adiada.setSingleShot(true);
    connect(&m_adiada, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

BarraTerminal::Aspecto BarraTerminal::aspecto() const
{
    QStyleOptionSlider opcao;
    initStyleOption(&opcao);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &opcao, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void BarraTerminal::sliderChange(SliderChange change)
{
    // Anything but a change of the numbers (a drag, a style or size change) repaints as before.
    if (m_valido && !isSliderDown() && aspecto() == m_pintado)
        return;
    // A repaint sooner than kIntervaloStream after the last one is postponed: the timer fires
    // after the remaining time and calls update; while the slider is held down nothing is
    // postponed.
    if (m_adia && m_valido && !isSliderDown() && m_ultimaPintura.isValid()) {
        const qint64 passado = m_ultimaPintura.elapsed();
        if (passado < kIntervaloStream) {
            if (!m_adiada.isActive())
                m_adiada.start(int(kIntervaloStream - passado));
            return;
        }
    }
    QScrollBar::sliderChange(change);
}

void BarraTerminal::paintEvent(QPaintEvent *event)
{
    m_pintado = aspecto();
    m_valido = true;
    m_ultimaPintura.start();
    m_adiada.stop();
    QScrollBar::paintEvent(event);
}

void BarraTerminal::changeEvent(QEvent *event)
{
    m_valido = false;
    QScrollBar::changeEvent(event);
}

void BarraTerminal::resizeEvent(QResizeEvent *event)
{
    m_valido = false;
    QScrollBar::resizeEvent(event);
}
