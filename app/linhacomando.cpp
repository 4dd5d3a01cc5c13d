/*
 * Parses the program's own command line with QCommandLineParser: three options, with every error
 * message written in Portuguese. semOpcoesDoToolkit strips the Qt toolkit's options beforehand, so
 * leOpcoes can run even before QApplication exists. textoAjuda and textoVersao build the terminal
 * text for --help and --version.
 */
#include "app/linhacomando.h"

#include <QCommandLineParser>

namespace {

// One option known by three names: "-h", "--help" and "--ajuda".
const QCommandLineOption kAjuda({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")},
                                QStringLiteral("Mostra esta ajuda e termina."));
const QCommandLineOption kVersao({QStringLiteral("v"), QStringLiteral("version"), QStringLiteral("versao")},
                                 QStringLiteral("Mostra a versão e termina."));
const QCommandLineOption kPasta(QStringLiteral("pasta"), QStringLiteral("Pasta das configurações e estações."),
                                QStringLiteral("PASTA"));

} // namespace

OpcoesLinha leOpcoes(const QStringList &argumentos)
{
    OpcoesLinha r;
    QCommandLineParser parser;
    // "-pasta DIR" and "-help" are read as long options instead of as clusters of one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(kAjuda);
    parser.addOption(kVersao);
    parser.addOption(kPasta);
    // The parser's own messages are in English; only which fault it found is taken from it.
    if (!parser.parse(argumentos)) {
        const QStringList desconhecidas = parser.unknownOptionNames();
        // A failed parse with no unknown name can only come from an option missing its value, and
        // only --pasta takes a value.
        if (!desconhecidas.isEmpty())
            r.erro = QStringLiteral("Opção desconhecida: %1").arg(desconhecidas.first());
        else
            r.erro = QStringLiteral("A opção --pasta precisa de uma pasta: --pasta PASTA");
        // On a parse error the other fields keep their defaults.
        return r;
    }
    r.ajuda = parser.isSet(kAjuda);
    r.versao = parser.isSet(kVersao);
    r.pasta = parser.value(kPasta);
    // Catches "--pasta=", which the parser accepts with an empty value. Only one error is kept;
    // the --pasta check comes first.
    if (parser.isSet(kPasta) && r.pasta.isEmpty())
        r.erro = QStringLiteral("A opção --pasta precisa de uma pasta: --pasta PASTA");
    else if (!parser.positionalArguments().isEmpty())
        r.erro = QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first());
    return r;
}

QStringList semOpcoesDoToolkit(const QStringList &argumentos)
{
    static const QStringList comValor{QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
                                      QStringLiteral("platformtheme"), QStringLiteral("plugin"),
                                      QStringLiteral("style"),         QStringLiteral("stylesheet"),
                                      QStringLiteral("session"),       QStringLiteral("display"),
                                      QStringLiteral("geometry"),      QStringLiteral("qwindowgeometry"),
                                      QStringLiteral("qwindowtitle"),  QStringLiteral("qwindowicon"),
                                      QStringLiteral("title"),         QStringLiteral("name")};
    static const QStringList semValor{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList r;
    // i > 0 keeps argv[0], the program name, even if it looks like an option.
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos.at(i);
        QString nome = a;
        // Removes every leading dash, so "-style" and "--style" both give "style".
        while (nome.startsWith(QLatin1Char('-')))
            nome.remove(0, 1);
        const qsizetype igual = nome.indexOf(QLatin1Char('='));
        // left(-1) returns the whole string, so a name with no "=" is looked up as it is. For
        // "-style=fusion", igual is 5 and "style" is found.
        if (i > 0 && a.startsWith(QLatin1Char('-')) && comValor.contains(nome.left(igual))) {
            if (igual < 0)
                ++i; // its value follows
            continue;
        }
        // Flags without a value must match the whole name; "-reverse=x" is kept.
        if (i > 0 && a.startsWith(QLatin1Char('-')) && semValor.contains(nome))
            continue;
        r << a;
    }
    return r;
}

QString textoAjuda(const QString &programa)
{
    // %1 is the program name as typed in the usage line.
    return QStringLiteral("Uso: %1 [opções]\n"
                          "Monitor Eletrônico de Equipamentos Microprocessados MTQ.\n"
                          "\n"
                          "Opções:\n"
                          "  --pasta PASTA    guarda \"QLM.INI\" e os arquivos de estação em PASTA\n"
                          "                   (criada se não existir)\n"
                          "  -h, --help       mostra esta ajuda e termina\n"
                          "  -v, --version    mostra a versão e termina\n"
                          "\n"
                          "Sem --pasta, um programa numa pasta gravável que já tem \"QL_DAT.INI\" ou\n"
                          "\"QLM.INI\" usa a própria pasta; um programa instalado usa a pasta de dados\n"
                          "do usuário (~/.local/share/Quelmar/QLM).\n")
        .arg(programa);
}

QString textoVersao(const QString &versao)
{
    // %1 is the version string, placed after the program name.
    return QStringLiteral("QLM %1 — Monitor Eletrônico de Equipamentos Microprocessados MTQ\n"
                          "Quelmar Controles Eletrônicos Ltda\n")
        .arg(versao);
}
