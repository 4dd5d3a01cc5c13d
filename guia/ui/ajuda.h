#pragma once
// The main window's "Ajuda" menu: "Guia do QLM" (F1) opens the guide at the chapter of the window
// in use, "Sobre o QLM" shows the version and what the program is using.

#include "guia/guia.h"

#include <functional>

class QMainWindow;
class QWidget;
class FrmGuia;

// Adds "Ajuda" at the end of the window's menu bar and F1. sobre gives the values of "Sobre o QLM"
// when it is asked for. The guide window is made on the first F1 and kept.
void instalaAjuda(QMainWindow &janela, std::function<SobrePrograma()> sobre);
// The chapter for the window in use under the main window: the focus widget and its parents,
// else the active MDI child; the first that names one (its property "capituloGuia", else its
// class) wins, and the main window's own chapter is the last resort.
QString capituloPara(QMainWindow &janela);
// The guide window of the main window, made on first use and opened at the chapter given.
FrmGuia *abreGuia(QMainWindow &janela, const QString &capitulo);
void mostraSobre(QWidget *pai, const SobrePrograma &sobre);
