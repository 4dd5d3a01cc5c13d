/*
 * Opens the preferences INI file in a given folder through QSettings.
 */
#include "app/preferencias.h"

#include <QDir>

QString caminhoPreferencias(const QString &pasta)
{
    return QDir(pasta).filePath(kArquivoPreferencias);
}

Preferencias::Preferencias(const QString &pasta) : m_settings(caminhoPreferencias(pasta), QSettings::IniFormat) {}
