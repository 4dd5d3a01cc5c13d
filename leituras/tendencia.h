#pragma once
// What the trend window draws, without drawing: a series thinned to the pixel columns it will
// cover, with its gaps kept, the limits of a conditional item, and the alarm intervals. Core layer (QtCore only).

#include "leituras/agregados.h"
#include "leituras/registros.h"
#include "leituras/registrosalarme.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A series reduced for drawing over [de, ate] (UTC ms) split into `colunas` columns: in each
// column, each run of joined points keeps its first, lowest, highest and last point, in time
// order, so the drawn line reaches every extreme the full data reaches. A point with no number
// is a break, and so is a step longer than a few times the interval timed reading had at either
// of its ends (the longer one, so a change of interval breaks nothing), or, between readings
// that keep no interval, longer than `lacunaMaxima` ms (0: no such step is a break); a break is
// one point with no number in the result, never a value carried on. Points outside [de, ate]
// are dropped. The data itself is never changed.
QList<PontoSerie> decimaSerie(const QList<PontoSerie> &pontos, qint64 de, qint64 ate, int colunas,
                              qint64 lacunaMaxima = 0);

// Pixels of a column of decimaSerie as the trend window draws: a column keeps up to four points,
// two a pixel at most.
inline constexpr int kPixelsPorColuna = 2;
// Points a pixel that a range may hold and still be read whole.
inline constexpr int kPontosPorPixel = 4;

// The source of an item's line over [de, ate] on a plot `pixels` wide, from its hourly buckets
// there (`horas`, which also count its readings): 0 for its values while they are fewer than
// kPontosPorPixel a pixel; else the finest rollup whose buckets are that few, or, when none is,
// the coarsest. A rollup whose buckets are wider than a column is never taken: the line keeps the
// detail the values would give it.
qint64 passoTendencia(qint64 de, qint64 ate, int pixels, const QList<Agregado> &horas);

// A line from an item's buckets, in time order: each bucket's lowest and highest number, at the
// times of its first and last number (the lowest first when the bucket rose), so no extreme is
// lost at any zoom. A bucket of readings with no number, and a step between buckets that the
// values' line would break at (as decimaSerie breaks: a few times the interval at either end, or
// the buckets' usual step when no interval is kept), is a point with no number. The points keep no
// interval: decimaSerie breaks them nowhere else.
QList<PontoSerie> pontosAgregados(const QList<Agregado> &baldes);

// The longest step between two readings that keep no interval that still joins them: a few times
// the series' usual step (the median), so a station that was silent for a while shows a gap. 0 for
// fewer than 3 points.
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

// A unit as an axis title or a column heading shows it: "(m)" for " m", empty for no unit.
QString unidadeEntreParenteses(const QString &unidade);

// The time axis' label format for `marcas` labels spread evenly over [de, ate] (UTC ms, shown in
// local time): fine enough that no two labels read the same, with the date when the range spans
// days (and the year when it spans years).
QString formatoTempo(qint64 de, qint64 ate, int marcas);
// The labels such an axis shows.
QStringList rotulosTempo(qint64 de, qint64 ate, int marcas);

// A value axis' bounds on a step of 1, 2 or 5 times a power of ten, from the data alone: the same
// data gives the same labels, so their width does not move the plot and call for another drawing.
// The data stays off the bounds, except a floor of zero.
struct EscalaValores
{
    double base = 0;
    double topo = 1;
    int marcas = 2;
};
EscalaValores escalaValores(double menor, double maior);

// The value axes: indexes of the curves sharing a unit (blanks ignored), in order of first use.
QList<QList<int>> gruposPorUnidade(const QStringList &unidades);

// The dash pattern of each drawn curve (0: solid): a line the colours have run out for, or that
// draws exactly the points of an earlier one, gets the next pattern, so it never hides another.
QList<int> tracosCurvas(const QList<QList<PontoSerie>> &desenhadas, int cores);

// The range drawn by default: the chosen one, or the data's own with a small margin when the data
// covers less than half of it. Points with no number are ignored.
std::pair<qint64, qint64> faixaAjustada(qint64 de, qint64 ate, const QList<QList<PontoSerie>> &series);

// Markers on the points of a line that has this few of them over so many pixels.
bool marcaPontos(qsizetype pontos, double largura);

// An alarm interval as the trend marks it: [de, ate] UTC ms (an active alarm runs to the range's
// end) and its name ("Situação do nível: Baixo", "sem resposta").
struct FaixaAlarme
{
    qint64 de = 0;
    qint64 ate = 0;
    QString nome;
    bool ativo = false;

    bool operator==(const FaixaAlarme &) const = default;
};

// The intervals to mark over [de, ate]: the alarms of the shown items (by their stored lines) and
// the station's own ("sem resposta", "falha na discagem"), cut to the range, in order of start.
QList<FaixaAlarme> faixasAlarme(const QList<AlarmeGravado> &alarmes, const QStringList &linhas, qint64 de, qint64 ate);
