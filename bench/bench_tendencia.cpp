// The trend window over a real SQLite file: a week of one item read every 5 s (121 k points) and
// a day of five items (86 k points), each queried, thinned and drawn, the chart view rendered to
// an image offscreen; the same week from its values alone (target 30 ms); a year of one item every
// 5 s (6.3 M points, target 50 ms) and a year of five items every minute (2.6 M points, target
// 150 ms: drawn from the hourly rollups either way, the values' density changes nothing but the
// floor). Prints the median and the worst of 15 runs per phase, wall and CPU time, and "razao
// <measure> <program ms> <floor ms> <ratio>" of the years against reading their values by one join
// through SQLite's C API (pisoleituras.cpp), which any drawing of every point must at least pay.
//   build/release/bench/bench_tendencia

#include "leiturasonda.h"
#include "pisoleituras.h"

#include "leituras/tendencia.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/vistatendencia.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
constexpr int kRodadas = 15;
constexpr qint64 kPasso = 5000;

// This thread's CPU time in ms: on a machine shared with other work the wall time grows with the
// load, the CPU time shows what the drawing itself costs.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU time of each run of one phase.
struct Fase
{
    QList<double> parede, cpu;
};

class Cronometro
{
public:
    Cronometro() { m_parede.start(), m_cpu = cpuMs(); }
    void marca(Fase &fase)
    {
        fase.parede << m_parede.nsecsElapsed() / 1e6;
        fase.cpu << cpuMs() - m_cpu;
        m_parede.restart();
        m_cpu = cpuMs();
    }

private:
    QElapsedTimer m_parede;
    double m_cpu = 0;
};

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void imprime(const char *nome, const Fase &f)
{
    std::printf("  %-30s wall median %6.1f ms worst %6.1f ms   cpu median %6.1f ms worst %6.1f ms\n", nome,
                mediana(f.parede), *std::max_element(f.parede.cbegin(), f.parede.cend()), mediana(f.cpu),
                *std::max_element(f.cpu.cbegin(), f.cpu.cend()));
}

// One case: the window shows `itens` items over `periodo` (from `de` for an interval); each run
// reads them from the database again, thins them and renders the chart view. The values are also
// read alone and by a join unless `soJanela`. The median of the window's runs, ms.
double mede(const char *titulo, BancoLeituras &banco, const PlanoLeituras &plano, qint64 agora, int itens,
            FrmGraficos::Periodo periodo, qint64 de = 0, bool soJanela = false)
{
    FrmGraficos janela(banco, nullptr, [agora] { return agora; });
    janela.resize(1100, 650);
    janela.show();
    janela.selecionaEstacao(plano.estacao);
    if (periodo == FrmGraficos::Periodo::Intervalo)
        janela.setIntervalo(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(agora));
    else
        janela.setPeriodo(periodo);
    QList<qint64> ids;
    for (const ItemRegistrado &item : banco.itens(plano.estacao).mid(0, itens))
        ids << item.id;
    QCoreApplication::processEvents();
    const int colunas = std::max(1, int(janela.vista()->chart()->plotArea().width()) / 2);

    Fase consulta, juncao, desbaste, janelaFase, imagemFase, total;
    qsizetype pontos = 0;
    qsizetype desenhados = 0;
    qsizetype lidosJuncao = 0;
    for (int r = 0; r < kRodadas; ++r) {
        if (!soJanela) {
            // The core alone: the query, then the thinning of what is in memory (a resize or a zoom).
            Cronometro c;
            const QList<QList<PontoSerie>> series = banco.series(ids, janela.de(), janela.ate());
            c.marca(consulta);
            // For comparison: the same points as one join, read through the same driver.
            QSqlQuery q(banco.conexao());
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT l.instante, v.numero FROM valor v JOIN leitura l ON l.id = v.leitura "
                                     "WHERE v.item = ? AND l.instante BETWEEN ? AND ? ORDER BY v.leitura"));
            lidosJuncao = 0;
            for (const qint64 id : std::as_const(ids)) {
                q.bindValue(0, id);
                q.bindValue(1, janela.de());
                q.bindValue(2, janela.ate());
                q.exec();
                QList<PontoSerie> s;
                while (q.next()) {
                    const QVariant numero = q.value(1);
                    s.append(
                        {q.value(0).toLongLong(), numero.isNull() ? std::nullopt : std::optional(numero.toDouble())});
                }
                lidosJuncao += s.size();
            }
            c.marca(juncao);
            desenhados = 0;
            for (const QList<PontoSerie> &s : series)
                desenhados += decimaSerie(s, janela.de(), janela.ate(), colunas, lacunaPara(s)).size();
            c.marca(desbaste);
            pontos = 0;
            for (const QList<PontoSerie> &s : series)
                pontos += s.size();
        }
        // The window: marking the items reads, thins and builds the series again; then the view
        // is rendered.
        Cronometro w;
        janela.marcaItens(ids);
        w.marca(janelaFase);
        QImage imagem(janela.vista()->size(), QImage::Format_ARGB32_Premultiplied);
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        janela.vista()->render(&pintor);
        pintor.end();
        w.marca(imagemFase);
        total.parede << janelaFase.parede.last() + imagemFase.parede.last();
        total.cpu << janelaFase.cpu.last() + imagemFase.cpu.last();
    }
    std::printf("%s: %lld points read (%lld by the join), %lld drawn over %d columns (plot %d px)\n", titulo,
                qlonglong(pontos), qlonglong(lidosJuncao), qlonglong(desenhados), colunas,
                int(janela.vista()->chart()->plotArea().width()));
    if (!soJanela) {
        imprime("query (BancoLeituras::series)", consulta);
        imprime("the same as one join", juncao);
        imprime("thinning (decimaSerie)", desbaste);
    }
    imprime("window: query + series", janelaFase);
    imprime("chart view to an image", imagemFase);
    imprime("queried and drawn", total);
    return mediana(total.parede);
}

