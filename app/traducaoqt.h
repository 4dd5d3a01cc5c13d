#pragma once
// Qt's own texts (standard buttons, the file dialog, the input box) in Portuguese (Brazil), from
// the translations installed with Qt. Core layer (QtCore only).

class QCoreApplication;
class QTranslator;

// Loads "qtbase_pt_BR" from Qt's translations folder into traducao and installs it in app.
// False when the translations are not installed: the texts then stay in English.
bool instalaTraducaoQt(QCoreApplication &app, QTranslator &traducao);
