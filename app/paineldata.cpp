/*
 * Shows today's date in a status bar label and restarts its one timer after each update, so the
 * next update comes after at most a minute, or just past midnight if that is sooner.
 */
#include "app/paineldata.h"

#include "serial/clock.h"
#include "store/datas.h"

#include <algorithm>

PainelData::PainelData(Clock &clock, QWidget *parent)
    : QLabel(parent), m_relogio(clock), m_timer(clock.createTimer(this))
{
    setObjectName(QStringLiteral("Data"));
    connect(m_timer, &ClockTimer::timeout, this, &PainelData::atualiza);
    atualiza();
}

int PainelData::proximaLeitura() const
{
    return m_timer->interval();
}

void PainelData::atualiza()
{
    const QDateTime agora = m_relogio.currentDateTime();
    setText(localeDatas().toString(agora.date(), QLocale::ShortFormat));
    // 50 ms past midnight so that the next reading is surely on the new day.
    const qint64 ateMeiaNoite = agora.msecsTo(QDateTime(agora.date().addDays(1), QTime(0, 0))) + 50;
    // For example, 23:59:30 gives a 30050 ms wait, while noon is capped at 60000 ms.
    m_timer->start(int(std::clamp<qint64>(ateMeiaNoite, 50, 60000)));
}
