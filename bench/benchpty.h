#pragma once
// A raw pseudo-terminal for the benchmarks: the program under test opens `caminhoEscravo()` as
// its port, the benchmark plays the far end on `mestre()`, which blocks. A pair that cannot be
// made ends the benchmark with the reason.

#include "ptycru.h"

#include <cstdio>
#include <cstdlib>

struct BenchPty : PtyCru
{
    BenchPty()
    {
        QString erro;
        if (!abre(PtyCru::Mestre::Bloqueante, &erro)) {
            std::fprintf(stderr, "pseudo-terminal: %s\n", qPrintable(erro));
            std::exit(1);
        }
    }
};
