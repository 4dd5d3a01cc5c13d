/*
 * Turns stored readings and hourly rollups into what a trend plot draws, and lays out its axes.
 * decimaSerie thins raw points to a few per pixel column. passoTendencia decides between raw
 * points and rollup buckets, and pontosAgregados turns buckets into points. Both paths break the
 * line with a point that has no value where readings stop or fall silent for longer than
 * kPassosLacuna usual steps. The remaining functions compute labels, scales, dash styles, the
 * narrowed time range and alarm bands from plain values, with no state shared between calls.
 */
#include "leituras/tendencia.h"

#include "store/fields.h"
#include "store/numtext.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr qint64 kPassosLacuna = 3; // usual steps that a silence may last before the line breaks

// The longest step from a to b that still joins them.
qint64 passoMaximo(const PontoSerie &a, const PontoSerie &b, qint64 lacunaMaxima)
{
    // The longer of the two readings' intervals rules, so readings taken every 60000 ms may be
    // 180000 ms apart and still join. Points with no interval use lacunaMaxima, where 0 means the
    // line never breaks.
    const qint64 intervalo = std::max(a.intervalo, b.intervalo);
    return intervalo > 0 ? intervalo * kPassosLacuna : lacunaMaxima;
}

// The open run of one column: indexes of its first, lowest, highest and last point.
struct Balde
{
    qsizetype primeiro = -1;
    qsizetype menor = -1;
    qsizetype maior = -1;
    qsizetype ultimo = -1;
};
} // namespace

// Keeps at most four points of a run per pixel column of [de, ate]: the first, the lowest, the
// highest and the last. A line through them therefore still reaches each column's extremes. A
// point with no value, or a silence longer than passoMaximo, closes the column and breaks the
// line.
QList<PontoSerie> decimaSerie(const QList<PontoSerie> &pontos, qint64 de, qint64 ate, int colunas, qint64 lacunaMaxima)
{
    QList<PontoSerie> out;
    if (colunas <= 0 || ate < de)
        return out;
    // With de 0, ate 999 and 100 columns, largura is 10, so a point at 537 falls in column 53. The
    // min below keeps rounding from pushing ate past the last column.
    const double largura = double(ate - de + 1) / colunas;
    Balde balde;
    qint64 colunaBalde = -1;
    auto esvazia = [&] {
        if (balde.primeiro < 0)
            return;
        // Sorting the indexes puts them back in input order, and unique drops repeats. A one-point
        // column yields one point, and a column whose first point is also its lowest yields three.
        qsizetype ordem[4] = {balde.primeiro, balde.menor, balde.maior, balde.ultimo};
        std::sort(std::begin(ordem), std::end(ordem));
        const qsizetype *fim = std::unique(std::begin(ordem), std::end(ordem));
        for (const qsizetype *i = std::begin(ordem); i != fim; ++i)
            out.append(pontos[*i]);
        balde = {};
    };
    auto quebra = [&](qint64 instante) {
        esvazia();
        // The marker follows only a point with a number, so a leading break or several breaks in a
        // row add nothing.
        if (!out.isEmpty() && out.last().valor)
            out.append({instante, std::nullopt});
    };
    qsizetype anterior = -1; // the last point with a number, of the current run
    for (qsizetype i = 0; i < pontos.size(); ++i) {
        const PontoSerie &p = pontos[i];
        if (p.instante < de || p.instante > ate)
            continue;
        if (!p.valor) {
            quebra(p.instante);
            anterior = -1;
            continue;
        }
        if (anterior >= 0) {
            const qint64 maximo = passoMaximo(pontos[anterior], p, lacunaMaxima);
            if (maximo > 0 && p.instante - pontos[anterior].instante > maximo)
                quebra(pontos[anterior].instante + 1);
        }
        const qint64 coluna = std::min<qint64>(qint64(double(p.instante - de) / largura), colunas - 1);
        if (coluna != colunaBalde) {
            esvazia();
            colunaBalde = coluna;
        }
        if (balde.primeiro < 0) {
            balde = {i, i, i, i};
        } else {
            if (*p.valor < *pontos[balde.menor].valor)
                balde.menor = i;
            if (*p.valor > *pontos[balde.maior].valor)
                balde.maior = i;
            balde.ultimo = i;
        }
        anterior = i;
    }
    esvazia();
    return out;
}

