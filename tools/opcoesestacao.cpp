/*
 * Declares and applies the command-line options the station and modem simulators share. The
 * adiciona functions only register options and their defaults; the aplica functions run after
 * parsing, check each value with the local helpers and, on the first bad one, print a message on
 * stderr and return false. aplicaRegraNumero gives a number's own station the same base settings
 * through aplicaOpcoesEstacao and then applies the rule's overrides on top. preparaLinha opens the
 * pty, sets up link cleanup before creating the link, and prints the slave path.
 */
#include "opcoesestacao.h"

#include "estacaosimulada.h"
#include "modemsimulado.h"
#include "ptymestre.h"

#include <cstdio>

namespace {
QStringList lista(const QString &texto)
{
    // QString::split on empty text would give one empty item; here it gives none. "1,,2" still
    // gives three items, the middle one empty.
    return texto.isEmpty() ? QStringList{} : texto.split(QLatin1Char(','));
}

// nome serves only the message; valor is written only on success, and minimo itself is accepted.
bool inteiro(const QString &nome, const QString &texto, int minimo, int *valor)
{
    bool ok = false;
    const int v = texto.toInt(&ok);
    if (!ok || v < minimo) {
        std::fprintf(stderr, "valor inválido para %s: %s\n", qPrintable(nome), qPrintable(texto));
        return false;
    }
    *valor = v;
    return true;
}

bool inteiro(const QCommandLineParser &parser, const QString &nome, int minimo, int *valor)
{
    // The option is looked up by its bare name; "--" is added for the message alone.
    return inteiro(QStringLiteral("--") + nome, parser.value(nome), minimo, valor);
}

bool positivo(const QCommandLineParser &parser, const QString &nome, double *valor)
{
    bool ok = false;
    const double v = parser.value(nome).toDouble(&ok);
    // Written as !(v > 0) so NaN is rejected along with zero and negatives, as every comparison
    // with NaN is false.
    if (!ok || !(v > 0)) {
        std::fprintf(stderr, "valor inválido para --%s: %s\n", qPrintable(nome), qPrintable(parser.value(nome)));
        return false;
    }
    *valor = v;
    return true;
}

bool letraValida(const QString &letra)
{
    // Only the length is checked, as one QChar.
    if (letra.size() != 1) {
        std::fprintf(stderr, "a letra da estação deve ser um só caractere: %s\n", qPrintable(letra));
        return false;
    }
    return true;
}
} // namespace

void adicionaOpcoesLinha(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("link"),
                      QStringLiteral("Cria um link simbólico <caminho> para o pseudo-terminal (apagado ao sair)."),
                      QStringLiteral("caminho")});
    // A default of "0" means the value is always present, so inteiro never sees an empty text for
    // --baud.
    parser.addOption({QStringLiteral("baud"),
                      QStringLiteral("Espaça os caracteres enviados como numa linha de <bps> (10 bits por "
                                     "caractere); 0 envia o mais rápido possível."),
                      QStringLiteral("bps"), QStringLiteral("0")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("verbose")},
                      QStringLiteral("Mostra em stderr tudo o que passa na linha, com hora.")});
}

