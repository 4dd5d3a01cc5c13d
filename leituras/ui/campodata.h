#pragma once
// A date and time box of the readings' windows: its format, a calendar to pick from, and both in
// Portuguese whatever the process locale (localeDatas). Widget layer.

#include "store/datas.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>

inline void preparaCampoData(QDateTimeEdit *edit, const QString &formato)
{
    edit->setDisplayFormat(formato);
    edit->setCalendarPopup(true);
    edit->setLocale(localeDatas());
    // The calendar is a window of its own and takes the process locale, not the box's.
    edit->calendarWidget()->setLocale(edit->locale());
}
