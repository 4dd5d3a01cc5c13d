#include "leituras/tendencia.h"

#include "store/fields.h"
#include "store/numtext.h"

#include <algorithm>

namespace {
constexpr qint64 kPassosLacuna = 3; // usual steps that a silence may last before the line breaks

// The open run of one column: indexes of its first, lowest, highest and last point.
struct Balde
{
    qsizetype primeiro = -1;
    qsizetype menor = -1;
    qsizetype maior = -1;
    qsizetype ultimo = -1;
};
} // namespace

QList<PontoSerie> decimaSerie(const QList<PontoSerie> &pontos, qint64 de, qint64 ate, int colunas, qint64 lacunaMaxima)
{
    QList<PontoSerie> out;
    if (colunas <= 0 || ate < de)
        return out;
    const double largura = double(ate - de + 1) / colunas;
    Balde balde;
    qint64 colunaBalde = -1;
    auto esvazia = [&] {
        if (balde.primeiro < 0)
            return;
        qsizetype ordem[4] = {balde.primeiro, balde.menor, balde.maior, balde.ultimo};
        std::sort(std::begin(ordem), std::end(ordem));
        const qsizetype *fim = std::unique(std::begin(ordem), std::end(ordem));
        for (const qsizetype *i = std::begin(ordem); i != fim; ++i)
            out.append(pontos[*i]);
        balde = {};
    };
    auto quebra = [&](qint64 instante) {
        esvazia();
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
        if (anterior >= 0 && lacunaMaxima > 0 && p.instante - pontos[anterior].instante > lacunaMaxima)
            quebra(pontos[anterior].instante + 1);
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
