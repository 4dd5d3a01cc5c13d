#pragma once
// Text field utilities: comma-separated records with quoted texts, fixed-position digit strings
// and file paths. Pure functions, positions 1-based. Core layer (QtCore only).

#include <QString>
#include <QStringList>

QString LeCampo(const QString &registro, int n);
// Every field of a record in one pass, each exactly as LeCampo(registro, k) gives it: a field that
// starts with a double quote runs to the next one, and an unclosed quote ends the record.
QStringList camposRegistro(const QString &registro);
QString ApagaCampo(const QString &registro, int n);
QString SobrepoeTexto(const QString &texto, const QString &peca, int posicao);
QString SubstituiTexto(const QString &texto, const QString &procura, const QString &troca);
int ContaOcorrencias(int inicio, const QString &texto, const QString &procura);
// File name without folder and extension; "\" and the platform's own separator both separate.
QString NomeBase(const QString &caminho);

// Control characters (below the blank, and DEL): in a line of a station file they could pass for
// a section mark or end the line; in a command they end it early on the wire.
bool caractereControle(QChar c);
QString semControles(const QString &texto);
