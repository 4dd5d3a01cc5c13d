#pragma once
// The status bar's "Data" panel: today's date in the short form of localeDatas (store/datas.h),
// by itself. It looks again at the clock at least once a minute and just after each midnight, so
// it stays right across midnight and after the machine wakes from sleep. Widget layer.

#include <QLabel>

class Clock;
class ClockTimer;

class PainelData : public QLabel
{
    Q_OBJECT
public:
    // clock: where the panel reads the local date and gets its timer.
    explicit PainelData(Clock &clock, QWidget *parent = nullptr);

    void atualiza();
    int proximaLeitura() const; // ms

private:
    Clock &m_relogio;
    ClockTimer *m_timer;
};
