// Screenshots of "Ronda de Coleta" for a person to look at, on the display it is run on (Xvfb):
// a round of six stations over a scripted executor while it runs, and its report at the end.
//   xvfb-run -a -s '-screen 0 1280x800x24' build/dev/tests/ronda/ui/capturas_ronda /tmp/capturas
// Not a test: it asserts nothing and needs a real display.

#include "../arquivoestacao.h"
#include "../executorroteiro.h"
#include "ronda/ronda.h"
#include "ronda/ui/frmronda.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
void salva(QWidget *janela, const QString &pasta, const QString &nome)
{
    QCoreApplication::processEvents();
    QTest::qWait(300);
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".png"));
    janela->window()->grab().save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(pasta);
    QTemporaryDir dir;

    const QStringList nomes = {"Reservatório Norte.dat", "Elevatória 2.dat", "Poço 7.dat",
                               "ETA Centro.dat",         "Booster Sul.dat",  "Adutora Leste.dat"};
    QStringList arquivos;
    for (int i = 0; i < nomes.size(); ++i) {
        const QString caminho = QDir(dir.path()).filePath(nomes[i]);
        if (i == 3) { // a file that went missing
            arquivos << caminho;
            continue;
        }
        escreveArquivo(
            dir.path(), nomes[i],
            arquivoEstacao(
                "02010111",
                QStringLiteral(R"( %1,"%2","55500%3", 1,"ATDT")").arg(i).arg(1000 + i).arg(i, 2, 10, QLatin1Char('0')),
                {R"("Nível",2,4, 3,"20","Alto")"}));
        arquivos << caminho;
    }

    VirtualClock clock(QDateTime(QDate(2026, 12, 14), QTime(6, 0)));
    ExecutorRoteiro executor(clock);
    executor.discagens[QStringLiteral("5550001")] = {"BUSY", "BUSY", "BUSY"};
    executor.respostas[QStringLiteral("F")] = {"", ""};
    Ronda ronda(executor, clock);
    FrmRonda janela(ronda, QDir(dir.path()).filePath(QStringLiteral("QLM-preferencias.ini")));
    ConfigRonda config;
    config.arquivos = arquivos;
    config.leitura = LeituraRonda::Geral;
    config.pausaSegundos = 60;
    config.textosAlarme = {QStringLiteral("Alto"), QStringLiteral("Falha")};
    janela.setConfig(config);
    janela.show();
    salva(&janela, pasta, QStringLiteral("ronda_configurada"));
    QTest::mouseClick(janela.findChild<QWidget *>(QStringLiteral("CmdIniciar")), Qt::LeftButton);
    clock.advance(40000);
    salva(&janela, pasta, QStringLiteral("ronda_em_andamento"));
    clock.advance(3600000);
    salva(&janela, pasta, QStringLiteral("ronda_relatorio"));
    return 0;
}
