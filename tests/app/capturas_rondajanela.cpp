// Screenshots of the collection round in the main window, for a person to look at, on the display
// it is run on (Xvfb): five station files over the simulated modem (three answer, one busy, one
// silent), "Ronda de Coleta" in the MDI area while the third station is read, and its report at
// the end.
//   xvfb-run -a -s '-screen 0 1280x800x24' build/dev/tests/app/capturas_rondajanela /tmp/capturas
// Not a test: it asserts nothing and needs a real display.

#include "../ronda/arquivoestacao.h"
#include "toolprocess.h"

#include "app/mdiform1.h"
#include "ronda/ronda.h"
#include "ronda/ui/frmronda.h"
#include "serial/clock.h"
#include "serial/qserialline.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
void salva(QWidget *janela, const QString &pasta, const QString &nome)
{
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".png"));
    janela->grab().save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(pasta);
    QTemporaryDir dir;

    ToolProcess modem;
    if (!modem.start(QStringLiteral("qlm-modem"),
                     {"--atraso-discagem", "1500", "--numero", "5551000=;letra=B;ident=0001;variaveis=1.2,5.5,3.1",
                      "--numero", "5552000=BUSY", "--numero", "5553000=;letra=C;ident=0003;variaveis=2.2,12.5,4.6",
                      "--numero", "5554000=;letra=D;ident=0004;variaveis=0.4,7.5,1.0", "--numero", "5555000=;muda"})) {
        std::fprintf(stderr, "qlm-modem: %s\n", qPrintable(modem.errorString()));
        return 1;
    }
    const QStringList itens = {
        QStringLiteral(R"("Nível do reservatório",1,1, 1," m")"), QStringLiteral(R"("Vazão de saída",1,2, 1," l/s")"),
        QStringLiteral(R"("Situação do nível",2,3, 2,"1","Baixo",3,"4.5","Alto",0,"","",0,"","",0,"","",)")};
    const QStringList estacoes = {R"( 0,"0001","5551000", 1,"ATDT")", R"( 3,"0002","5552000", 1,"ATDT")",
                                  R"( 1,"0003","5553000", 1,"ATDT")", R"( 2,"0004","5554000", 1,"ATDT")",
                                  R"( 4,"0005","5555000", 1,"ATDT")"};
    ConfigRonda config;
    for (int i = 0; i < estacoes.size(); ++i)
        config.arquivos << escreveArquivo(dir.path(), QStringLiteral("Ronda%1.dat").arg(i + 1),
                                          arquivoEstacao(QStringLiteral("02010111"), estacoes[i], itens));
    config.tentativas = 2;
    config.pausaSegundos = 2;
    config.textosAlarme = {QStringLiteral("Alto"), QStringLiteral("Baixo")};
    escreveArquivo(dir.path(), QStringLiteral("QLM.INI"),
                   Cp1252::encode(QStringLiteral("\x04#1#\r\nRonda1.dat\r\n\x05\r\n")));

    QSerialLine linha;
    linha.setMapaPortas({{1, modem.path()}});
    SystemClock relogio;
    MDIForm1 janela(dir.path(), linha, relogio);
    janela.resize(1180, 760);
    janela.show();
    if (!janela.carrega())
        return 1;
    janela.AbreRonda();
    auto *frm = janela.areaMdi()->findChild<FrmRonda *>();
    frm->setConfig(config);

    bool capturou = false;
    QObject::connect(&janela.programa().ronda(), &Ronda::progresso, &janela, [&](const QString &texto) {
        if (!capturou && texto.startsWith(QLatin1String("Ronda: 3 de 5")) &&
            texto.endsWith(QStringLiteral("lendo variáveis"))) {
            capturou = true;
            QTimer::singleShot(200, &janela, [&] { salva(&janela, pasta, QStringLiteral("ronda-em-andamento")); });
        }
    });
    QEventLoop fim;
    QObject::connect(&janela.programa().ronda(), &Ronda::terminada, &fim,
                     [&fim] { QTimer::singleShot(500, &fim, &QEventLoop::quit); });
    frm->findChild<QPushButton *>(QStringLiteral("CmdIniciar"))->click();
    fim.exec();
    salva(&janela, pasta, QStringLiteral("ronda-relatorio"));

    // The first report row leads to its station's trend and journal; then each view at the two
    // screen sizes a technician's laptop has.
    Q_EMIT frm->findChild<QTableWidget *>(QStringLiteral("TabRelatorio"))->cellDoubleClicked(0, 1);
    QTest::qWait(1500);
    salva(&janela, pasta, QStringLiteral("ronda-leituras"));
    janela.showNormal();
    for (const QSize tamanho : {QSize(1024, 768), QSize(1280, 800)}) {
        janela.resize(tamanho);
        const QString sufixo = QStringLiteral("-%1").arg(tamanho.width());
        for (QMdiSubWindow *sub : janela.areaMdi()->subWindowList()) {
            janela.areaMdi()->setActiveSubWindow(sub);
            sub->showMaximized();
            QTest::qWait(500);
            salva(&janela, pasta, sub->widget()->objectName() + sufixo);
        }
    }
    return 0;
}
