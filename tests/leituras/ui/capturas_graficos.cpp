// Screenshots of "Gráficos" for a person to look at: a simulated day of the demo station (level,
// flow and pressure every 5 s, with half an hour of "Sem Registro" and an hour of silence), over
// the whole day and zoomed to two hours, and the window at its smallest.
//   xvfb-run -a -s '-screen 0 1280x800x24' build/dev/tests/leituras/ui/capturas_graficos /tmp/capturas
// Not a test: it asserts nothing.

#include "leiturasonda.h"

#include "leituras/ui/frmgraficos.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
void salva(QWidget &janela, const QString &pasta, const QString &nome)
{
    QTest::qWait(300);
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".png"));
    janela.grab().save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(pasta);
    QTemporaryDir temporaria;
    BancoLeituras banco;
    if (!banco.abre(QDir(temporaria.path()).filePath(kArquivoLeituras)).aberto())
        return 1;
    PlanoLeituras plano;
    plano.estacao.arquivo = QDir(temporaria.path()).filePath(QStringLiteral("Demo.dat"));
    const QDateTime meiaNoite(QDate::currentDate().addDays(-1), QTime(0, 0));
    plano.inicio = meiaNoite.toMSecsSinceEpoch();
    plano.quantas = 24 * 3600 / 5;
    plano.itens = 3;
    // 14:00 to 14:30 "Sem Registro"; nothing at all from 03:00 to 04:00.
    // (720 readings an hour; after 04:00 reading i is one hour later than i x 5 s.)
    plano.semResposta = [](qint64 i) { return i >= 13 * 720 && i < 13 * 720 + 360; };
    plano.atraso = [](qint64 i) { return i >= 3 * 720 ? 3600 * 1000 : 0; };
    plano.quantas -= 720;
    if (!gravaLeiturasOnda(banco, plano))
        return 1;
    const qint64 agora = plano.inicio + 24 * 3600 * 1000;

    FrmGraficos janela(banco, nullptr, [agora] { return agora; });
    janela.resize(1100, 650);
    janela.show();
    janela.selecionaEstacao(plano.estacao);
    const QList<ItemRegistrado> itens = banco.itens(plano.estacao);
    janela.marcaItens({itens[0].id, itens[1].id, itens[2].id});
    salva(janela, pasta, QStringLiteral("graficos_dia"));

    auto *eixo = qobject_cast<QDateTimeAxis *>(janela.vista()->chart()->axes(Qt::Horizontal).constFirst());
    eixo->setRange(QDateTime::fromMSecsSinceEpoch(plano.inicio + 13 * 3600 * 1000),
                   QDateTime::fromMSecsSinceEpoch(plano.inicio + 15 * 3600 * 1000));
    salva(janela, pasta, QStringLiteral("graficos_zoom"));

    janela.setPeriodo(FrmGraficos::Periodo::UltimoDia);
    janela.resize(janela.minimumSizeHint());
    salva(janela, pasta, QStringLiteral("graficos_minima"));
    return 0;
}
