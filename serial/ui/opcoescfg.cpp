/*
 * Holds the eight option groups the settings dialog builds its radio buttons from, and reads an
 * option index out of a settings string. Each group owns one 1-based character of that string, and
 * indiceOpcao turns that character into the button to check.
 */
#include "serial/ui/opcoescfg.h"

// Built once, on the first call; the reference stays valid for the rest of the program.
const std::array<GrupoOpcoes, 8> &gruposOpcoes()
{
    // Per entry: group name, frame name, title, labels, position in the string, and the index
    // checked when the dialog is built.
    static const std::array<GrupoOpcoes, 8> grupos{{
        {QStringLiteral("OptCOM"),
         QStringLiteral("FrameCOM"),
         QStringLiteral("COM "),
         {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")},
         1,
         1},
        {QStringLiteral("OptVeloc"),
         QStringLiteral("FrameVeloc"),
         QStringLiteral("Velocidade"),
         {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("9600"), QStringLiteral("14400"),
          QStringLiteral("19200")},
         2,
         0},
        {QStringLiteral("OptParity"),
         QStringLiteral("FrameParity"),
         QStringLiteral("Paridade"),
         {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")},
         3,
         0},
        {QStringLiteral("OptBit"),
         QStringLiteral("FrameBit"),
         QStringLiteral("Bits"),
         {QStringLiteral("7"), QStringLiteral("8")},
         4,
         1},
        {QStringLiteral("OptStopBit"),
         QStringLiteral("FrameStopBit"),
         QStringLiteral("Stop Bits"),
         {QStringLiteral("1"), QStringLiteral("2")},
         5,
         0},
        {QStringLiteral("OptEcho"),
         QStringLiteral("FrameEcho"),
         QStringLiteral("Echo"),
         {QStringLiteral("On"), QStringLiteral("Off")},
         6,
         1},
        {QStringLiteral("OptModo"),
         QStringLiteral("FrameModo"),
         QStringLiteral("Modo de Conexão"),
         {QStringLiteral("Local"), QStringLiteral("Modem")},
         7,
         0},
        {QStringLiteral("OptDiscagem"),
         QStringLiteral("FrameDiscagem"),
         QStringLiteral("Discagem"),
         {QStringLiteral("Tom"), QStringLiteral("Pulso")},
         8,
         0},
    }};
    return grupos;
}

int indiceOpcao(const QString &cfg, int posicao, int numOpcoes)
{
    int valor = 0;
    // A position past the string's end counts as "0".
    if (posicao >= 1 && posicao <= cfg.size()) {
        const QChar c = cfg.at(posicao - 1);
        if (c >= u'0' && c <= u'9')
            valor = c.unicode() - u'0';
    }
    // A digit beyond the labels answers -1, which MarcaOpcoes skips: "7" for the five speeds gives
    // -1.
    return valor < numOpcoes ? valor : -1;
}
