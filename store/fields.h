#pragma once
// Text field utilities: comma-separated records with quoted texts, fixed-position digit strings
// and file paths. Pure functions, positions 1-based. Core layer (QtCore only).

#include <QString>

QString LeCampo(const QString &registro, int n);
QString ApagaCampo(const QString &registro, int n);
QString SobrepoeTexto(const QString &texto, const QString &peca, int posicao);
QString SubstituiTexto(const QString &texto, const QString &procura, const QString &troca);
int ContaOcorrencias(int inicio, const QString &texto, const QString &procura);
// File name without folder and extension; "\" and the platform's own separator both separate.
QString NomeBase(const QString &caminho);