// Returns 0, meaning raw points, while the hours' readings (nulls counted) stay under
// kPontosPorPixel a pixel. Otherwise it returns the first step of kPassosAgregado whose bucket
// count fits that limit, among the steps no longer than one column of kPixelsPorColuna pixels.
// Failing that it returns the longest such step, or 0 when even the first step exceeds a column.
qint64 passoTendencia(qint64 de, qint64 ate, int pixels, const QList<Agregado> &horas)
{
    const qint64 limite = qint64(kPontosPorPixel) * std::max(1, pixels);
    qint64 leituras = 0;
    for (const Agregado &h : horas)
        leituras += h.contagem + h.nulos;
    if (leituras < limite)
        return 0;
    const qint64 coluna = (ate - de) / std::max(1, pixels / kPixelsPorColuna);
    qint64 escolhido = 0;
    for (const qint64 passo : kPassosAgregado) {
        if (passo > coluna)
            break;
        escolhido = passo;
        // At most one bucket a reading, and no more than fit in the hour.
        const qint64 porHora = kPassosAgregado.back() / passo;
        qint64 baldes = 0;
        for (const Agregado &h : horas)
            baldes += std::min(h.contagem + h.nulos, porHora);
        if (baldes < limite)
            return passo;
    }
    return escolhido;
}

// Draws each bucket as up to two points at its first and last time: the minimum then the maximum
// when its first value is not above its last, otherwise the reverse, so the line keeps the data's
// direction within the bucket.
QList<PontoSerie> pontosAgregados(const QList<Agregado> &baldes)
{
    // The usual step between readings, for buckets whose readings keep no interval: each bucket's
    // own (its span over its numbers), or between buckets when each holds one.
    QList<qint64> passos;
    for (const Agregado &b : baldes) {
        if (b.contagem >= 2)
            passos << (b.tUltimo - b.tPrimeiro) / (b.contagem - 1);
    }
    if (passos.isEmpty()) {
        for (qsizetype i = 1; i < baldes.size(); ++i) {
            if (baldes[i].contagem > 0 && baldes[i - 1].contagem > 0)
                passos << baldes[i].tPrimeiro - baldes[i - 1].tUltimo;
        }
    }
    qint64 lacuna = 0;
    if (!passos.isEmpty()) {
        // nth_element finds the median without a full sort, and a step of 0 is raised to 1 so the
        // lacuna stays positive.
        std::nth_element(passos.begin(), passos.begin() + passos.size() / 2, passos.end());
        lacuna = std::max<qint64>(1, passos[passos.size() / 2]) * kPassosLacuna;
    }
    QList<PontoSerie> out;
    out.reserve(2 * baldes.size());
    const Agregado *anterior = nullptr; // the last bucket with numbers of the current run
    for (const Agregado &b : baldes) {
        if (b.contagem == 0) {
            if (!out.isEmpty() && out.last().valor)
                out.append({b.inicio, std::nullopt});
            anterior = nullptr;
            continue;
        }
        if (anterior) {
            const qint64 intervalo = std::max(anterior->intervalo, b.intervalo);
            const qint64 maximo = intervalo > 0 ? intervalo * kPassosLacuna : lacuna;
            if (maximo > 0 && b.tPrimeiro - anterior->tUltimo > maximo)
                out.append({anterior->tUltimo + 1, std::nullopt});
        }
        const bool subiu = b.primeiro <= b.ultimo;
        out.append({b.tPrimeiro, subiu ? b.minimo : b.maximo});
        // A bucket of one reading, or of equal numbers at one instant, gives a single point.
        if (b.tUltimo != b.tPrimeiro || b.minimo != b.maximo)
            out.append({b.tUltimo, subiu ? b.maximo : b.minimo});
        anterior = &b;
    }
    return out;
}

// Returns three times the median step between points, the lacunaMaxima decimaSerie uses for
// readings that keep no interval. With fewer than three points it returns 0, which never breaks
// the line.
qint64 lacunaPara(const QList<PontoSerie> &pontos)
{
    if (pontos.size() < 3)
        return 0;
    // A sample of the steps is enough for the median of a regular series.
    const qsizetype salto = std::max<qsizetype>(1, pontos.size() / 2048);
    QList<qint64> passos;
    for (qsizetype i = salto; i < pontos.size(); i += salto)
        passos.append(pontos[i].instante - pontos[i - 1].instante);
    std::nth_element(passos.begin(), passos.begin() + passos.size() / 2, passos.end());
    return std::max<qint64>(1, passos[passos.size() / 2]) * kPassosLacuna;
}

