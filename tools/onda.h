#pragma once
// Moving values for the simulated station: each numeric variable follows a slow sine around its
// configured value with a little noise, and one variable, the level, swings between two values so
// that it crosses a conditional item's limits. The values are a function of the simulated time and
// the seed only, so a test or a screenshot gets the same run again.

#include <QString>
#include <QStringList>

struct Onda
{
    bool ativa = false;
    quint32 semente = 1;
    double periodoS = 300; // simulated seconds of a variable's wave (each gets 0.7 to 1.3 times it)
    int nivelPosicao = 1;  // block position of the level, 1-based; 0 for none
    double nivelMinimo = 0.4;
    double nivelMaximo = 5.2;
};

// The block at ms simulated milliseconds after the start. A value that is not a plain decimal
// number ("LIGADA", "MTQ-3.2") stays as it is; a number keeps its count of decimals, and 0 stays 0.
QStringList valoresOnda(const QStringList &base, const Onda &onda, qint64 ms);

// "pos:min:max", as --nivel takes it; false when it does not read.
bool leNivel(const QString &texto, Onda *onda);
