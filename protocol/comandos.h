#pragma once
// The station commands the program sends of its own accord, and the rules that go with them: one
// home for the session, the page, the collection round and the report. Core layer.

#include <QString>

// The block of variables ("Leitura", a round's reading, the report) and the parameters.
inline const QString kComandoBloco = QStringLiteral("3,3,3,3");
inline const QString kComandoParametros = QStringLiteral("7,7,7,7");

// "Geral": the pause between the variables and the parameters, in ms.
inline constexpr int kPausaGeral = 500;

// A report answer of this many characters or fewer is no report (silence, a short error reply).
inline constexpr int kRelatorioMinimo = 9;

// Whether a report exchange's answer is a report to show.
inline bool ehRelatorio(const QString &resposta)
{
    return resposta.size() > kRelatorioMinimo;
}
