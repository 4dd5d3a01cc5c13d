#pragma once
// The whole program in the terminal view, as a technician leaves it (bench_terminal --programa):
// qlm started from a folder of its own whose station file opens on the terminal, its COM1 the
// slave of a pseudo-terminal, under the display the benchmark runs on (Xvfb). Prints its resident
// memory at rest and its CPU share, and the X server's, while a station streams text at `baud`
// for `segundos`; three runs and their medians. Targets: <= 45 MB, <= 1.0 % (X server <= 0.75 %).

#include <QString>

// 0 when every run could be measured.
int medeProgramaTerminal(const QString &qlm, const QString &estacaoModelo, int baud, int segundos);
