#pragma once
// What the trend window draws, without drawing: a series thinned to the pixel columns it will
// cover, with its gaps kept, and the limits of a conditional item. Core layer (QtCore only).

#include "leituras/registros.h"

#include <QList>
#include <QString>

// A series reduced for drawing over [de, ate] (UTC ms) split into `colunas` columns: in each
// column, each run of joined points keeps its first, lowest, highest and last point, in time
// order, so the drawn line reaches every extreme the full data reaches. A point with no number
// is a break, and so is a step longer than `lacunaMaxima` ms (0: no step is a break); a break is
// one point with no number in the result, never a value carried on. Points outside [de, ate]
// are dropped. The data itself is never changed.
QList<PontoSerie> decimaSerie(const QList<PontoSerie> &pontos, qint64 de, qint64 ate, int colunas,
                              qint64 lacunaMaxima = 0);

// The longest step between two readings that still joins them: a few times the series' usual step
// (the median), so a station that was silent for a while shows a gap. 0 for fewer than 3 points.
qint64 lacunaPara(const QList<PontoSerie> &pontos);

// One limit of a conditional (kind 2) item: the value and the texts of the conditions that
// compare with it ("Baixo", "Normal"), in condition order.
struct LimiteCondicao
{
    double valor = 0;
    QStringList textos;
};

// The limits of a stored display item line (section #2#); none for kinds 0 and 1 and for
// conditions not in use ("N.U.", or a code outside 1 to 5). Sorted by value.
QList<LimiteCondicao> limitesCondicao(const QString &linha);
