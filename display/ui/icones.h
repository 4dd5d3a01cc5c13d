#pragma once
// Pictures of the configuration dialog's toolbar, drawn here like the main window's. Widget layer.

#include <QIcon>

enum class IconeCfgTela { Insere, Deleta, Troca, Novo };

// The picture at 16, 24, 32 and 48 pixels.
QIcon iconeCfgTela(IconeCfgTela qual);
