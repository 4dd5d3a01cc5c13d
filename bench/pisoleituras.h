#pragma once
// The floors of the readings database's benchmarks: the same work on the same schema, PRAGMAs and
// values through SQLite's C API alone, with nothing of the program's in the loop. What the program
// spends beyond them is its own cost.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

// A point of a series as the floor reads it.
struct PontoPiso
{
    std::int64_t instante;
    double valor;
    bool nulo;
};

// An open readings file for the floors (the program's PRAGMAs; the schema made when new).
class BancoPiso
{
public:
    explicit BancoPiso(const std::string &arquivo);
    ~BancoPiso();
    BancoPiso(const BancoPiso &) = delete;
    BancoPiso &operator=(const BancoPiso &) = delete;
    bool valido() const { return m_db != nullptr; }
    sqlite3 *db() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// One value as the benchmarks make it: reading k of item i (the program's bench builds the same).
double valorPiso(int k, int i);

// Writes readings [primeira, primeira + n) of `itens` items, `passo` ms apart from `inicio`, in one
// transaction: the readings' rows, then each item's values in a row by INSERTs of 32 rows. The
// station and the items are made by the first call. The values are prepared before the clock starts,
// as the program's records are; the milliseconds of the writes alone are returned (negative: failed),
// and in `cpu` the process' CPU milliseconds over them.
double ingestPiso(BancoPiso &banco, int itens, int primeira, int n, std::int64_t inicio, std::int64_t passo,
                  double *cpu);

// A series by one join of the station's readings in the range with the item's values, oldest first.
std::vector<PontoPiso> seriePiso(BancoPiso &banco, std::int64_t item, std::int64_t de, std::int64_t ate);

// The CSV export of the station `estacao` (its id) over [de, ate] into `destino` by a C writer:
// the same bytes as the program's (heading, local times, numbers with the decimal comma, texts
// quoted or neutralised by the same rules), read in batches of readings, one key range per item.
// The milliseconds taken, or a negative number on a failure.
double exportaPiso(BancoPiso &banco, std::int64_t estacao, std::int64_t de, std::int64_t ate,
                   const std::string &destino);
