#pragma once
// Activity indicator (AniPushButton1): a small button that animates for a moment each time
// serial data arrives. Widget layer.

#include <QTimer>
#include <QToolButton>

class ActivityIndicator : public QToolButton
{
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    void pulso(); // one buffer change: keep moving a while
    bool animando() const { return m_run.isActive(); }

private:
    void passo();

    QTimer m_run;   // stops the animation 600 ms after the last pulse
    QTimer m_frame; // one frame every 120 ms while animating
    int m_fase = 0;
};
