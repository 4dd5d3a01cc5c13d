#pragma once
// The station files opened last, for the "&Arquivo" menu: at most four, the latest first, each
// once whatever way its path was spelt. Core layer (QtCore only).

#include <QString>
#include <QStringList>

constexpr int kMaxRecentes = 4;

// The list with caminho (made absolute) in front and the oldest beyond four dropped.
QStringList adicionaRecente(const QStringList &lista, const QString &caminho);
QStringList removeRecente(const QStringList &lista, const QString &caminho);
// "&1 ESTACAO.DAT": the menu entry of the n-th file (1-based), by its name only.
QString rotuloRecente(int ordem, const QString &caminho);
