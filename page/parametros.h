#pragma once
// The station's parameters on the custom page: their titles in section #3# of the station table
// (line k titles parameter k), the parameter reading's selector entries, the write command and
// its confirmation, and the last-reading stamp. Core layer (QtCore only).

#include "page/resposta.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class LineStore;

// The titles of section #3# in order, up to its end (none without the section).
QStringList titulosParametros(const LineStore &store);

// "Parâmetro 7": the title of a parameter that has none yet.
QString tituloPadrao(int k);

// The title of each parameter the answer reports, in order; a parameter without a title gets
// tituloPadrao, appended to section #3# (created when missing).
QStringList titulosLidos(LineStore &store, const RespostaPreparada &resposta);
// LeParametros: one selector entry "<title> = <value>" per parameter the answer reports; a
// parameter without a title gets tituloPadrao, appended to section #3# (created when missing).
QStringList LeParametros(LineStore &store, const RespostaPreparada &resposta);

// EditaTitulo's store: the title at offset k (replaced, appended past the end, or opening the
// section), without control characters.
void gravaTitulo(LineStore &store, int k, const QString &titulo);
// ApagaTitulo's store: line k goes, every later title moves one parameter down.
void apagaTitulo(LineStore &store, int k);

// "1,2, k,<value>": a write to the adjustment variables at position k, the value as typed
// without control characters.
QString comandoEscrita(int k, const QString &valor);
// The station confirmed a write: "OK" anywhere in its answer, in any case.
bool escritaConfirmada(const QString &resposta);

// "UL: <short date>  hh:mm:ss  ", the date in the short form of localeDatas(local).
QString MarcaUltimaLeitura(const QDateTime &quando, const QLocale &local);
