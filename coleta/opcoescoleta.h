#pragma once
// The collector's command line, answered in Portuguese: `--pasta DIR`, `--agora`, `--help`,
// `--version`. Core layer (QtCore only).

#include <QString>
#include <QStringList>

struct OpcoesColeta
{
    bool ajuda = false;
    bool versao = false;
    bool agora = false; // one round now, then end
    QString pasta;      // empty when not given
    QString erro;       // an unknown option or a missing value, in Portuguese
};

// argumentos[0] is the program's name, as in QCoreApplication::arguments().
OpcoesColeta leOpcoesColeta(const QStringList &argumentos);
QString textoAjudaColeta(const QString &programa);
