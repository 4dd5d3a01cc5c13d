// The custom page: an 8 KB block answer decoded into 2,000 display items of the three kinds with
// the 13 rows redrawn (target 5 ms in a Release build), the table scrolled from end to end one
// step at a time (every step under 16 ms), and the page's share of a real exchange over a
// pseudo-terminal, from the answer's return to the rows painted (target under 1 %).
//   cmake --preset release && cmake --build --preset release --target bench_pagina
//   QT_QPA_PLATFORM=offscreen build/release/bench/bench_pagina

#include "benchpty.h"

#include "page/contextopagina.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/exchange.h"
#include "serial/clock.h"
#include "serial/qserialline.h"
#include "serial/seriallink.h"
#include "store/linestore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr int kItens = 2000;

// An answer of just under 8 KB (the receive buffer keeps 8,192 bytes): "V/" and values of
// mixed shapes, each followed by "/".
QString respostaGrande()
{
    const char *formas[] = {"12.5", "LIGADA", "-3", "1013", "0.07", "7", "ABERTA", "220.4"};
    QString r = QStringLiteral("V/");
    for (int k = 0; r.size() < 8100; ++k)
        r += QLatin1String(formas[k % 8]) + u'/';
    return r + QStringLiteral("\r\n");
}

QStringList tabelaGrande(int posicoes)
{
    QStringList t{chaveSecao(1), QStringLiteral("02010000"), kFimSecao, chaveSecao(2)};
    for (int i = 0; i < kItens; ++i) {
        const int pos = i % posicoes + 1;
        switch (i % 4) {
        case 0:
            t << QStringLiteral(R"("Estado %1",0,%2," ")").arg(i).arg(pos);
            break;
        case 1:
            t << QStringLiteral(R"("Medida %1",1,%2,1," bar")").arg(i).arg(pos);
            break;
        case 2:
            t << QStringLiteral(R"("Contagem %1",1,%2,0,"")").arg(i).arg(pos);
            break;
        default:
            t << QStringLiteral(
                     R"("Alarme %1",2,%2, 2,"0","Baixo", 5,"0","Normal", 3,"100","Alto", 1,"7","Sete", 0,"","",)")
                     .arg(i)
                     .arg(pos);
        }
    }
    t << kFimSecao;
    return t;
}

// The page's view of the program: a real serial link when one is given, else a fixed answer.
class Contexto : public ContextoPagina
{
public:
    LineStore &store() override { return m_store; }
    QString arquivoAtual() const override { return QStringLiteral("bench.dat"); }
    RespostaEstacao comunica(TipoTroca tipo, const QString &comando) override
    {
        QElapsedTimer t;
        t.start();
        RespostaEstacao r;
        if (link)
            r = ComunicaEstacao(*link, tipo, QStringLiteral("B"), QStringLiteral("0001"), comando);
        else
            r.texto = resposta;
        duracaoTroca = double(t.nsecsElapsed()) / 1e6;
        fimTroca.start();
        return r;
    }
    bool discaSePreciso() override { return true; }
    bool precisaDiscar() const override { return false; }
    void espera(int) override {}
    void abreEspera(const QString &) override {}
    void fechaEspera() override {}
    QString ultimaLeitura() const override { return m_painel; }
    void setUltimaLeitura(const QString &texto) override { m_painel = texto; }
    void avisaRecusa() override {}
    QDateTime agora() const override { return m_relogio.currentDateTime(); }
    Clock &relogio() override { return m_relogio; }

    SerialLink *link = nullptr;
    QString resposta;
    double duracaoTroca = 0;
    QElapsedTimer fimTroca;

private:
    LineStore m_store;
    QString m_painel;
    SystemClock m_relogio;
};

// CPU time of this thread in ms: what the page itself costs, apart from the other processes of
// a busy machine that preempt it.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figuras
{
    double melhor, mediana, pior;
};

