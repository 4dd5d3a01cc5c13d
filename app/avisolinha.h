#pragma once
// What the status bar says about a lost port: a "Linha" panel, shown while the port's device is
// waited for and hidden once it is back; a command that finds the line lost says so in "Info".
// Widget layer over ReaberturaPorta.

class MDIForm1;
class QLabel;
class ReaberturaPorta;

// Adds the "Linha" panel to the main window's status bar and answers the reopening's signals.
QLabel *ligaAvisoLinha(MDIForm1 &janela, ReaberturaPorta &reabertura);
