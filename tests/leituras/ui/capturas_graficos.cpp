// Screenshots of "Gráficos" for a person to look at: a simulated day of the demo station (level,
// flow and pressure every 5 s, with half an hour of "Sem Registro" and an hour of silence), over
// the whole day (with the level's alarms and the silence's "sem resposta" marked) and zoomed to
// two hours, and the window at its smallest; then the level (m) and
// the pressure (bar) with the mouse on a point, and "Registro de Trocas", each as large as an MDI
// child of a 1024x768 and of a 1280x800 screen.
//   xvfb-run -a -s '-screen 0 1280x800x24' build/dev/tests/leituras/ui/capturas_graficos /tmp/capturas
// Not a test: it asserts nothing.

#include "leiturasonda.h"

#include "leituras/alarmesbanco.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/frmregistrotrocas.h"
#include "leituras/ui/vistatendencia.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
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
    // The level "Baixo" twice, and the hour of silence as "sem resposta".
    {
        const ItemRegistrado nivel = banco.itens(plano.estacao).constFirst();
        AlarmesBanco alarmes;
        alarmes.setConexao(banco.conexao());
        const auto alarme = [&](EventoAlarme::Tipo evento, bool item, double horas) {
            EventoAlarme ev;
            ev.evento = evento;
            ev.tipo = item ? TipoAlarme::Item : TipoAlarme::SemResposta;
            ev.estacao = plano.estacao;
            ev.titulo = item ? nivel.titulo : QString();
            ev.linha = item ? nivel.linha : QString();
            ev.texto = item ? QStringLiteral("Baixo") : kTextoSemResposta;
            ev.instante = plano.inicio + qint64(horas * 3600 * 1000);
            alarmes.registra({ev});
        };
        using T = EventoAlarme::Tipo;
        alarme(T::Inicio, false, 3.0);
        alarme(T::Fim, false, 4.0);
        alarme(T::Inicio, true, 9.5);
        alarme(T::Fim, true, 10.25);
        alarme(T::Inicio, true, 21.0);
        alarme(T::Fim, true, 22.5);
    }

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

    // Flow (l/s) and pressure (bar), the last hour; the mouse on a point of the pressure.
    janela.marcaItens({itens[1].id, itens[2].id});
    janela.setPeriodo(FrmGraficos::Periodo::UltimaHora);
    // Exchanges for the journal: answered, silent, a failed dial and its hang-up.
    for (int n = 0; n < 40; ++n) {
        RegistroTroca t;
        t.tipo = n % 10 == 9 ? TipoTroca::Desligamento : n % 10 == 8 ? TipoTroca::Discagem : TipoTroca::Variaveis;
        t.comando = t.tipo == TipoTroca::Variaveis ? QStringLiteral("3,3,3,3") : QStringLiteral("ATDT5551234");
        t.enviado = t.tipo == TipoTroca::Variaveis ? QByteArray("\x05"
                                                                "B0001\r3,3,3,3\r")
                                                   : QByteArray("ATDT5551234\r");
        t.recebido = n % 7 == 3 ? QByteArray() : QByteArray("/2.45/18.7/4.10/221/12.3/0/1/0/0/0/1/0/0\r\n");
        t.resultado = n % 7 == 3                      ? ResultadoTroca::Silenciosa
                      : t.tipo == TipoTroca::Discagem ? ResultadoTroca::FalhaDiscagem
                                                      : ResultadoTroca::Respondida;
        if (t.resultado == ResultadoTroca::FalhaDiscagem)
            t.codigo = QStringLiteral("NO CARRIER");
        t.instante = agora - (40 - n) * 5000;
        t.duracao = 640 + n;
        t.estacao = plano.estacao;
        banco.gravaTroca(t);
    }
    FrmRegistroTrocas registro(banco);
    registro.show();
    for (const QSize tamanho : {QSize(1000, 590), QSize(1256, 620)}) {
        const QString sufixo = QStringLiteral("_%1").arg(tamanho.width() == 1000 ? 1024 : 1280);
        janela.resize(tamanho);
        QTest::qWait(600);
        VistaTendencia *vista = janela.tendencia();
        QChart *grafico = vista->chart();
        QLineSeries *linha = nullptr;
        for (QAbstractSeries *s : grafico->series()) {
            auto *l = static_cast<QLineSeries *>(s);
            if (s->name().startsWith(QStringLiteral("Pressão")) && (!linha || l->count() > linha->count()))
                linha = l;
        }
        if (linha && linha->count() > 0) {
            const QPointF ponto = linha->at(linha->count() * 2 / 3);
            const QPoint onde = vista->mapFromScene(grafico->mapToScene(grafico->mapToPosition(ponto, linha)));
            QTest::mouseMove(vista->viewport(), onde);
            vista->mostraValorEm(onde);
        }
        salva(janela, pasta, QStringLiteral("graficos_duas_unidades") + sufixo);
        // What "Salvar Imagem..." writes: the chart with its caption.
        janela.setEscolheArquivo([&](QWidget *, const QString &, const QString &) {
            return QDir(pasta).filePath(QStringLiteral("imagem_salva") + sufixo + QStringLiteral(".png"));
        });
        janela.salvaImagem();
        registro.resize(tamanho);
        salva(registro, pasta, QStringLiteral("registro") + sufixo);
    }
    return 0;
}
