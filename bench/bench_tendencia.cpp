// The trend window over a real SQLite file: a week of one item read every 5 s (121 k points) and
// a day of five items (86 k points), each queried, thinned and drawn, the chart view rendered to
// an image offscreen. Prints the median and the worst of 15 runs per phase; target: each case
// within 50 ms in a Release build.
//   build/release/bench/bench_tendencia

#include "leiturasonda.h"

#include "leituras/tendencia.h"
#include "leituras/ui/frmgraficos.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRodadas = 15;
constexpr qint64 kPasso = 5000;

struct Tempos
{
    QList<double> consulta, desenho, imagem, total;
};

void imprime(const char *nome, const QList<double> &ms)
{
    QList<double> v = ms;
    std::sort(v.begin(), v.end());
    std::printf("  %-28s median %6.1f ms  worst %6.1f ms\n", nome, v[v.size() / 2], v.last());
}

// One case: the window shows `itens` items over `periodo`; each run draws them from the database
// again and renders the chart view.
void mede(const char *titulo, BancoLeituras &banco, const PlanoLeituras &plano, qint64 agora, int itens,
          FrmGraficos::Periodo periodo)
{
    FrmGraficos janela(banco, nullptr, [agora] { return agora; });
    janela.resize(1100, 650);
    janela.show();
    janela.selecionaEstacao(plano.estacao);
    janela.setPeriodo(periodo);
    QList<qint64> ids;
    for (const ItemRegistrado &item : banco.itens(plano.estacao).mid(0, itens))
        ids << item.id;
    QCoreApplication::processEvents();

    Tempos t;
    qsizetype pontos = 0;
    for (int r = 0; r < kRodadas; ++r) {
        // The query and the thinning alone, without widgets.
        QElapsedTimer relogio;
        relogio.start();
        const QList<QList<PontoSerie>> series = banco.series(ids, janela.de(), janela.ate());
        qsizetype desenhaveis = 0;
        for (const QList<PontoSerie> &s : series)
            desenhaveis += decimaSerie(s, janela.de(), janela.ate(), 400, lacunaPara(s)).size();
        t.consulta << relogio.nsecsElapsed() / 1e6;
        pontos = 0;
        for (const QList<PontoSerie> &s : series)
            pontos += s.size();

        // The window: query, thinning and series (marking the items reloads them).
        relogio.restart();
        janela.marcaItens(ids);
        const double desenho = relogio.nsecsElapsed() / 1e6;
        relogio.restart();
        QImage imagem(janela.vista()->size(), QImage::Format_ARGB32_Premultiplied);
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        janela.vista()->render(&pintor);
        pintor.end();
        const double render = relogio.nsecsElapsed() / 1e6;
        t.desenho << desenho;
        t.imagem << render;
        t.total << desenho + render;
        Q_UNUSED(desenhaveis);
    }
    std::printf("%s: %lld points in the database range, plot %d px wide\n", titulo, qlonglong(pontos),
                janela.vista()->width());
    imprime("query + thinning (core)", t.consulta);
    imprime("window: query + series", t.desenho);
    imprime("chart view to an image", t.imagem);
    imprime("drawn (window + image)", t.total);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    BancoLeituras banco;
    if (!banco.abre(pasta.filePath(kArquivoLeituras)).aberto())
        return 1;

    constexpr qint64 kInicio = 1'700'000'000'000;
    PlanoLeituras semana;
    semana.estacao.arquivo = pasta.filePath(QStringLiteral("Semana.dat"));
    semana.inicio = kInicio;
    semana.passo = kPasso;
    semana.quantas = 7 * 24 * 3600 * 1000 / kPasso;
    semana.itens = 1;
    PlanoLeituras dia = semana;
    dia.estacao.arquivo = pasta.filePath(QStringLiteral("Dia.dat"));
    dia.inicio = kInicio + 6 * 24 * 3600 * 1000LL;
    dia.quantas = 24 * 3600 * 1000 / kPasso;
    dia.itens = 5;
    QElapsedTimer carga;
    carga.start();
    if (!gravaLeiturasOnda(banco, semana) || !gravaLeiturasOnda(banco, dia))
        return 1;
    std::printf("database filled in %lld ms\n", qlonglong(carga.elapsed()));
    const qint64 agora = kInicio + 7 * 24 * 3600 * 1000LL;

    mede("a week of one item at 5 s", banco, semana, agora, 1, FrmGraficos::Periodo::UltimaSemana);
    mede("a day of five items at 5 s", banco, dia, agora, 5, FrmGraficos::Periodo::UltimoDia);
    return 0;
}
