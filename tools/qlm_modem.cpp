// qlm-modem: a simulated Hayes modem with a station behind it, on a pseudo-terminal.

#include "modemsimulado.h"
#include "opcoesestacao.h"
#include "ptymestre.h"

#include <QCoreApplication>

#include <cstdio>

// Runs a simulated Hayes modem, with its own station, on a pseudo-terminal. Station options are
// applied to modem.estacao() first, then each --numero rule in the order given, and any failure
// exits with status 2. The three millisecond options must parse as integers and be non-negative,
// so --guarda=abc or --queda=-1 prints one error line and exits with 2. Echo starts on unless
// --sem-eco is set. The modem is fully configured before preparaLinha sets up the line. Only then
// are the pty's bytes wired to recebe, and the modem's envia and anota back to the pty, before the
// event loop runs.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qlm-modem"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Modem Hayes simulado num pseudo-terminal, com uma estação MTQ simulada do outro lado da\n"
                       "chamada. Escreve em stdout o caminho do dispositivo. Comandos: ATE0/ATE1, ATDT/ATDP<número>,\n"
                       "ATH, ATZ, ATO; \"+++\" seguido de silêncio volta ao modo de comando. Respostas entre CR LF."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("numero"),
         QStringLiteral("Resultado da discagem para um número, por exemplo 555=BUSY ou \"556=NO CARRIER\", e a "
                        "estação que atende nele, depois de \";\": letra=, ident=, variaveis=, parametros=, "
                        "atraso=, semente=, alarme= (o resto vem das opções da estação), ou muda (a chamada conecta e "
                        "ninguém responde). Resultado vazio: o de --resultado. Por exemplo "
                        "\"5553000=;letra=C;ident=0003;variaveis=1,2,3\" ou \"5555000=;muda\". Pode repetir."),
         QStringLiteral("número=resultado[;chave=valor...]")});
    parser.addOption({QStringLiteral("resultado"), QStringLiteral("Resultado da discagem para os demais números."),
                      QStringLiteral("resultado"), QStringLiteral("CONNECT 9600")});
    parser.addOption({QStringLiteral("atraso-discagem"), QStringLiteral("Duração da discagem em ms."),
                      QStringLiteral("ms"), QStringLiteral("2000")});
    parser.addOption({QStringLiteral("guarda"), QStringLiteral("Silêncio em ms exigido depois de \"+++\"."),
                      QStringLiteral("ms"), QStringLiteral("800")});
    parser.addOption({QStringLiteral("queda"),
                      QStringLiteral("Cada chamada cai sozinha (NO CARRIER) <ms> depois de conectar; 0: nunca."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("sem-eco"), QStringLiteral("Começa com o eco desligado (ATE0).")});
    adicionaOpcoesEstacao(parser);
    adicionaOpcoesLinha(parser);
    parser.process(app);

    ModemSimulado modem;
    PtyMestre pty;
    if (!aplicaOpcoesEstacao(parser, modem.estacao()))
        return 2;
    for (const QString &regra : parser.values(QStringLiteral("numero"))) {
        if (!aplicaRegraNumero(parser, regra, modem))
            return 2;
    }
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    const int queda = parser.value(QStringLiteral("queda")).toInt(&ok3);
    const int atraso = parser.value(QStringLiteral("atraso-discagem")).toInt(&ok1);
    const int guarda = parser.value(QStringLiteral("guarda")).toInt(&ok2);
    if (!ok1 || !ok2 || !ok3 || atraso < 0 || guarda < 0 || queda < 0) {
        std::fprintf(stderr, "--atraso-discagem, --guarda e --queda esperam milissegundos\n");
        return 2;
    }
    modem.setResultadoPadrao(parser.value(QStringLiteral("resultado")));
    modem.setAtrasoDiscagem(atraso);
    modem.setGuarda(guarda);
    modem.setQueda(queda);
    modem.setEco(!parser.isSet(QStringLiteral("sem-eco")));
    if (!preparaLinha(parser, pty))
        return 2;

    QObject::connect(&pty, &PtyMestre::recebido, &modem, &ModemSimulado::recebe);
    QObject::connect(&modem, &ModemSimulado::envia, &pty, &PtyMestre::envia);
    QObject::connect(&modem, &ModemSimulado::anota, &pty, &PtyMestre::anota);
    return app.exec();
}
