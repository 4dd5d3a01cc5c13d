/*
 * Turns the collector's command line into OpcoesColeta with QCommandLineParser and holds its
 * Portuguese help text. leOpcoesColeta stops at a failed parse with only erro set; otherwise it
 * reads every flag and then sets erro for an empty --pasta value or a stray argument, so main must
 * look at erro before ajuda or versao, as it does. textoAjudaColeta is what --help prints, with
 * the program's name put in.
 */
#include "coleta/opcoescoleta.h"

#include <QCommandLineParser>

OpcoesColeta leOpcoesColeta(const QStringList &argumentos)
{
    const QCommandLineOption ajuda({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")},
                                   QStringLiteral("Mostra esta ajuda e termina."));
    const QCommandLineOption versao({QStringLiteral("v"), QStringLiteral("version"), QStringLiteral("versao")},
                                    QStringLiteral("Mostra a versão e termina."));
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Pasta das configurações e estações."),
                                   QStringLiteral("PASTA"));
    const QCommandLineOption agora(QStringLiteral("agora"), QStringLiteral("Faz a ronda uma vez e termina."));
    OpcoesColeta r;
    QCommandLineParser parser;
    // A single dash takes a whole word, so "-pasta X" and "-agora" read as their long forms
    // instead of as clusters of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({ajuda, versao, pasta, agora});
    const QString semPasta = QStringLiteral("A opção --pasta precisa de uma pasta: --pasta PASTA");
    // When the failure names no unknown option, the message given is the one for --pasta without
    // its value.
    if (!parser.parse(argumentos)) {
        const QStringList desconhecidas = parser.unknownOptionNames();
        r.erro =
            desconhecidas.isEmpty() ? semPasta : QStringLiteral("Opção desconhecida: %1").arg(desconhecidas.first());
        return r;
    }
    r.ajuda = parser.isSet(ajuda);
    r.versao = parser.isSet(versao);
    r.agora = parser.isSet(agora);
    r.pasta = parser.value(pasta);
    // An empty text given as the value, as in --pasta "", passes the parse, so it is caught here;
    // without this test it would read the same as no --pasta at all.
    if (parser.isSet(pasta) && r.pasta.isEmpty())
        r.erro = semPasta;
    else if (!parser.positionalArguments().isEmpty())
        r.erro = QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first());
    return r;
}

QString textoAjudaColeta(const QString &programa)
{
    return QStringLiteral("Uso: %1 [--pasta PASTA] [--agora]\n"
                          "Coleta das estações MTQ sem janelas: faz a ronda de coleta no horário escolhido\n"
                          "em \"Ronda de Coleta\" e encaminha as leituras ao servidor, quando houver um.\n"
                          "Escreve uma linha por evento na saída padrão.\n"
                          "\n"
                          "Opções:\n"
                          "  --pasta PASTA    usa \"QLM.INI\", as preferências e o banco de leituras de PASTA\n"
                          "                   (a mesma pasta do qlm)\n"
                          "  --agora          faz a ronda uma vez, agora, e termina\n"
                          "  -h, --help       mostra esta ajuda e termina\n"
                          "  -v, --version    mostra a versão e termina\n"
                          "\n"
                          "Saída com --agora: 0 todas as estações lidas; 1 alguma não lida;\n"
                          "2 configuração ausente ou inválida (motivo na saída de erro);\n"
                          "75 pasta em uso por outro programa.\n"
                          "\n"
                          "Sinais: SIGTERM ou SIGINT terminam depois que a estação em curso desliga;\n"
                          "SIGHUP relê as preferências.\n")
        .arg(programa);
}