// Reads the limits of a conditional item (field 2 equal to 2) from its stored line. For j from 1
// to 5, fields 3j+1, 3j+2 and 3j+3 hold code, value and text, and codes outside 1..5 are skipped.
// Texts with the same value join one limit, and limits come out sorted by value, ties in line
// order.
QList<LimiteCondicao> limitesCondicao(const QString &linha)
{
    QList<LimiteCondicao> limites;
    if (inteiroInicial(LeCampo(linha, 2)) != 2)
        return limites;
    for (int j = 1; j <= 5; ++j) {
        const qint16 codigo = inteiroInicial(LeCampo(linha, 3 * j + 1));
        if (codigo < 1 || codigo > 5)
            continue;
        const double valor = numeroInicial(LeCampo(linha, 3 * j + 2));
        const QString texto = LeCampo(linha, 3 * j + 3);
        auto mesmo =
            std::find_if(limites.begin(), limites.end(), [&](const LimiteCondicao &l) { return l.valor == valor; });
        if (mesmo == limites.end())
            limites.append({valor, {texto}});
        else
            mesmo->textos.append(texto);
    }
    std::stable_sort(limites.begin(), limites.end(),
                     [](const LimiteCondicao &a, const LimiteCondicao &b) { return a.valor < b.valor; });
    return limites;
}

QString unidadeEntreParenteses(const QString &unidade)
{
    const QString u = unidade.trimmed();
    return u.isEmpty() ? QString() : u'(' + u + u')';
}

// A 10-minute span with 6 marks gives a 120000 ms step and so HH:mm labels. The day and month are
// prefixed when the span crosses midnight, and the year as well when it crosses a new year.
QString formatoTempo(qint64 de, qint64 ate, int marcas)
{
    const double passo = double(std::max<qint64>(ate - de, 0)) / std::max(1, marcas - 1);
    // A margin over the unit: the axis places its labels in floating point.
    QString hora = passo >= 61'000  ? QStringLiteral("HH:mm")
                   : passo >= 1'001 ? QStringLiteral("HH:mm:ss")
                                    : QStringLiteral("HH:mm:ss.zzz");
    const QDate primeiro = QDateTime::fromMSecsSinceEpoch(de).date();
    const QDate ultimo = QDateTime::fromMSecsSinceEpoch(ate).date();
    if (primeiro.year() != ultimo.year())
        return QStringLiteral("dd/MM/yyyy ") + hora;
    if (primeiro != ultimo)
        return QStringLiteral("dd/MM ") + hora;
    return hora;
}

QStringList rotulosTempo(qint64 de, qint64 ate, int marcas)
{
    const QString formato = formatoTempo(de, ate, marcas);
    QStringList rotulos;
    for (int k = 0; k < marcas; ++k) {
        // Marks are spread evenly with both ends included; with a single mark the divisor is 1, so
        // its only label is de.
        const double t = double(de) + double(ate - de) * k / std::max(1, marcas - 1);
        rotulos << QDateTime::fromMSecsSinceEpoch(qint64(t)).toString(formato);
    }
    return rotulos;
}

// Pads the data range and rounds it out to a step of 1, 2 or 5 times a power of ten, giving about
// six divisions. For 0..100, folga is 5, the top becomes 105, the raw step 17.5 rounds to 20, and
// the scale runs from 0 to 120 with 7 marks.
EscalaValores escalaValores(double menor, double maior)
{
    if (!std::isfinite(menor) || !std::isfinite(maior)) {
        menor = 0;
        maior = 1;
    }
    // A flat range is widened by 1 each way, so the logarithm below never sees zero.
    if (maior - menor < 1e-9) {
        menor -= 1;
        maior += 1;
    }
    // A twentieth of the span beyond the data, so that no point lies on the plot's frame where
    // the frame hides its line; a quantity that is never negative keeps zero as its floor.
    const double folga = (maior - menor) / 20;
    menor = menor >= 0 ? std::max(0.0, menor - folga) : menor - folga;
    maior += folga;
    const double bruto = (maior - menor) / 6;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    const double razao = bruto / potencia;
    const double passo = (razao <= 1 ? 1 : razao <= 2 ? 2 : razao <= 5 ? 5 : 10) * potencia;
    EscalaValores e;
    e.base = std::floor(menor / passo) * passo;
    e.topo = std::ceil(maior / passo) * passo;
    e.marcas = int(std::lround((e.topo - e.base) / passo)) + 1;
    return e;
}

