#pragma once
// What the serial settings dialog shows for a settings string and writes back: its eight option
// groups, the option a position selects, and the modem flag the dialog derives. Pure functions.

#include <QString>
#include <QStringList>

#include <array>

struct GrupoOpcoes
{
    QString nome;    // option group: "OptCOM"
    QString moldura; // its frame: "FrameCOM", "FrameEcho"...
    QString titulo;  // frame caption
    QStringList opcoes;
    int posicao = 0; // 1-based position in CfgSerial
    int desenho = 0; // option selected in the window's design
};

const std::array<GrupoOpcoes, 8> &gruposOpcoes();

// The option a position of cfg selects: the numeric value of its character (an empty or
// non-numeric position counts as 0), or -1 when the group has no such option.
int indiceOpcao(const QString &cfg, int posicao, int numOpcoes);
