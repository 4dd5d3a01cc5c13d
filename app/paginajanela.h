#pragma once
// A new custom page in the main window: it shows the run's page reading (Programa::leituraPagina),
// whose wait box "Aguarde!" is the window's Form2 with its indicator following the line. Widget
// layer.

class FrmPersonalizada;
class MDIForm1;

// The page, its load sequence done.
FrmPersonalizada *criaFrmPersonalizada(MDIForm1 &janela);
// The run's page readings open the window's wait box from now on.
void ligaEspera(MDIForm1 &janela);
