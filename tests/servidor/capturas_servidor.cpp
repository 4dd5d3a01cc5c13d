// Screenshots of the readings server's windows for a person to look at: "Banco de Leituras" opened
// from the main window's "Configuração" menu, and "Gráficos" with its "Origem" choice, reading
// this computer and then a server that is not there.
//   xvfb-run -a -s '-screen 0 1280x800x24' build/dev/tests/servidor/capturas_servidor /tmp/capturas
// Not a test: it asserts nothing.

#include "../leituras/ui/leiturasonda.h"
#include "apoio.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/mdiform1.h"
#include "leituras/ui/frmgraficos.h"
#include "servidor/fonteservidor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
void salva(QWidget &janela, const QString &pasta, const QString &nome)
{
    // Waits 300 ms in the event loop before grabbing, so pending layout and painting reach the
    // image. The path is printed so the caller can find each image.
    QTest::qWait(300);
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".png"));
    janela.grab().save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The first argument is the output folder, otherwise the current one. mkpath also creates
    // missing parents.
    const QString pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(pasta);

    PastaPrograma programa;
    programa.copiaPadrao();
    VirtualClock relogio;
    FakeLine linha(relogio);
    MDIForm1 w(programa.path(), linha, relogio);
    w.resize(1000, 700);
    w.show();
    // Registered before the menu fires because the dialog is modal. The callback shoots the dialog
    // and closes it, so the trigger returns without a user.
    noProximoModal([&](QWidget *dialogo) {
        salva(*dialogo, pasta, QStringLiteral("banco_de_leituras"));
        dialogo->close();
    });
    w.menu(QStringLiteral("MnuBancoLeituras"))->trigger();

    BancoLeituras banco;
    if (!banco.abre(programa.caminho(kArquivoLeituras)).aberto())
        return 1;
    PlanoLeituras plano;
    plano.estacao.arquivo = programa.caminho(QStringLiteral("Demo.dat"));
    // A day of readings from yesterday at midnight: quantas is 24*3600/5 = 17280 readings, each
    // with 3 items.
    plano.inicio = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toMSecsSinceEpoch();
    plano.quantas = 24 * 3600 / 5;
    plano.itens = 3;
    if (!gravaLeiturasOnda(banco, plano))
        return 1;
    // One day after inicio, which is today's midnight. The window is given this fixed clock.
    const qint64 agora = plano.inicio + 24 * 3600 * 1000;
    FrmGraficos janela(banco, nullptr, [agora] { return agora; });
    ConfigServidor config;
    config.ativo = true;
    // A folder inside the program folder where nothing listens, used as the host. The server
    // origin therefore ends in failure, which the last image shows.
    config.host = programa.caminho(QStringLiteral("sem-servidor"));
    config.banco = QStringLiteral("qlm");
    janela.setFonteServidor(new FonteServidor(config));
    janela.resize(1100, 650);
    janela.show();
    janela.selecionaEstacao(plano.estacao);
    const QList<ItemRegistrado> itens = banco.itens(plano.estacao);
    janela.marcaItens({itens[0].id, itens[1].id});
    salva(janela, pasta, QStringLiteral("graficos_origem"));
    janela.findChild<QComboBox *>(QStringLiteral("CmbOrigem"))->showPopup();
    salva(janela, pasta, QStringLiteral("graficos_origem_lista"));
    janela.findChild<QComboBox *>(QStringLiteral("CmbOrigem"))->hidePopup();
    // The spy exists before setOrigem so that a finish emitted during the call is still seen. Its
    // isEmpty test covers that case before waiting up to 20 s, and the program returns 1 on
    // timeout.
    QSignalSpy terminou(&janela, &FrmGraficos::consultaTerminada);
    janela.setOrigem(FrmGraficos::Origem::Servidor);
    salva(janela, pasta, QStringLiteral("graficos_consultando"));
    if (terminou.isEmpty() && !terminou.wait(20000))
        return 1;
    salva(janela, pasta, QStringLiteral("graficos_sem_servidor"));
    return 0;
}
