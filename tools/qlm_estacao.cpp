// qlm-estacao: a simulated MTQ station on a pseudo-terminal, for training and tests.

#include "estacaosimulada.h"
#include "opcoesestacao.h"
#include "ptymestre.h"

#include <QCoreApplication>

// Runs a simulated station on a pseudo-terminal. It parses the station and line options, and exits
// with status 2 if aplicaOpcoesEstacao or preparaLinha reports a failure, before any signal is
// connected. Bytes read from the pty master reach EstacaoSimulada::recebe. Its responde output
// goes back out through PtyMestre::envia, and its anota notes join the pty's wire log. The Qt
// event loop then carries all traffic, and its exit code is returned.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qlm-estacao"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Estação MTQ simulada num pseudo-terminal. Escreve em stdout o caminho do dispositivo; aponte\n"
                       "a porta do QLM para ele (seção #9# do QLM.INI, por exemplo COM1=/dev/pts/3) ou use --link.\n"
                       "Responde só à sua letra e identificador:\n"
                       "  ENQ 3,3,3,3        bloco de variáveis  V/v1/v2/.../\n"
                       "  ENQ 7,7,7,7 + 0    parâmetros          P/p1/p2/.../\n"
                       "  ENQ 1,2, n,valor   grava o parâmetro n e responde Pn=valor OK\n"
                       "  & 3,3,3,3          relatório de várias linhas"));
    parser.addHelpOption();
    adicionaOpcoesEstacao(parser);
    adicionaOpcoesLinha(parser);
    parser.process(app);

    EstacaoSimulada estacao;
    PtyMestre pty;
    if (!aplicaOpcoesEstacao(parser, estacao) || !preparaLinha(parser, pty))
        return 2;
    QObject::connect(&pty, &PtyMestre::recebido, &estacao, &EstacaoSimulada::recebe);
    QObject::connect(&estacao, &EstacaoSimulada::responde, &pty, &PtyMestre::envia);
    QObject::connect(&estacao, &EstacaoSimulada::anota, &pty, &PtyMestre::anota);
    return app.exec();
}
