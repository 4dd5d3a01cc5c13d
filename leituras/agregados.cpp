/*
 * Rolls readings into fixed-width buckets and merges buckets. Agregado::acumula adds one reading.
 * Agregado::junta merges another bucket under the same rules for ties. Agregador keeps one open
 * bucket per width and hands a bucket to the output when a reading falls outside it. Once the
 * output refuses a bucket, Agregador stops for good.
 */
#include "leituras/agregados.h"

#include <algorithm>

void Agregado::acumula(qint64 instante, std::optional<double> numero, qint64 intervaloLeitura)
{
    // A reading without a number still raises intervalo.
    intervalo = std::max(intervalo, intervaloLeitura);
    if (!numero) {
        ++nulos;
        return;
    }
    const double x = *numero;
    // The first number sets every statistic, since their zeros mean nothing while contagem is 0.
    if (contagem == 0) {
        soma = minimo = maximo = primeiro = ultimo = x;
        tPrimeiro = tUltimo = instante;
    } else {
        soma += x;
        minimo = std::min(minimo, x);
        maximo = std::max(maximo, x);
        // Strict < keeps the earlier-given of two numbers at the same instant as first; >= makes
        // the later-given one last.
        if (instante < tPrimeiro) {
            primeiro = x;
            tPrimeiro = instante;
        }
        if (instante >= tUltimo) {
            ultimo = x;
            tUltimo = instante;
        }
    }
    ++contagem;
}

void Agregado::junta(const Agregado &o)
{
    intervalo = std::max(intervalo, o.intervalo);
    nulos += o.nulos;
    // An other bucket without numbers adds only its nulos and its intervalo.
    if (o.contagem == 0)
        return;
    if (contagem == 0) {
        soma = o.soma;
        minimo = o.minimo;
        maximo = o.maximo;
        primeiro = o.primeiro;
        ultimo = o.ultimo;
        tPrimeiro = o.tPrimeiro;
        tUltimo = o.tUltimo;
    } else {
        soma += o.soma;
        minimo = std::min(minimo, o.minimo);
        maximo = std::max(maximo, o.maximo);
        if (o.tPrimeiro < tPrimeiro) {
            primeiro = o.primeiro;
            tPrimeiro = o.tPrimeiro;
        }
        if (o.tUltimo >= tUltimo) {
            ultimo = o.ultimo;
            tUltimo = o.tUltimo;
        }
    }
    contagem += o.contagem;
}

qint64 inicioBalde(qint64 instante, qint64 passo)
{
    // % truncates toward zero, so a negative instant leaves a negative remainder, and adding passo
    // aligns it downward. With instante -1 and passo 60000, the remainder is -1 and the start is
    // -60000.
    const qint64 resto = instante % passo;
    return instante - (resto < 0 ? resto + passo : resto);
}

bool Agregador::acumula(qint64 item, qint64 instante, std::optional<double> numero, qint64 intervalo)
{
    if (!m_ok)
        return false;
    for (std::size_t k = 0; k < kPassosAgregado.size(); ++k) {
        Agregado &a = m_abertos[k];
        const qint64 passo = kPassosAgregado[k];
        const qint64 inicio = inicioBalde(instante, passo);
        // A different item or bucket start closes only that width's bucket. With a minute bucket
        // at 60000 and an hour bucket at 0, an instant of 120000 closes the minute bucket and
        // keeps the hour one.
        if (m_temAbertos && (a.item != item || a.inicio != inicio)) {
            if (!m_saida(a)) {
                m_ok = false;
                return false;
            }
            a = {};
        }
        // After a reset, passo is 0, which marks the bucket to be filled in anew.
        if (!m_temAbertos || a.passo == 0) {
            a.item = item;
            a.passo = passo;
            a.inicio = inicio;
        }
        a.acumula(instante, numero, intervalo);
    }
    m_temAbertos = true;
    return true;
}

bool Agregador::conclui()
{
    if (!m_ok)
        return false;
    // Once m_temAbertos is set, every width has a filled bucket, so each one is handed on.
    if (m_temAbertos) {
        for (const Agregado &a : m_abertos) {
            if (!m_saida(a)) {
                m_ok = false;
                return false;
            }
        }
    }
    m_temAbertos = false;
    // After conclui, the next acumula opens fresh buckets.
    m_abertos = {};
    return true;
}
