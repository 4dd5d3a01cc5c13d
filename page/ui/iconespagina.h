#pragma once
// Pictures of the custom page's toolbar buttons, drawn here so they look the same on every
// machine. Widget layer.

#include <QIcon>

enum class IconePagina {
    Configura,  // a table with a pencil
    Parametros, // a list of settings sliders
    Leitura,    // a gauge
    Geral,      // a gauge over a list
    Edita,      // a pencil writing a title
    Envia,      // an arrow leaving for the station
    Automatica, // a clock with a turning arrow: readings on a timer
};

// The picture at 16, 24, 32 and 48 pixels.
QIcon iconePagina(IconePagina qual);
