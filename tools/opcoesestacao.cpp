#include "opcoesestacao.h"

#include "estacaosimulada.h"
#include "ptymestre.h"

#include <cstdio>

namespace {
QStringList lista(const QString &texto)
{
    return texto.isEmpty() ? QStringList{} : texto.split(QLatin1Char(','));
}

bool inteiro(const QCommandLineParser &parser, const QString &nome, int minimo, int *valor)
{
    bool ok = false;
    const int v = parser.value(nome).toInt(&ok);
    if (!ok || v < minimo) {
        std::fprintf(stderr, "valor inválido para --%s: %s\n", qPrintable(nome), qPrintable(parser.value(nome)));
        return false;
    }
    *valor = v;
    return true;
}
} // namespace

void adicionaOpcoesLinha(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("link"),
                      QStringLiteral("Cria um link simbólico <caminho> para o pseudo-terminal (apagado ao sair)."),
                      QStringLiteral("caminho")});
    parser.addOption({QStringLiteral("baud"),
                      QStringLiteral("Espaça os caracteres enviados como numa linha de <bps> (10 bits por "
                                     "caractere); 0 envia o mais rápido possível."),
                      QStringLiteral("bps"), QStringLiteral("0")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("verbose")},
                      QStringLiteral("Mostra em stderr tudo o que passa na linha, com hora.")});
}

void adicionaOpcoesEstacao(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("letra"), QStringLiteral("Letra da estação, de B a Z."), QStringLiteral("letra"),
                      QStringLiteral("B")});
    parser.addOption({QStringLiteral("ident"), QStringLiteral("Identificador da estação."), QStringLiteral("ident"),
                      QStringLiteral("0001")});
    parser.addOption({QStringLiteral("variaveis"),
                      QStringLiteral("Bloco de variáveis, valores separados por vírgula (resposta a 3,3,3,3)."),
                      QStringLiteral("v1,v2,..."),
                      QStringLiteral("3.42,18.75,4.2,221,12.6,31.4,15342,871,LIGADA,DESLIGADA,0,12.8,-71,0,MTQ-3.2")});
    parser.addOption({QStringLiteral("parametros"),
                      QStringLiteral("Parâmetros, valores separados por vírgula (resposta a 7,7,7,7)."),
                      QStringLiteral("p1,p2,..."), QStringLiteral("10,20,30,40,50,60,70,80,90,100")});
    parser.addOption({QStringLiteral("atraso"),
                      QStringLiteral("Tempo em ms entre o fim do pedido e o início da resposta."), QStringLiteral("ms"),
                      QStringLiteral("100")});
}

bool aplicaOpcoesEstacao(const QCommandLineParser &parser, EstacaoSimulada &estacao)
{
    const QString letra = parser.value(QStringLiteral("letra"));
    if (letra.size() != 1) {
        std::fprintf(stderr, "--letra deve ser um só caractere\n");
        return false;
    }
    int atraso = 0;
    if (!inteiro(parser, QStringLiteral("atraso"), 0, &atraso))
        return false;
    estacao.setLetra(letra.at(0));
    estacao.setIdent(parser.value(QStringLiteral("ident")));
    estacao.setVariaveis(lista(parser.value(QStringLiteral("variaveis"))));
    estacao.setParametros(lista(parser.value(QStringLiteral("parametros"))));
    estacao.setAtraso(atraso);
    return true;
}

bool preparaLinha(const QCommandLineParser &parser, PtyMestre &pty)
{
    int baud = 0;
    if (!inteiro(parser, QStringLiteral("baud"), 0, &baud))
        return false;
    pty.setBaud(baud);
    pty.setVerbose(parser.isSet(QStringLiteral("verbose")));
    QString erro;
    if (!pty.cria(&erro)) {
        std::fprintf(stderr, "não foi possível criar o pseudo-terminal: %s\n", qPrintable(erro));
        return false;
    }
    if (parser.isSet(QStringLiteral("link"))) {
        instalaLimpezaLinks();
        if (!pty.criaLink(parser.value(QStringLiteral("link")), &erro)) {
            std::fprintf(stderr, "não foi possível criar o link: %s\n", qPrintable(erro));
            return false;
        }
    }
    std::printf("%s\n", qPrintable(pty.caminhoEscravo()));
    std::fflush(stdout);
    return true;
}
