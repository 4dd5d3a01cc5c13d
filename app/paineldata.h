#pragma once
// The status bar's "Data" panel: today's date in the user's short form, by itself. It looks
// again at the clock at least once a minute and just after each midnight, so it stays right
// across midnight and after the machine wakes from sleep. Widget layer.

#include <QDateTime>
#include <QLabel>
#include <QTimer>

#include <functional>

class PainelData : public QLabel
{
    Q_OBJECT
public:
    explicit PainelData(QWidget *parent = nullptr);

    // Seam for tests: the clock the panel reads (local time).
    void setRelogio(std::function<QDateTime()> relogio);
    void atualiza();
    int proximaLeitura() const { return m_timer.interval(); } // ms

private:
    std::function<QDateTime()> m_relogio;
    QTimer m_timer;
};
