#pragma once
// Command-line options the station and the modem share.

#include <QCommandLineParser>

class EstacaoSimulada;
class PtyMestre;

void adicionaOpcoesLinha(QCommandLineParser &parser);
void adicionaOpcoesEstacao(QCommandLineParser &parser);
// false with a message on stderr when an option is invalid.
bool aplicaOpcoesEstacao(const QCommandLineParser &parser, EstacaoSimulada &estacao);
// Creates the pty, applies --baud/--verbose/--link and prints the slave path on stdout.
bool preparaLinha(const QCommandLineParser &parser, PtyMestre &pty);
