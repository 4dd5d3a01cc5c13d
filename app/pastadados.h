#pragma once
// Where the program keeps "QLM.INI" and the station files. Core layer (QtCore only).
//
// - `--pasta DIR` names the folder: it is created when missing.
// - Otherwise a program folder that can be written and already holds "QL_DAT.INI" or "QLM.INI"
//   (a build, a copy on a USB stick) is used as it is: the portable program.
// - Otherwise (an installed program) the user's data folder is used, created on first start.
// A folder chosen without "QL_DAT.INI" gets a copy of the defaults, so that the first start
// can create "QL_STD.DAT" from them and ask for the serial settings.

#include <QString>

struct LugaresPasta
{
    QString pastaExecutavel; // the executable's folder
    QString pastaOpcao;      // the `--pasta` argument; empty when not given
    QString pastaUsuario;    // the user's data folder (QStandardPaths::AppDataLocation)
    QString pastaPadroes;    // the installed defaults (share/qlm beside bin/)
};

struct EscolhaPasta
{
    enum class Modo { Opcao, Portatil, Usuario };
    QString pasta; // absolute, clean; empty when erro is set
    Modo modo = Modo::Portatil;
    QString erro; // why the folder cannot be used, in Portuguese
};

EscolhaPasta escolhePasta(const LugaresPasta &lugares);

// The installed defaults seen from an executable installed in bin/: share/qlm.
QString pastaPadroesInstalados(const QString &pastaExecutavel);
