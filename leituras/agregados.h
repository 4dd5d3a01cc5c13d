#pragma once
// Rollups of an item's numbers: per bucket of a fixed width aligned on UTC, how many readings had a
// number and how many had none, and the sum, lowest, highest, first and last number with the
// times of the first and last. They keep every extreme and every silence of a long range in a
// few thousand rows (RRDtool's consolidation), so a year draws as fast as a day. Kept by the
// readings database (esquema.h, version 6) and by the readings server. Core layer (QtCore only).

#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

// The bucket widths kept, ms, finest first.
inline constexpr std::array<qint64, 2> kPassosAgregado = {60'000, 3'600'000};

struct Agregado
{
    qint64 item = 0;
    qint64 passo = 0;    // the bucket's width, ms
    qint64 inicio = 0;   // its start, UTC ms, a multiple of passo
    qint64 contagem = 0; // readings with a number
    qint64 nulos = 0;    // readings without one ("Sem Registro", no number)
    // Of the numbers; meaningless while contagem is 0.
    double soma = 0;
    double minimo = 0;
    double maximo = 0;
    double primeiro = 0;
    double ultimo = 0;
    qint64 tPrimeiro = 0; // UTC ms of the first and of the last number
    qint64 tUltimo = 0;
    qint64 intervalo = 0; // the longest timed reading interval among its readings, ms; 0 for none

    // One more reading. Of two numbers at the same instant, the one given first is the first and
    // the one given last the last.
    void acumula(qint64 instante, std::optional<double> numero, qint64 intervaloLeitura);
    // Another bucket of the same item and start, as the database merges two rows.
    void junta(const Agregado &outro);
    bool operator==(const Agregado &) const = default;
};

// The start of the bucket of `passo` ms that holds `instante` (also before 1970).
qint64 inicioBalde(qint64 instante, qint64 passo);

// Turns one item's values after another, each item's in time order, into buckets of every width
// of kPassosAgregado, handing each bucket on when a value falls outside it. A value out of order
// only opens its bucket again: the buckets handed on then merge (Agregado::junta), as the
// database's rows do.
class Agregador
{
public:
    // False stops the work: acumula and conclui answer false from then on.
    using Saida = std::function<bool(const Agregado &)>;
    explicit Agregador(Saida saida) : m_saida(std::move(saida)) {}

    bool acumula(qint64 item, qint64 instante, std::optional<double> numero, qint64 intervalo);
    // Hands on the buckets still open.
    bool conclui();

private:
    Saida m_saida;
    std::array<Agregado, kPassosAgregado.size()> m_abertos{};
    bool m_temAbertos = false;
    bool m_ok = true;
};
