#pragma once
// The floor of forwarding: a local readings file sent to the server's schema with SQLite's and
// libpq's C interfaces alone, batch by batch as the forwarder sends them (each batch one
// transaction: its readings and its values by binary COPY, the program's mark moved).

#include <string>

// Forwards every reading of the local file `arquivo` to the database `conninfo` (its schema and
// month partitions made beforehand) in batches of `porLote` readings, under a program row of its
// own. The milliseconds taken, or a negative number on a failure (said on stderr). `valores`
// gets the number of values sent.
double encaminhaPiso(const std::string &arquivo, const std::string &conninfo, int porLote, long long *valores);
