/*
 * Produces the block of values the simulated station reports at a given simulated time while the
 * wave is on, and reads the --nivel text into an Onda. Every random quantity comes from sorteio,
 * which folds the seed, the variable's position and a counter through mistura, so no state is kept
 * between calls and the same seed and time give the same block. Counters 0 and 1 fix each
 * variable's period and phase; the noise counter moves once per simulated second.
 */
#include "onda.h"

#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {
// An ordinary variable swings by this fraction of its absolute value, e.g. a base of 200 moves
// between 190 and 210 before noise.
constexpr double kAmplitude = 0.05; // of the configured value
constexpr double kRuido = 0.01;     // of the configured value (or of the level's swing)
// The noise counter changes once per 1000 simulated ms, so the noise holds still within each such
// step.
constexpr qint64 kPassoRuidoMs = 1000;

// splitmix64: the same numbers on every platform and Qt version (qHash is seeded per process).
quint64 mistura(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A number in [0, 1) from the seed, the variable and a counter.
double sorteio(quint32 semente, int indice, quint64 n)
{
    const quint64 h = mistura(mistura(mistura(semente) ^ quint64(indice)) ^ n);
    // The top 53 bits fill a double's mantissa exactly, so the result is a multiple of 2^-53 and
    // never reaches 1.
    return double(h >> 11) / double(1ull << 53);
}

QString formata(double v, int decimais)
{
    const double escala = std::pow(10.0, decimais);
    // formata(-0.004, 2) rounds to -0.0 here, which is reset to 0 so it prints "0.00".
    double r = std::round(v * escala) / escala;
    if (r == 0)
        r = 0; // no "-0"
    return QString::number(r, 'f', decimais);
}
} // namespace

QStringList valoresOnda(const QStringList &base, const Onda &onda, qint64 ms)
{
    if (!onda.ativa)
        return base;
    // Group 2 is the digits after the point; "1e3" or " 5" do not match and pass through
    // unchanged.
    static const QRegularExpression numero(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    const double t = double(ms) / 1000.0;
    // Negative times share step 0 with the first second.
    const quint64 passo = quint64(std::max<qint64>(ms, 0) / kPassoRuidoMs);
    QStringList out;
    out.reserve(base.size());
    for (int i = 0; i < base.size(); ++i) {
        const QRegularExpressionMatch m = numero.match(base[i]);
        if (!m.hasMatch()) {
            out << base[i];
            continue;
        }
        const int decimais = int(m.capturedLength(2));
        // Counters 0 and 1 do not depend on time, so a variable keeps its period and phase; with
        // 300 s the period falls between 210 and 390 s.
        const double periodo = onda.periodoS * (0.7 + 0.6 * sorteio(onda.semente, i, 0));
        const double fase = 2 * std::numbers::pi * sorteio(onda.semente, i, 1);
        // Noise in [-1, 1); the counter starts at 2 to stay clear of the period and phase draws.
        const double ruido = 2 * sorteio(onda.semente, i, passo + 2) - 1;
        double v = 0;
        // nivelPosicao is 1-based, so 0 matches no variable.
        if (i + 1 == onda.nivelPosicao) {
            // Twice the period, so that the level moves slower than the rest.
            const double centro = (onda.nivelMinimo + onda.nivelMaximo) / 2;
            const double meio = (onda.nivelMaximo - onda.nivelMinimo) / 2;
            // With 0.4 and 5.2: centre 2.8, half-swing 2.4, so the value runs from 0.4 to 5.2 plus
            // noise of up to 0.024 either way.
            v = centro + meio * std::sin(2 * std::numbers::pi * t / (2 * periodo) + fase) + kRuido * meio * ruido;
        } else {
            const double b = base[i].toDouble();
            // The swing scales with |b|, so a base of 0 stays exactly 0.
            v = b + std::abs(b) * (kAmplitude * std::sin(2 * std::numbers::pi * t / periodo + fase) + kRuido * ruido);
        }
        out << formata(v, decimais);
    }
    return out;
}

bool leNivel(const QString &texto, Onda *onda)
{
    // On any failure the Onda is left untouched; "0:0:0" reads, and min equal to max is accepted.
    const QStringList partes = texto.split(QLatin1Char(':'));
    if (partes.size() != 3)
        return false;
    bool ok[3] = {};
    const int posicao = partes[0].toInt(&ok[0]);
    const double minimo = partes[1].toDouble(&ok[1]);
    const double maximo = partes[2].toDouble(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || posicao < 0 || minimo > maximo)
        return false;
    onda->nivelPosicao = posicao;
    onda->nivelMinimo = minimo;
    onda->nivelMaximo = maximo;
    return true;
}