void adicionaOpcoesEstacao(QCommandLineParser &parser)
{
    // These defaults are what parser.value returns when an option is absent, e.g. --nivel reads as
    // "1:0.4:5.2", so the apply step always has a value to check.
    parser.addOption({QStringLiteral("letra"), QStringLiteral("Letra da estação, de B a Z."), QStringLiteral("letra"),
                      QStringLiteral("B")});
    parser.addOption({QStringLiteral("ident"), QStringLiteral("Identificador da estação."), QStringLiteral("ident"),
                      QStringLiteral("0001")});
    parser.addOption({QStringLiteral("variaveis"),
                      QStringLiteral("Bloco de variáveis, valores separados por vírgula (resposta a 3,3,3,3)."),
                      QStringLiteral("v1,v2,..."), EstacaoSimulada::variaveisDemo().join(QLatin1Char(','))});
    parser.addOption({QStringLiteral("parametros"),
                      QStringLiteral("Parâmetros, valores separados por vírgula (resposta a 7,7,7,7)."),
                      QStringLiteral("p1,p2,..."), QStringLiteral("10,20,30,40,50,60,70,80,90,100")});
    parser.addOption({QStringLiteral("atraso"),
                      QStringLiteral("Tempo em ms entre o fim do pedido e o início da resposta."), QStringLiteral("ms"),
                      QStringLiteral("100")});
    parser.addOption({QStringLiteral("onda"),
                      QStringLiteral("As variáveis numéricas oscilam devagar em torno do valor dado, com um pouco de "
                                     "ruído; a do nível cruza os limites do item condicional da demonstração.")});
    parser.addOption({QStringLiteral("semente"), QStringLiteral("Semente da onda: a mesma semente repete os valores."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("periodo"),
                      QStringLiteral("Período da onda em segundos do tempo simulado (cada variável usa de 0,7 a 1,3 "
                                     "vez; o nível, o dobro)."),
                      QStringLiteral("s"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("nivel"),
                      QStringLiteral("Posição do nível no bloco e os valores entre os quais ele oscila (0:0:0, "
                                     "nenhum)."),
                      QStringLiteral("pos:min:max"), QStringLiteral("1:0.4:5.2")});
    parser.addOption({QStringLiteral("escala-tempo"),
                      QStringLiteral("Quantas vezes o tempo simulado corre mais que o relógio (1440: um dia por "
                                     "minuto); move a onda e a hora do relatório."),
                      QStringLiteral("fator"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("alarme"),
                      QStringLiteral("A variável da posição <pos> vale <valor> do segundo <de> ao <ate> do tempo "
                                     "simulado (sem <ate>, para sempre): um alarme que começa e termina na hora "
                                     "marcada."),
                      QStringLiteral("pos:valor:de[:ate]")});
    parser.addOption({QStringLiteral("silencio"),
                      QStringLiteral("Depois de <n> respostas, a estação não responde aos <m> pedidos seguintes "
                                     "(sem <m>, a nenhum): \"sem resposta\" na hora marcada."),
                      QStringLiteral("n[:m]")});
}

bool aplicaOpcoesEstacao(const QCommandLineParser &parser, EstacaoSimulada &estacao)
{
    const QString letra = parser.value(QStringLiteral("letra"));
    // The letter, delay, seed, period, time scale and level are all checked before the station is
    // touched.
    if (!letraValida(letra))
        return false;
    int atraso = 0;
    int semente = 0;
    Onda onda;
    double escala = 1;
    // The || chain stops at the first invalid option, so only one message is printed.
    if (!inteiro(parser, QStringLiteral("atraso"), 0, &atraso) ||
        !inteiro(parser, QStringLiteral("semente"), 0, &semente) ||
        !positivo(parser, QStringLiteral("periodo"), &onda.periodoS) ||
        !positivo(parser, QStringLiteral("escala-tempo"), &escala))
        return false;
    if (!leNivel(parser.value(QStringLiteral("nivel")), &onda)) {
        std::fprintf(stderr, "--nivel espera pos:min:max: %s\n", qPrintable(parser.value(QStringLiteral("nivel"))));
        return false;
    }
    // Without --onda the seed, period and level are still checked and stored; valoresOnda then
    // returns the block unchanged.
    onda.ativa = parser.isSet(QStringLiteral("onda"));
    // The seed was checked to be non-negative, so the conversion keeps its value.
    onda.semente = quint32(semente);
    if (parser.isSet(QStringLiteral("alarme"))) {
        Sinal sinal;
        if (!leSinal(parser.value(QStringLiteral("alarme")), &sinal)) {
            std::fprintf(stderr, "--alarme espera pos:valor:de[:ate]: %s\n",
                         qPrintable(parser.value(QStringLiteral("alarme"))));
            return false;
        }
        // The alarm is applied as soon as it reads, before --silencio is checked.
        estacao.setSinal(sinal);
    }
    if (parser.isSet(QStringLiteral("silencio"))) {
        // "5" gives 5 answers and no count of silent requests; "5:3" gives 5 and 3; "5:0" fails
        // because m must be at least 1; "1:2:3" fails on the part count.
        const QStringList partes = parser.value(QStringLiteral("silencio")).split(QLatin1Char(':'));
        int respostas = 0;
        int pedidos = 0;
        if (partes.size() > 2 || !inteiro(QStringLiteral("--silencio"), partes.value(0), 0, &respostas) ||
            (partes.size() == 2 && !inteiro(QStringLiteral("--silencio"), partes[1], 1, &pedidos)))
            return false;
        estacao.setSilencio(respostas, pedidos);
    }
    // letraValida already ensured a single character.
    estacao.setLetra(letra.at(0));
    estacao.setIdent(parser.value(QStringLiteral("ident")));
    estacao.setVariaveis(lista(parser.value(QStringLiteral("variaveis"))));
    estacao.setParametros(lista(parser.value(QStringLiteral("parametros"))));
    estacao.setAtraso(atraso);
    estacao.setOnda(onda);
    estacao.setEscalaTempo(escala);
    return true;
}

bool aplicaRegraNumero(const QCommandLineParser &parser, const QString &regra, ModemSimulado &modem)
{
    // Only the first '=' separates the number; later ones belong to the result or the station
    // parts.
    const qsizetype igual = regra.indexOf(QLatin1Char('='));
    if (igual < 0) {
        std::fprintf(stderr, "--numero espera número=resultado: %s\n", qPrintable(regra));
        return false;
    }
    const QString numero = regra.left(igual).trimmed();
    // split always yields at least one item, so takeFirst has something to take. "123=BUSY" leaves
    // no parts and returns after setting the result; "123=;ident=0003" keeps --resultado and sets
    // up a station.
    QStringList partes = regra.mid(igual + 1).split(QLatin1Char(';'));
    const QString resultado = partes.takeFirst().trimmed();
    if (!resultado.isEmpty())
        modem.setResultado(numero, resultado);
    if (partes.isEmpty())
        return true;
    // The number's station is made or fetched only when a part follows ';', and gets every station
    // option from the command line first, so the parts override them.
    EstacaoSimulada &estacao = modem.estacaoDoNumero(numero);
    if (!aplicaOpcoesEstacao(parser, estacao))
        return false;
    // The wave is copied so a seed part can change it; it is written back once after the loop.
    Onda onda = estacao.onda();
    for (const QString &parte : std::as_const(partes)) {
        const qsizetype sinal = parte.indexOf(QLatin1Char('='));
        const QString chave = parte.left(sinal).trimmed();
        // A part with no '=' has an empty value; "muda" is only accepted in that form.
        const QString valor = sinal < 0 ? QString() : parte.mid(sinal + 1).trimmed();
        int n = 0;
        if (chave == QLatin1String("muda") && sinal < 0) {
            modem.setMuda(numero);
        } else if (chave == QLatin1String("letra") && letraValida(valor)) {
            estacao.setLetra(valor.at(0));
        } else if (chave == QLatin1String("ident") && !valor.isEmpty()) {
            estacao.setIdent(valor);
        } else if (chave == QLatin1String("variaveis")) {
            estacao.setVariaveis(lista(valor));
        } else if (chave == QLatin1String("parametros")) {
            estacao.setParametros(lista(valor));
        } else if (chave == QLatin1String("atraso") && inteiro(QStringLiteral("atraso"), valor, 0, &n)) {
            estacao.setAtraso(n);
        } else if (chave == QLatin1String("semente") && inteiro(QStringLiteral("semente"), valor, 0, &n)) {
            onda.semente = quint32(n);
        } else if (Sinal sinal; chave == QLatin1String("alarme") && leSinal(valor, &sinal)) {
            estacao.setSinal(sinal);
        } else {
            std::fprintf(stderr, "--numero %s: não entendi \"%s\"\n", qPrintable(numero), qPrintable(parte));
            return false;
        }
    }
    estacao.setOnda(onda);
    return true;
}

bool preparaLinha(const QCommandLineParser &parser, PtyMestre &pty)
{
    int baud = 0;
    // --baud is checked and stored before the pty exists, so a bad value leaves nothing open.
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
        // Cleanup is installed before the link is made, so the link is removed on normal exit and
        // on SIGINT, SIGTERM or SIGHUP.
        instalaLimpezaLinks();
        if (!pty.criaLink(parser.value(QStringLiteral("link")), &erro)) {
            std::fprintf(stderr, "não foi possível criar o link: %s\n", qPrintable(erro));
            return false;
        }
    }
    // The slave path is printed and flushed at once; on a pipe stdout is fully buffered, so a
    // parent reading it would otherwise wait.
    std::printf("%s\n", qPrintable(pty.caminhoEscravo()));
    std::fflush(stdout);
    return true;
}
