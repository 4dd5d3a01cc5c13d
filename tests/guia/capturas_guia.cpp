// The guide's pictures, taken from the program itself on the display it runs on (Xvfb at
// 1280x800): the main window over the simulated station (the demo's "Demo.dat"), its dialogs,
// the terminal, the journal, the trend window over a day of the moving station's readings, the
// modem mode over the simulated modem, the collection round, the alarms it left and the guide
// window.
//   tools/capturas-guia.sh            (builds it and runs it under Xvfb into docs/guia/imagens)
// Not a test: it asserts nothing and needs a real display.

#include "../leituras/ui/leiturasonda.h"
#include "apoio.h"
#include "janelademo.h"
#include "toolprocess.h"

#include "guia/ui/frmguia.h"

#include "app/leiturasjanela.h"
#include "alarmes/ui/frmalarmes.h"
#include "alarmes/ui/frmestacoes.h"
#include "app/mdiform1.h"
#include "historico/historico.h"
#include "leituras/ui/frmgraficos.h"
#include "page/ui/frmpersonalizada.h"
#include "ronda/ronda.h"
#include "ronda/ui/frmronda.h"
#include "serial/clock.h"
#include "serial/qserialline.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
QString g_pasta; // where the pictures go
int g_falhas = 0;

// parte: the part of the window pictured, the whole window by default (as QWidget::grab takes it).
void salva(QWidget *janela, const QString &nome, const QRect &parte = QRect(QPoint(0, 0), QSize(-1, -1)))
{
    const QString arquivo = QDir(g_pasta).filePath(nome + QStringLiteral(".png"));
    if (!janela || !janela->grab(parte).save(arquivo)) {
        std::fprintf(stderr, "não gravada: %s\n", qPrintable(arquivo));
        ++g_falhas;
        return;
    }
    std::printf("%s\n", qPrintable(arquivo));
}

// A modal dialog the call opens is pictured (after pronto() has set it up) and closed.
void capturaModal(const QString &nome, const std::function<void()> &abre,
                  const std::function<void(QWidget *)> &pronto = {})
{
    noProximoModal([nome, pronto](QWidget *dialogo) {
        if (pronto)
            pronto(dialogo);
        QTimer::singleShot(300, dialogo, [dialogo, nome] {
            salva(dialogo, nome);
            dialogo->close();
        });
    });
    abre();
}