// Groups series indexes by trimmed unit in order of first appearance: "m", "bar", " m" gives {0,
// 2} and {1}.
QList<QList<int>> gruposPorUnidade(const QStringList &unidades)
{
    QList<QList<int>> grupos;
    QStringList vistas;
    for (int i = 0; i < unidades.size(); ++i) {
        const QString u = unidades[i].trimmed();
        const qsizetype g = vistas.indexOf(u);
        if (g < 0) {
            vistas << u;
            grupos.append(QList<int>{i});
        } else {
            grupos[g].append(i);
        }
    }
    return grupos;
}

// Gives each curve a dash style: one more for each full cycle of colours, plus one for each
// earlier non-empty curve with the same points. A curve hidden under an equal one is still seen.
// With 4 colours, curve 5 starts at style 1.
QList<int> tracosCurvas(const QList<QList<PontoSerie>> &desenhadas, int cores)
{
    auto iguais = [](const QList<PontoSerie> &a, const QList<PontoSerie> &b) {
        return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const auto &p, const auto &q) {
                   return p.instante == q.instante && p.valor == q.valor;
               });
    };
    QList<int> tracos;
    for (qsizetype k = 0; k < desenhadas.size(); ++k) {
        int traco = int(k / std::max(1, cores));
        for (qsizetype j = 0; j < k; ++j) {
            if (!desenhadas[k].isEmpty() && iguais(desenhadas[j], desenhadas[k]))
                ++traco;
        }
        tracos << traco;
    }
    return tracos;
}

std::pair<qint64, qint64> faixaAjustada(qint64 de, qint64 ate, const QList<QList<PontoSerie>> &series)
{
    constexpr qint64 kMargemMinimaMs = 30'000;
    qint64 primeiro = std::numeric_limits<qint64>::max();
    qint64 ultimo = std::numeric_limits<qint64>::min();
    for (const QList<PontoSerie> &serie : series) {
        for (const PontoSerie &p : serie) {
            if (p.valor && p.instante >= de && p.instante <= ate) {
                primeiro = std::min(primeiro, p.instante);
                ultimo = std::max(ultimo, p.instante);
            }
        }
    }
    // No points with numbers, or points already covering half the range, leave it unchanged.
    if (primeiro > ultimo || 2 * (ultimo - primeiro) >= ate - de)
        return {de, ate};
    const qint64 margem = std::max(kMargemMinimaMs, (ultimo - primeiro) / 20);
    return {std::max(de, primeiro - margem), std::min(ate, ultimo + margem)};
}

bool marcaPontos(qsizetype pontos, double largura)
{
    // Over 12 pixels a point: the points are few enough to count.
    return pontos > 0 && double(pontos) * 12 <= largura;
}

// Makes bands for the alarms that overlap [de, ate]. An item's alarm counts only when its stored
// line is among the given lines, and a station's alarm always counts. An active alarm runs to ate,
// each band is clipped to the range, and a stable sort by start keeps input order among equal
// starts.
QList<FaixaAlarme> faixasAlarme(const QList<AlarmeGravado> &alarmes, const QStringList &linhas, qint64 de, qint64 ate)
{
    QList<FaixaAlarme> r;
    for (const AlarmeGravado &a : alarmes) {
        if (a.tipo == TipoAlarme::Item && !linhas.contains(a.linha))
            continue;
        const qint64 fim = a.fim.value_or(ate);
        if (a.inicio > ate || fim < de)
            continue;
        // An item's alarm with a title reads "title: text"; any other shows its text alone.
        const QString nome =
            a.tipo == TipoAlarme::Item && !a.titulo.isEmpty() ? a.titulo + QStringLiteral(": ") + a.texto : a.texto;
        r.append({std::max(a.inicio, de), std::min(fim, ate), nome, a.ativo()});
    }
    std::stable_sort(r.begin(), r.end(), [](const FaixaAlarme &x, const FaixaAlarme &y) { return x.de < y.de; });
    return r;
}
