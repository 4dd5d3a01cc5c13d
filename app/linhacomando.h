#pragma once
// The program's command line, answered in Portuguese: `--pasta DIR`, `--help`, `--version`.
// Core layer (QtCore only); the toolkit's own options (-platform...) are taken out before.

#include <QString>
#include <QStringList>

struct OpcoesLinha
{
    bool ajuda = false;
    bool versao = false;
    QString pasta; // empty when not given
    QString erro;  // an unknown option or a missing value, in Portuguese
};

// argumentos[0] is the program's name, as in QCoreApplication::arguments().
OpcoesLinha leOpcoes(const QStringList &argumentos);
QString textoAjuda(const QString &programa);
// The arguments without the toolkit's own options (-platform offscreen, -style X, -reverse...),
// for a reading before the toolkit has started.
QStringList semOpcoesDoToolkit(const QStringList &argumentos);
QString textoVersao(const QString &versao);