// The item's values alone over [de, ate], thinned and drawn by the window's view: what the window
// did for every range before it read rollups.
void medeValores(const char *titulo, BancoLeituras &banco, const ChaveEstacao &estacao, qint64 de, qint64 ate)
{
    VistaTendencia vista;
    vista.resize(830, 650);
    vista.show();
    QCoreApplication::processEvents();
    const ItemRegistrado item = banco.itens(estacao).constFirst();
    Fase fase;
    for (int r = 0; r < kRodadas; ++r) {
        Cronometro c;
        CurvaTendencia curva{item, banco.serie(item.id, de, ate)};
        curva.lacuna = lacunaPara(curva.pontos);
        vista.mostra(de, ate, {curva});
        QImage imagem(vista.size(), QImage::Format_ARGB32_Premultiplied);
        imagem.fill(Qt::white);
        QPainter pintor(&imagem);
        vista.render(&pintor);
        pintor.end();
        c.marca(fase);
    }
    std::printf("%s:\n", titulo);
    imprime("queried and drawn", fase);
}

// The floor of reading every value of `itens` items over [de, ate] by one join each, three runs.
double pisoValores(const QString &arquivo, const QList<qint64> &itens, qint64 de, qint64 ate)
{
    BancoPiso piso(arquivo.toStdString());
    QList<double> vezes;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer t;
        t.start();
        for (const qint64 item : itens)
            seriePiso(piso, item, de, ate);
        vezes << t.nsecsElapsed() / 1e6;
    }
    return mediana(vezes);
}

QList<qint64> idsDe(BancoLeituras &banco, const ChaveEstacao &estacao)
{
    QList<qint64> ids;
    for (const ItemRegistrado &item : banco.itens(estacao))
        ids << item.id;
    return ids;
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
    medeValores("a week of one item at 5 s from its values", banco, semana.estacao, kInicio, agora);

    // The years, ending where the week ends.
    constexpr qint64 kAno = 365 * 24 * 3600 * 1000LL;
    PlanoLeituras ano = semana;
    ano.estacao.arquivo = pasta.filePath(QStringLiteral("Ano.dat"));
    ano.inicio = agora - kAno;
    ano.quantas = kAno / kPasso;
    PlanoLeituras cinco = ano;
    cinco.estacao.arquivo = pasta.filePath(QStringLiteral("Ano5.dat"));
    cinco.passo = 60'000;
    cinco.quantas = kAno / cinco.passo;
    cinco.itens = 5;
    carga.restart();
    if (!gravaLeiturasOnda(banco, ano) || !gravaLeiturasOnda(banco, cinco))
        return 1;
    banco.consolida();
    std::printf("a year of one item at 5 s and of five at 1 min written in %lld ms\n", qlonglong(carga.elapsed()));
    const double umAno =
        mede("a year of one item at 5 s", banco, ano, agora, 1, FrmGraficos::Periodo::Intervalo, ano.inicio, true);
    const double cincoAnos = mede("a year of five items at 1 min", banco, cinco, agora, 5,
                                  FrmGraficos::Periodo::Intervalo, cinco.inicio, true);
    const double pisoUm = pisoValores(banco.caminho(), idsDe(banco, ano.estacao), ano.inicio, agora);
    const double pisoCinco = pisoValores(banco.caminho(), idsDe(banco, cinco.estacao), cinco.inicio, agora);
    std::printf("razao tendencia_ano_1_item %.1f %.1f %.3f\n", umAno, pisoUm, umAno / pisoUm);
    std::printf("razao tendencia_ano_5_itens %.1f %.1f %.3f\n", cincoAnos, pisoCinco, cincoAnos / pisoCinco);
    return 0;
}
