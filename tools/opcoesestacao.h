#pragma once
// Command-line options the station and the modem share.

#include <QCommandLineParser>

class EstacaoSimulada;
class ModemSimulado;
class PtyMestre;

void adicionaOpcoesLinha(QCommandLineParser &parser);
void adicionaOpcoesEstacao(QCommandLineParser &parser);
// false with a message on stderr when an option is invalid.
bool aplicaOpcoesEstacao(const QCommandLineParser &parser, EstacaoSimulada &estacao);
// One --numero rule of the modem: "número=resultado", and after it, separated by ";", the station
// behind that number ("letra=C", "ident=0003", "variaveis=1,2,3", "parametros=...", "atraso=ms",
// "semente=n"; the rest as the station options give it) or "muda" for a station that never answers.
// An empty result keeps --resultado. False with a message on stderr when the rule does not read.
bool aplicaRegraNumero(const QCommandLineParser &parser, const QString &regra, ModemSimulado &modem);
// Creates the pty, applies --baud/--verbose/--link and prints the slave path on stdout.
bool preparaLinha(const QCommandLineParser &parser, PtyMestre &pty);
