#pragma once
// Toolbar and window icons, drawn here rather than taken from the desktop's theme: a theme's
// generic pictures (a "document" for the report, a "spreadsheet" for the custom page) say little
// about the commands, and they differ from one machine to the next. Widget layer.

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

// The picture at 16, 24, 32 and 48 pixels.
QIcon iconeComando(Icone qual);
// Lets the toolkit's own theme lookups (the file dialog's folders...) fall back to a theme that
// is installed (Adwaita) when the platform names none; call once after QApplication exists.
void preparaTemaIcones();
