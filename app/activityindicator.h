#pragma once
// Activity indicator (AniPushButton1): a small button that animates for a moment each time
// serial data arrives. Widget layer.

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QTimer>
#include <QToolButton>

class ActivityIndicator : public QToolButton
{
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    void pulso(); // one buffer change: keep moving a while
    bool animando() const { return m_run.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void passo();
    void aoParar();

    QTimer m_run;   // stops the animation 600 ms after the last pulse
    QTimer m_frame; // one frame every 120 ms while animating
    QElapsedTimer m_ultimoPulso;
    QList<QIcon> m_quadros; // drawn once: the resting ring, then one per lit dot
    int m_fase = -1;        // the lit dot, -1 at rest
};
