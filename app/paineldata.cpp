#include "app/paineldata.h"

#include <QLocale>

#include <algorithm>

PainelData::PainelData(QWidget *parent) : QLabel(parent), m_relogio([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("Data"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PainelData::atualiza);
    atualiza();
}

void PainelData::setRelogio(std::function<QDateTime()> relogio)
{
    m_relogio = std::move(relogio);
    atualiza();
}

void PainelData::atualiza()
{
    const QDateTime agora = m_relogio();
    setText(QLocale().toString(agora.date(), QLocale::ShortFormat));
    // 50 ms past midnight so that the next reading is surely on the new day.
    const qint64 ateMeiaNoite = agora.msecsTo(QDateTime(agora.date().addDays(1), QTime(0, 0))) + 50;
    m_timer.start(int(std::clamp<qint64>(ateMeiaNoite, 50, 60000)));
}
