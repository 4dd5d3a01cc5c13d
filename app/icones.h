#pragma once
// Toolbar icons: the desktop's icon theme when it has the icon, otherwise a small picture drawn
// here, so the buttons read the same on a machine without any theme. Widget layer.

#include <QIcon>

enum class Icone {
    Configuracoes,
    Abrir,
    Imprimir,
    Gravar,
    Relatorio,
    Disca,
    DesligaFone,
    Terminal,
    TelaPersonalizada,
    Programa,
};

// Theme name first, drawn fallback second.
QIcon iconeComando(Icone qual);
// Only the drawn picture (tests and the splash use it).
QIcon iconeDesenhado(Icone qual);
// Lets the theme lookup fall back to a theme that is installed (Adwaita, then hicolor) when the
// platform names none; call once after QApplication exists.
void preparaTemaIcones();
