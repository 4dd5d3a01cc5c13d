// QLM: the program starts the window system and its splash window; the splash's timer opens the
// main window. The program's folder follows the rule of app/pastadados.h: `--pasta DIR`, the
// program's own folder when it is portable, or the user's data folder when it is installed.

#include "app/avisolinha.h"
#include "app/geometria.h"
#include "app/icones.h"
#include "app/introducao.h"
#include "app/linhacomando.h"
#include "app/mdiform1.h"
#include "app/menurecentes.h"
#include "app/pastadados.h"
#include "app/preferencias.h"
#include "app/traducaoqt.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"
#include "serial/reabertura.h"
#include "store/errors.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

QStringList argumentosBrutos(int argc, char *argv[])
{
    QStringList r;
    for (int i = 0; i < argc; ++i)
        r << QString::fromLocal8Bit(argv[i]);
    return r;
}

// --help and --version answer on the terminal; true when the program should end.
bool respondeSemJanela(const OpcoesLinha &opcoes, const QString &programa, int &status)
{
    if (!opcoes.erro.isEmpty()) {
        std::fputs(qPrintable(QStringLiteral("%1: %2\nUse --help para ver as opções.\n").arg(programa, opcoes.erro)),
                   stderr);
        status = 2;
        return true;
    }
    if (opcoes.ajuda || opcoes.versao) {
        std::fputs(qPrintable(opcoes.ajuda ? textoAjuda(programa) : textoVersao(QStringLiteral(QLM_VERSAO))), stdout);
        status = 0;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString programa = QStringLiteral("qlm");
    int status = 0;
    // Help, version and a mistyped option need no display: answered before the toolkit starts.
    const OpcoesLinha antes = leOpcoes(semOpcoesDoToolkit(argumentosBrutos(argc, argv)));
    if (respondeSemJanela(antes, programa, status))
        return status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QLM"));
    QApplication::setApplicationVersion(QStringLiteral(QLM_VERSAO));
    QApplication::setOrganizationName(QStringLiteral("Quelmar"));
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.quelmar.qlm"));
    QTranslator traducao;
    instalaTraducaoQt(app, traducao);
    preparaTemaIcones();

    const OpcoesLinha opcoes = leOpcoes(QApplication::arguments());
    if (respondeSemJanela(opcoes, programa, status))
        return status;

    LugaresPasta lugares;
    lugares.pastaExecutavel = QApplication::applicationDirPath();
    lugares.pastaOpcao = opcoes.pasta;
    lugares.pastaUsuario = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    lugares.pastaPadroes = pastaPadroesInstalados(lugares.pastaExecutavel);
    const EscolhaPasta escolha = escolhePasta(lugares);
    if (!escolha.erro.isEmpty()) {
        std::fputs(qPrintable(programa + QStringLiteral(": ") + escolha.erro + QLatin1Char('\n')), stderr);
        QMessageBox::critical(nullptr, QStringLiteral("QLM"), escolha.erro);
        return 1;
    }

    // Window places are kept with the program's files, so a portable copy takes them along.
    LembraGeometria geometria(caminhoPreferencias(escolha.pasta));
    app.installEventFilter(&geometria);

    QSerialLine linha;
    SystemClock relogio;
    std::unique_ptr<Programa> execucao;
    std::unique_ptr<MDIForm1> janela;
    std::unique_ptr<ReaberturaPorta> reabertura;
    // Nothing of this program goes into a folder another program holds.
    geometria.setGravavel([&execucao] { return execucao && execucao->protecao().escreveNaPasta(); });
    Introducao introducao([&] {
        execucao = std::make_unique<Programa>(escolha.pasta, linha, relogio);
        janela = std::make_unique<MDIForm1>(*execucao);
        new MenuRecentes(*janela, execucao->preferencias().caminho());
        // A pulled adapter is waited for at the path its COM number opens, and reopened.
        reabertura = std::make_unique<ReaberturaPorta>(janela->sessao().link(),
                                                       [&linha] { return linha.dispositivo(linha.portNumber()); });
        ligaAvisoLinha(*janela, *reabertura);
        // COM numbers open the devices that "QLM.INI" maps them to, as its section #9# reads
        // at the moment of opening (the serial settings dialog may have changed it).
        linha.setFonteMapa([&janela] { return mapaPortas(janela->store()); });
        geometria.mostraPrincipal(*janela);
        // Another program on the same folder: it was said, and this one ends without writing.
        if (!janela->carrega()) {
            QCoreApplication::exit(1);
            return;
        }
        // An adapter not plugged in at start is waited for like one pulled out later.
        if (!linha.isOpen() && janela->sessao().numErro() == Erro::DispositivoInvalido)
            reabertura->aguarda();
    });
    introducao.show();
    const int r = QApplication::exec();
    if (janela && r == 0)
        geometria.guardaPrincipal(*janela);
    app.removeEventFilter(&geometria);
    reabertura.reset();
    janela.reset(); // before the run it shows
    // The round, the forwarder and the database end in their order, before the line goes.
    execucao.reset();
    return r;
}
