#pragma once
// A station's answer to a block or parameter request turned into a comma-separated record: the
// "/" counted first, then turned into commas, and CR, LF and blanks dropped. Field k + 1 of the
// record is the value after the k-th "/". Core layer (QtCore only).

#include <QString>
#include <QStringList>

struct RespostaPreparada
{
    int barras = 0;     // "/" in the answer as received; commas already there are not counted
    QString registro;   // the prepared record
    QStringList campos; // its fields as LeCampo reads them, field 1 first

    // Field n (1-based) as LeCampo reads it; empty past the last field.
    QString campo(int n) const { return n >= 1 && n <= campos.size() ? campos[n - 1] : QString(); }
    // Values the answer reports: one per "/" but the first (0 when there are fewer than two).
    int quantidade() const { return barras > 1 ? barras - 1 : 0; }
};

RespostaPreparada PreparaResposta(const QString &resposta);
