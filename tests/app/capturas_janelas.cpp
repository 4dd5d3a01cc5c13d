// Screenshots of the windows a technician reads most, in the main window as large as a screen, for
// a person to look at on the display it runs on (Xvfb): the demo's station file on the moving
// simulated station with timed reading every 10 s for a few minutes, then the custom page brought
// to the front with F4, "Gráficos" with the level (m) and the pressure (bar) and the mouse on a
// point, and "Registro de Trocas", each as the program opens it.
//   xvfb-run -a -s '-screen 0 1280x800x24' build/ci/tests/app/capturas_janelas /tmp/capturas 1024x768 3
// (folder, the main window's size, minutes of timed reading). Not a test: it asserts nothing.

#include "janelademo.h"

#include "app/leiturasjanela.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/vistatendencia.h"
#include "page/ui/frmpersonalizada.h"

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <QListWidget>
#include <QMdiArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cstdio>

namespace {
void salva(QWidget &janela, const QString &pasta, const QString &nome)
{
    QTest::qWait(800);
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".png"));
    if (!janela.grab().save(arquivo))
        std::fprintf(stderr, "não gravada: %s\n", qPrintable(arquivo));
    std::printf("%s\n", qPrintable(arquivo));
}

// The mouse over a point two thirds along the longest line whose name starts with `nome`.
void apontaPonto(VistaTendencia &vista, const QString &nome)
{
    QChart *grafico = vista.chart();
    QLineSeries *linha = nullptr;
    for (QAbstractSeries *s : grafico->series()) {
        auto *l = qobject_cast<QLineSeries *>(s);
        if (l && s->name().startsWith(nome) && (!linha || l->count() > linha->count()))
            linha = l;
    }
    if (!linha || linha->count() == 0)
        return;
    const QPointF ponto = linha->at(linha->count() * 2 / 3);
    const QPoint onde = vista.mapFromScene(grafico->mapToScene(grafico->mapToPosition(ponto, linha)));
    QTest::mouseMove(vista.viewport(), onde);
    vista.mostraValorEm(onde);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString pasta = args.value(1, QDir::tempPath());
    const QStringList medidas = args.value(2, QStringLiteral("1280x800")).split(u'x');
    const QSize tamanho(medidas.value(0).toInt(), medidas.value(1).toInt());
    const int minutos = args.value(3, QStringLiteral("3")).toInt();
    const QString sufixo = QStringLiteral("-%1").arg(tamanho.width());
    QDir().mkpath(pasta);

    JanelaDemo demo;
    if (!demo.inicia(tamanho))
        return 1;
    MDIForm1 &janela = demo.janela();
    FrmPersonalizada *pagina = janela.paginaPersonalizada();
    // Timed reading every 10 s, set as a user does: the interval's box, then the key.
    if (auto *intervalo = pagina->findChild<QSpinBox *>(QStringLiteral("Intervalo")))
        intervalo->setValue(10);
    pagina->botaoAutomatica()->trigger();
    QTest::qWait(minutos * 60'000);

    FrmGraficos *graficos = janela.leituras()->abreGraficos(); // "Vista" > "Gráficos"
    if (auto *lista = graficos->findChild<QListWidget *>()) {
        for (int i = 0; i < lista->count(); ++i) {
            const QString texto = lista->item(i)->text();
            if (texto.startsWith(QStringLiteral("Nível do reservatório")) ||
                texto.startsWith(QStringLiteral("Pressão de recalque")))
                lista->item(i)->setCheckState(Qt::Checked);
        }
    }
    // Just after a reading, so that the next one does not move the lines under the mouse.
    QSignalSpy leitura(&janela.sessao(), &SessaoEstacao::ultimaLeituraMudou);
    leitura.wait(15'000);
    QTest::qWait(1500);
    apontaPonto(*graficos->tendencia(), QStringLiteral("Pressão"));
    salva(janela, pasta, QStringLiteral("graficos") + sufixo);

    janela.leituras()->abreRegistroTrocas();
    salva(janela, pasta, QStringLiteral("registro") + sufixo);

    // F4 brings the page to the front over the others.
    QTest::keyClick(&janela, Qt::Key_F4);
    salva(janela, pasta, QStringLiteral("pagina") + sufixo);
    return 0;
}
