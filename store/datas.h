#pragma once
// The locale the program writes and picks dates in. The program speaks Portuguese only, so a
// process started without a locale (LANG unset or C) or in another language still shows its dates
// in Portuguese. Numbers keep the user's own locale. Core layer.

#include <QLocale>

// The user's locale when it is Portuguese, Brazil's otherwise.
QLocale localeDatas(const QLocale &usuario = QLocale());