QByteArray leFonte(const QString &relativo)
{
    QFile f(QDir(QString::fromLocal8Bit(qgetenv("QLM_SOURCE_DIR"))).filePath(relativo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escreve(const QString &pasta, const QString &nome, const QByteArray &bytes)
{
    QFile f(QDir(pasta).filePath(nome));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The demo's station file in modem mode with its own letter, identifier and number, as
// tools/demo.sh writes them.
QByteArray estacaoModem(const QByteArray &demo, const QByteArray &registro, const QByteArray &titulo)
{
    QByteArray r = demo;
    r.replace("02010100\r\n", "02010110\r\n");
    r.replace(" 0,\"0001\",\"\", 1,\"ATDT\"\r\n", registro + "\r\n");
    r.replace("\r\nDemo\r\n", "\r\n" + titulo + "\r\n");
    return r;
}

bool esperaUltimaLeitura(MDIForm1 &janela, int ms)
{
    QSignalSpy carimbo(&janela.sessao(), &SessaoEstacao::ultimaLeituraMudou);
    return carimbo.wait(ms);
}

// The direct line: the page after "Geral", the serial settings, the display configuration, the
// terminal, the journal and the trend window.
int linhaDireta()
{
    JanelaDemo demo;
    if (!demo.inicia(QSize(1100, 720)))
        return 1;
    MDIForm1 &janela = demo.janela();
    QTest::qWait(500);

    janela.paginaPersonalizada()->findChild<QAction *>(QStringLiteral("Geral"))->trigger();
    esperaUltimaLeitura(janela, 20000);
    QTest::qWait(2500); // the parameters follow the variables
    salva(&janela, QStringLiteral("janela-principal"));

    capturaModal(QStringLiteral("configura-serial"), [&] { janela.ConfiguraSerial(); });
    capturaModal(
        QStringLiteral("configura-tela"), [&] { janela.ConfiguraTela(); },
        [](QWidget *dialogo) {
            auto *lista = dialogo->findChild<QListWidget *>(QStringLiteral("List1"));
            const auto itens = lista->findItems(QStringLiteral("Situação do nível"), Qt::MatchExactly);
            if (!itens.isEmpty()) {
                lista->setCurrentItem(itens.first());
                Q_EMIT lista->itemClicked(itens.first());
            }
        });
    capturaModal(QStringLiteral("banco-leituras"), [&] { janela.ServidorDeLeituras(); });

    janela.AbreTerminal();
    QTest::qWait(300);
    janela.findChild<QAction *>(QStringLiteral("Transmite"))->trigger();
    QTest::qWait(2500);
    salva(&janela, QStringLiteral("terminal"));
    janela.AbreTelaPersonalizada();
    QTest::qWait(300);

    janela.menu(QStringLiteral("MnuRegistroTrocas"))->trigger();
    QTest::qWait(800);
    salva(&janela, QStringLiteral("registro-trocas"));
    if (QMdiSubWindow *sub = janela.areaMdi()->activeSubWindow())
        sub->close();

    // A day of readings before the ones just taken, so that the trend window has a day to show.
    {
        // The window's own database: a second connection to its file would be refused.
        BancoLeituras &banco = janela.programa().banco();
        PlanoLeituras plano;
        // The readings database keys a station by its file's whole path.
        plano.estacao = chaveEstacao(janela.sessao().estacao());
        plano.estacao.arquivo = QDir::cleanPath(janela.caminho(plano.estacao.arquivo));
        plano.inicio = QDateTime::currentMSecsSinceEpoch() - 24LL * 3600 * 1000;
        plano.passo = 60 * 1000;
        plano.quantas = 24 * 60;
        plano.itens = 2;
        if (!gravaLeiturasOnda(banco, plano))
            std::fprintf(stderr, "leituras do dia não gravadas\n");
    }

    janela.menu(QStringLiteral("MnuGraficos"))->trigger();
    auto *graficos = janela.areaMdi()->findChild<FrmGraficos *>();
    if (graficos) {
        graficos->setPeriodo(FrmGraficos::Periodo::UltimoDia);
        // The items are ticked in the window's own list, as a user does.
        if (auto *lista = graficos->findChild<QListWidget *>()) {
            for (int i = 0; i < lista->count(); ++i) {
                const QString texto = lista->item(i)->text();
                if (texto.startsWith(QStringLiteral("Situação do nível")) ||
                    texto.startsWith(QStringLiteral("Vazão de saída")))
                    lista->item(i)->setCheckState(Qt::Checked);
            }
        }
        QTest::qWait(1500);
    }
    salva(&janela, QStringLiteral("graficos"));

    auto *guia = new FrmGuia(kPastaGuia, &janela);
    guia->resize(1100, 720);
    guia->show();
    guia->abreCapitulo(QStringLiteral("pagina-personalizada"));
    guia->busca(QStringLiteral("Sem Registro"));
    QTest::qWait(800);
    salva(guia, QStringLiteral("guia"));
    guia->close();
    return 0;
}

// A list's window in the work area at the size of its rows and columns, not of the area.
QMdiSubWindow *ajustaLista(QWidget *janela, const QString &tabela)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(janela ? janela->parentWidget() : nullptr);
    auto *vista = janela ? janela->findChild<QTableView *>(tabela) : nullptr;
    if (!sub || !vista)
        return sub;
    sub->showNormal();
    sub->move(0, 0);
    vista->resizeColumnsToContents();
    // Room for a vertical scroll bar, so that the last column is never cut by a horizontal one.
    int largura = 2 * vista->frameWidth() + vista->verticalScrollBar()->sizeHint().width() + 16;
    for (int c = 0; c < vista->model()->columnCount(); ++c)
        largura += std::max(vista->columnWidth(c), vista->horizontalHeader()->sectionSizeHint(c));
    const int altura =
        2 * vista->frameWidth() + vista->horizontalHeader()->height() + vista->verticalHeader()->length();
    // What the window holds besides the list: its frame, title, margins and buttons.
    const QSize resto = sub->size() - vista->size();
    sub->resize(largura + resto.width() + 24, altura + resto.height() + 24);
    // A list that sizes its columns again when it changes may still want some room.
    QTest::qWait(200);
    if (const int falta = vista->horizontalScrollBar()->maximum(); falta > 0)
        sub->resize(sub->width() + falta + 8, sub->height());
    return sub;
}

// The alarms the round left: "Estações" with each station's state, "Alarmes" with one of them
// acknowledged, and the page of the station in alarm with its cell marked.
void alarmes(MDIForm1 &janela, const QString &emAlarme)
{
    janela.menu(QStringLiteral("MnuEstacoes"))->trigger();
    QTest::qWait(800);
    QWidget *estacoes = ajustaLista(janela.areaMdi()->findChild<FrmEstacoes *>(), QStringLiteral("TabEstacoes"));
    QTest::qWait(300);
    salva(estacoes, QStringLiteral("estacoes"));

    janela.menu(QStringLiteral("MnuAlarmes"))->trigger();
    if (auto *frm = janela.areaMdi()->findChild<FrmAlarmes *>()) {
        auto *tabela = frm->findChild<QTableView *>(QStringLiteral("TabAlarmes"));
        // The oldest alarm acknowledged, so that the list shows both states of an active alarm.
        if (const int n = tabela->model()->rowCount(); n > 1) {
            tabela->selectRow(n - 1);
            frm->findChild<QPushButton *>(QStringLiteral("CmdReconhecer"))->click();
        }
        tabela->clearSelection();
        QTest::qWait(800);
        QWidget *lista = ajustaLista(frm, QStringLiteral("TabAlarmes"));
        QTest::qWait(300);
        salva(lista, QStringLiteral("alarmes"));
    }

    janela.abreArquivo(emAlarme);
    QTest::qWait(800);
    // The page fills the work area: the picture is its table.
    if (FrmPersonalizada *pagina = janela.paginaPersonalizada()) {
        pagina->parentWidget()->raise();
        QTest::qWait(500);
        if (auto *tabela = pagina->findChild<QFrame *>(QStringLiteral("PanelTabela")))
            salva(pagina, QStringLiteral("celula-alarme"), tabela->geometry().adjusted(-6, -6, 6, 6) & pagina->rect());
    }
}

// The modem: "Disca" and "Geral" over the simulated modem, then a collection round over five
// numbers (three stations, one of them in alarm, a busy line, a station that stays silent).
int modem()
{
    ToolProcess modem;
    if (!modem.start(QStringLiteral("qlm-modem"),
                     {"--onda", "--atraso-discagem", "1500", "--numero", "5551000=;letra=B;ident=0001", "--numero",
                      "5552000=BUSY", "--numero", "5553000=;letra=C;ident=0003;semente=3;alarme=1:4.80:0", "--numero",
                      "5554000=;letra=D;ident=0004;semente=4", "--numero", "5555000=;muda"})) {
        std::fprintf(stderr, "qlm-modem: %s\n", qPrintable(modem.errorString()));
        return 1;
    }
    QTemporaryDir dir;
    const QByteArray demo = leFonte(QStringLiteral("data/Demo.dat"));
    escreve(dir.path(), QStringLiteral("QL_DAT.INI"), leFonte(QStringLiteral("data/QL_DAT.INI")));
    escreve(dir.path(), QStringLiteral("Modem.dat"),
            estacaoModem(demo, " 0,\"0001\",\"5551000\", 1,\"ATDT\"", "Modem"));
    escreve(dir.path(), QStringLiteral("QLM.INI"), "\x04#1#\r\nModem.dat\r\n\x05\r\n");
    ConfigRonda config;
    const QList<QByteArray> registros = {" 0,\"0001\",\"5551000\", 1,\"ATDT\"", " 3,\"0002\",\"5552000\", 1,\"ATDT\"",
                                         " 1,\"0003\",\"5553000\", 1,\"ATDT\"", " 2,\"0004\",\"5554000\", 1,\"ATDT\"",
                                         " 4,\"0005\",\"5555000\", 1,\"ATDT\""};
    for (int i = 0; i < registros.size(); ++i) {
        const QString nome = QStringLiteral("Ronda%1.dat").arg(i + 1);
        escreve(dir.path(), nome, estacaoModem(demo, registros[i], "Ronda" + QByteArray::number(i + 1)));
        config.arquivos << QDir(dir.path()).filePath(nome);
    }
    config.tentativas = 2;
    config.pausaSegundos = 2;
    config.textosAlarme = {QStringLiteral("Alto"), QStringLiteral("Baixo")};

    QSerialLine linha;
    linha.setMapaPortas({{1, modem.path()}});
    SystemClock relogio;
    MDIForm1 janela(dir.path(), linha, relogio);
    janela.resize(1100, 720);
    janela.show();
    if (!janela.carrega())
        return 1;
    QTest::qWait(500);
    janela.Discar();
    QTest::qWait(500);
    janela.paginaPersonalizada()->findChild<QAction *>(QStringLiteral("Geral"))->trigger();
    esperaUltimaLeitura(janela, 30000);
    QTest::qWait(2500);
    salva(&janela, QStringLiteral("modem-conectado"));
    janela.DesligarModem();
    QTest::qWait(3500);

    janela.AbreRonda();
    auto *frm = janela.areaMdi()->findChild<FrmRonda *>();
    if (!frm)
        return 1;
    frm->setConfig(config);
    QSignalSpy fim(&janela.programa().ronda(), &Ronda::terminada);
    frm->findChild<QPushButton *>(QStringLiteral("CmdIniciar"))->click();
    fim.wait(240000);
    QTest::qWait(500);
    salva(&janela, QStringLiteral("ronda"));
    alarmes(janela, QDir(dir.path()).filePath(QStringLiteral("Ronda3.dat")));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(QLM_VERSAO));
    g_pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_pasta);
    // QLM_CAPTURAS=direta takes only the pictures of the direct line (a minute instead of four).
    const bool soDireta = qgetenv("QLM_CAPTURAS") == "direta";
    const int r = linhaDireta() | (soDireta ? 0 : modem());
    return r || g_falhas ? 1 : 0;
}
