// Screenshots of the custom page for a person to look at, on the display it is run on (Xvfb):
// the demo station file against the simulated station, after "Geral", with the block positions
// hidden and shown, with the parameter selector open, with 30 items scrolled, with timed reading
// running (the toolbar's "Automática" and "Intervalo", the status bar's text), and "Registro de
// Trocas" and "Gráficos" over the readings made.
//   QLM_TOOLS_DIR=build/dev/tools xvfb-run -a -s '-screen 0 1280x800x24'
//       build/dev/tests/page/ui/capturas_pagina data/Demo.dat /tmp/capturas
// Not a test: it asserts nothing and needs a real display.

#include "apoio.h"
#include "toolprocess.h"

#include "app/mdiform1.h"
#include "page/ui/frmpersonalizada.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>

#include <cstdio>

namespace {
void salva(const QString &pasta, const QString &nome)
{
    QCoreApplication::processEvents();
    QTest::qWait(300);
    QScreen *tela = QGuiApplication::primaryScreen();
    const QString arquivo = QDir(pasta).filePath(
        QStringLiteral("%1x%2_%3.png").arg(tela->size().width()).arg(tela->size().height()).arg(nome));
    tela->grabWindow(0).save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "uso: capturas_pagina <Demo.dat> <pasta>\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString saida = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(saida);
    ToolProcess sim;
    if (!sim.start(QStringLiteral("qlm-estacao"), {"--atraso", "50"})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return 1;
    }
    PastaPrograma pasta;
    QFile::copy(QString::fromLocal8Bit(argv[1]), pasta.caminho(QStringLiteral("Demo.dat")));
    pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "Demo.dat", "\x05", "\x04#9#"}) +
                                                 "COM1=" + sim.path().toLocal8Bit() + "\r\n" + crlf({"\x05"}));
    QSerialLine linha;
    SystemClock relogio;
    MDIForm1 w(pasta.path(), linha, relogio);
    QObject::connect(&w, &MDIForm1::configuracaoCarregada, &w, [&] { linha.setMapaPortas(mapaPortas(w.store())); });
    // No window manager under Xvfb: the frame takes the screen itself.
    w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    w.show();
    w.carrega();
    FrmPersonalizada *p = w.paginaPersonalizada();
    if (!p)
        return 1;
    p->botao(QStringLiteral("Geral"))->trigger();
    salva(saida, QStringLiteral("geral"));
    w.menu(QStringLiteral("MnuVisuBloco"))->trigger();
    salva(saida, QStringLiteral("geral_bloco"));
    p->combo2()->showPopup();
    salva(saida, QStringLiteral("seletor_aberto"));
    p->combo2()->hidePopup();
    p->combo1()->showPopup();
    salva(saida, QStringLiteral("posicoes_abertas"));
    p->combo1()->hidePopup();
    w.menu(QStringLiteral("MnuVisuBloco"))->trigger();

    QStringList trinta = p->itens().linhas();
    while (trinta.size() < 30)
        trinta += p->itens().linhas().mid(0, 30 - trinta.size());
    p->substituiItens(trinta, QStringLiteral("Demo"));
    p->botao(QStringLiteral("Leitura"))->trigger();
    p->vscroll()->setValue(10);
    salva(saida, QStringLiteral("trinta_rolados"));

    p->intervaloUnidade()->setCurrentIndex(0);
    p->intervaloValor()->setValue(5);
    p->botaoAutomatica()->trigger();
    QTest::qWait(11'000);
    salva(saida, QStringLiteral("automatica"));
    w.menu(QStringLiteral("MnuVisuBloco"))->trigger();
    salva(saida, QStringLiteral("automatica_bloco"));
    w.menu(QStringLiteral("MnuVisuBloco"))->trigger();
    w.menu(QStringLiteral("MnuRegistroTrocas"))->trigger();
    salva(saida, QStringLiteral("registro_trocas"));
    w.menu(QStringLiteral("MnuGraficos"))->trigger();
    salva(saida, QStringLiteral("graficos"));
    return 0;
}
