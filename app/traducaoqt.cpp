#include "app/traducaoqt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool instalaTraducaoQt(QCoreApplication &app, QTranslator &traducao)
{
    // The program speaks Portuguese whatever the desktop's language, so its dialogs do too.
    const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
    if (!traducao.load(portugues, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return app.installTranslator(&traducao);
}
