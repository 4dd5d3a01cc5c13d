#pragma once
// The terminal's scroll bar. A stream changes its range several times a second while the
// handle mostly stays on the same pixels (a long text, or one held at its bound); the plain bar
// repaints itself and the widgets below it at every change. This one repaints only when what it
// shows changes: the handle's place or size, or an arrow turning on or off; and while text
// streams in, at most once a second. Widget layer.

#include <QElapsedTimer>
#include <QRect>
#include <QScrollBar>
#include <QTimer>

class BarraTerminal : public QScrollBar
{
    Q_OBJECT
public:
    explicit BarraTerminal(QWidget *parent = nullptr);

    // Changes made while this is on (received text) repaint the bar at most once every
    // kIntervaloStream ms; the numbers themselves change at once.
    void setAdiaPintura(bool adia) { m_adia = adia; }
    static constexpr int kIntervaloStream = 1000;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Aspecto
    {
        QRect alca;
        bool noInicio = false;
        bool noFim = false;
        bool operator==(const Aspecto &) const = default;
    };
    Aspecto aspecto() const;

    Aspecto m_pintado;
    bool m_valido = false; // m_pintado is what the screen shows
    bool m_adia = false;
    QElapsedTimer m_ultimaPintura;
    QTimer m_adiada; // the repaint put off by a stream
};
