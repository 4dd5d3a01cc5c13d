#pragma once
// The program's preferences: "QLM-preferencias.ini" in the program's folder, beside the station
// files, so that a portable copy takes them along. The one place that names the file; those that
// keep a group of their own in it (window places, recent files, the round, the readings server)
// are given its path. Core layer (QtCore).

#include <QSettings>
#include <QString>

inline const QString kArquivoPreferencias = QStringLiteral("QLM-preferencias.ini");

// The preferences file of the program's folder `pasta`.
QString caminhoPreferencias(const QString &pasta);

class Preferencias
{
public:
    explicit Preferencias(const QString &pasta);
    Preferencias(const Preferencias &) = delete;
    Preferencias &operator=(const Preferencias &) = delete;

    QString caminho() const { return m_settings.fileName(); }
    QSettings &settings() { return m_settings; }

private:
    QSettings m_settings;
};
