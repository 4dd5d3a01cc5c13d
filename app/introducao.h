#pragma once
// The splash window (Introducao): no border, not in the task bar, hourglass pointer. Its timer
// fires once after 2000 ms; the handler opens the main window (whose load runs to its end,
// first-run dialog included) and only then closes the splash. Widget layer.

#include <QTimer>
#include <QWidget>

#include <functional>

class Introducao : public QWidget
{
    Q_OBJECT
public:
    // abreJanela: shows the main window and runs its load; called once, from the timer.
    explicit Introducao(std::function<void()> abreJanela, QWidget *parent = nullptr);

    QTimer &timer1() { return m_timer1; }
    static QString versao();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Timer1_Timer();

    std::function<void()> m_abreJanela;
    QTimer m_timer1;
};