Figuras figuras(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString resposta = respostaGrande();
    const int posicoes = resposta.count(u'/') - 1;

    Contexto ctx;
    ctx.resposta = resposta;
    ctx.store().substitui(Tabela::Estacao, tabelaGrande(posicoes));
    FrmPersonalizada pagina(ctx);
    pagina.resize(1024, 700);
    pagina.show();
    QCoreApplication::processEvents();

    // 1. Decoding and redrawing: from the answer's return to the 13 rows painted.
    std::vector<double> decodifica;
    std::vector<double> decodificaCpu;
    for (int i = 0; i < 40; ++i) {
        const double c0 = cpuMs();
        pagina.LeVariaveis();
        pagina.repaint();
        decodifica.push_back(ms(ctx.fimTroca));
        decodificaCpu.push_back(cpuMs() - c0);
    }
    const Figuras d = figuras(decodifica);
    std::printf("answer of %lld bytes, %d positions, %d items: decoded and painted best %.2f ms, median %.2f ms, "
                "worst %.2f ms (target 5 ms)\n",
                static_cast<long long>(resposta.size()), posicoes, pagina.itens().tamanho(), d.melhor, d.mediana,
                d.pior);
    const Figuras dc = figuras(decodificaCpu);
    std::printf("  the same in CPU time of the thread: best %.2f ms, median %.2f ms, worst %.2f ms\n", dc.melhor,
                dc.mediana, dc.pior);
    if (pagina.itens().valores().value(3).isEmpty() || pagina.rotuloValor(0)->text() == QLatin1String("0")) {
        std::fprintf(stderr, "wrong result: rows not decoded\n");
        return 1;
    }

    // 2. Scrolling end to end one step at a time, each step painted.
    QScrollBar *barra = pagina.vscroll();
    std::vector<double> passos;
    std::vector<double> passosCpu;
    for (int v = barra->minimum() + 1; v <= barra->maximum(); ++v) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        barra->setValue(v);
        pagina.repaint();
        passos.push_back(ms(t));
        passosCpu.push_back(cpuMs() - c0);
    }
    const Figuras r = figuras(passos);
    std::printf("scroll 1 to %d one step at a time: %zu steps, best %.3f ms, median %.3f ms, worst %.3f ms "
                "(target under 16 ms each)\n",
                barra->maximum(), passos.size(), r.melhor, r.mediana, r.pior);
    const Figuras rc = figuras(passosCpu);
    std::printf("  the same in CPU time of the thread: best %.3f ms, median %.3f ms, worst %.3f ms\n", rc.melhor,
                rc.mediana, rc.pior);

    // 3. A real exchange over a pseudo-terminal, the far end answering the 8 KB block at once.
    BenchPty pty;
    QByteArray visto;
    QSocketNotifier leitura(pty.mestre(), QSocketNotifier::Read);
    const QByteArray bloco = resposta.toLatin1();
    QObject::connect(&leitura, &QSocketNotifier::activated, [&] {
        char b[256];
        const ssize_t n = ::read(pty.mestre(), b, sizeof b);
        if (n <= 0)
            return;
        visto.append(b, n);
        if (visto.endsWith("3,3,3,3\r")) {
            (void)!::write(pty.mestre(), bloco.constData(), size_t(bloco.size()));
            visto.clear();
        }
    });
    QSerialLine linha;
    SystemClock relogio;
    SerialLink link(linha, relogio);
    linha.setMapaPortas({{1, pty.caminhoEscravo()}});
    linha.setSettings(QStringLiteral("19200,N,8,1"));
    if (linha.open() != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(pty.caminhoEscravo()));
        return 1;
    }
    ctx.link = &link;
    std::vector<double> parcelas;
    double troca = 0;
    double pagina3 = 0;
    for (int i = 0; i < 3; ++i) {
        pagina.LeVariaveis();
        pagina.repaint();
        const double depois = ms(ctx.fimTroca);
        parcelas.push_back(100.0 * depois / ctx.duracaoTroca);
        troca = ctx.duracaoTroca;
        pagina3 = depois;
    }
    if (pagina.itens().valores().value(3).isEmpty()) {
        std::fprintf(stderr, "wrong result: exchange gave no block\n");
        return 1;
    }
    const Figuras p = figuras(parcelas);
    std::printf("exchange over a pseudo-terminal: %.0f ms, page after it %.2f ms; page's share best %.3f %%, "
                "worst %.3f %% (target under 1 %%)\n",
                troca, pagina3, p.melhor, p.pior);
    return 0;
}
