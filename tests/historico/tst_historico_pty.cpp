// The readings kept over time, through the main window against the simulated station on a real
// pseudo-terminal: timed reading puts one block exchange on the wire per interval, skips a tick
// that finds the line held and stops with the page; the page stores what it read and shows it
// again after a switch to the terminal and after the program starts again; a refused reading
// stores nothing and the journal says it was refused.

#include "apoio.h"
#include "toolprocess.h"

#include "app/avisolinha.h"
#include "app/leiturasjanela.h"
#include "app/mdiform1.h"
#include "historico/historico.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/frmregistrotrocas.h"
#include "leituras/modelotrocas.h"
#include "page/ui/frmpersonalizada.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"
#include "serial/reabertura.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <memory>

namespace {
// When the program wrote each block request, in ms of the simulator's wire log.
QList<qint64> pedidosBloco(const QByteArray &log)
{
    static const QRegularExpression linha(QStringLiteral(R"(^\S+ \+(\d+)\.(\d{3})  <- .*3,3,3,3)"));
    QList<qint64> ms;
    for (const QByteArray &l : log.split('\n')) {
        const QRegularExpressionMatch m = linha.match(QString::fromLatin1(l));
        if (m.hasMatch())
            ms.append(m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong());
    }
    return ms;
}

int conta(BancoLeituras &banco, const QString &sql)
{
    QSqlQuery q(banco.conexao());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QStringList valores(FrmPersonalizada *p, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << p->rotuloValor(i)->text();
    return l;
}

// How many times the program dialled, in the simulated modem's wire log.
qsizetype discagens(const QByteArray &log)
{
    return log.count("<- ATDT");
}

// The simulated station (or modem) and a program folder whose station file opens on the custom page.
struct Bancada
{
    ToolProcess sim;
    PastaPrograma pasta;
    QSerialLine linha;
    SystemClock relogio;
    std::unique_ptr<MDIForm1> w;
    std::unique_ptr<ReaberturaPorta> reabertura;

    // programa: "qlm-estacao", or "qlm-modem" for a station behind a modem (the file in modem
    // mode); porta: what COM1 opens, the simulator's pseudo-terminal when empty.
    bool inicia(const QString &programa = QStringLiteral("qlm-estacao"), const QStringList &extra = {},
                const QString &porta = {})
    {
        if (!sim.start(programa,
                       QStringList{"--variaveis", "10,20,30", "--parametros", "1,2,3", "--atraso", "50", "--verbose"} +
                           extra))
            return false;
        const bool modem = programa == QLatin1String("qlm-modem");
        // Titles in code page 1252, as station files hold them.
        pasta.escreve(
            QStringLiteral("B.dat"),
            crlf({"\x04#1#", modem ? "02010010" : "02010000",
                  modem ? R"( 0,"0001","5551234", 1,"ATDT")" : R"( 0,"0001","", 1,"ATDT")", "\x05", "\x04#2#",
                  R"("Corrente",0,2,"A")", "\"Tens\xe3o\",1,3,1,\"V\"", R"("Contador",1,1,0,"")", R"("Falta",0,4,"")",
                  "\"N\xedvel\",2,1, 3,\"5\",\"Alto\", 3,\"25\",\"Muito alto\", 0,\"\",\"\", 0,\"\",\"\", 0,\"\",\"\",",
                  "\x05", "\x04#3#", "A", "B", "\x05"}));
        pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "B.dat", "\x05", "\x04#9#"}) +
                                                     "COM1=" + (porta.isEmpty() ? sim.path() : porta).toLocal8Bit() +
                                                     "\r\n" + crlf({"\x05"}));
        return abre();
    }
    // The program starts (again) on the folder, waiting for a pulled port as the program does.
    bool abre()
    {
        reabertura.reset();
        w.reset();
        w = std::make_unique<MDIForm1>(pasta.path(), linha, relogio);
        QObject::connect(w.get(), &MDIForm1::configuracaoCarregada, w.get(),
                         [this] { linha.setMapaPortas(mapaPortas(w->store())); });
        reabertura = std::make_unique<ReaberturaPorta>(w->sessao().link(),
                                                       [this] { return linha.dispositivo(linha.portNumber()); });
        ligaAvisoLinha(*w, *reabertura);
        return w->carrega() && linha.isOpen() && w->paginaPersonalizada();
    }
    // The interval in seconds, as a technician sets it, and the key pressed.
    void ligaAutomatica(int segundos = LeituraAutomatica::kIntervaloMinimo)
    {
        pagina()->intervaloUnidade()->setCurrentIndex(0);
        pagina()->intervaloValor()->setValue(segundos);
        pagina()->botaoAutomatica()->trigger();
    }
    FrmPersonalizada *pagina() const { return w->paginaPersonalizada(); }
    BancoLeituras &banco() const { return w->programa().banco(); }
    LeituraAutomatica &automatica() const { return w->programa().automatica(); }
};
} // namespace

class TstHistoricoPty : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void leituraAutomatica();
    void paginaLembraUltimaLeitura();
    void leituraRecusadaNaoGuarda();
    void automaticaPorModem();
    void automaticaSemConexao();
    void automaticaEsperaAPorta();
    void saidaDuranteLeituraAutomatica();
};

void TstHistoricoPty::leituraAutomatica()
{
    Bancada b;
    QVERIFY2(b.inicia(), qPrintable(b.sim.errorString()));
    FrmPersonalizada *p = b.pagina();
    QCOMPARE(p->intervaloEscolhido(), LeituraAutomatica::kIntervaloPadrao);
    QVERIFY(!b.w->leituras()->painelAutomatica()->isVisibleTo(b.w.get()));

    // The shortest interval, as a technician sets it.
    p->intervaloUnidade()->setCurrentIndex(0);
    p->intervaloValor()->setValue(5);
    QCOMPARE(b.automatica().intervalo(), 5);
    p->botaoAutomatica()->trigger();
    QVERIFY(b.automatica().ligada());
    QVERIFY(b.w->leituras()->painelAutomatica()->isVisibleTo(b.w.get()));

    // The first at once, then one every 5 s: three block requests, nothing else on the wire.
    QTRY_VERIFY_WITH_TIMEOUT(pedidosBloco(b.sim.log()).size() >= 3, 20000);
    const QList<qint64> ms = pedidosBloco(b.sim.log());
    for (int i = 1; i < 3; ++i)
        QVERIFY2(ms[i] - ms[i - 1] >= 4500, qPrintable(QString::number(ms[i] - ms[i - 1])));
    QVERIFY(!b.sim.log().contains("7,7,7,7"));
    QTRY_COMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura WHERE tipo = 0")),
                 int(pedidosBloco(b.sim.log()).size()));
    QCOMPARE(valores(p, 2), (QStringList{"20A", "30,V"}));
    QVERIFY(b.w->painel(QStringLiteral("Última Leitura"))->text().startsWith(QStringLiteral("UL: ")));
    QVERIFY(b.w->leituras()->painelAutomatica()->text().startsWith(QStringLiteral("Leitura automática")));

    // A tick that finds the line held is skipped, not queued.
    QTRY_VERIFY(!b.w->sessao().ocupada());
    const qsizetype antes = pedidosBloco(b.sim.log()).size();
    QVERIFY(b.w->sessao().reservaRodada());
    QTRY_COMPARE_WITH_TIMEOUT(b.automatica().saltadas(), 1, 8000);
    b.w->sessao().liberaRodada();
    QCOMPARE(pedidosBloco(b.sim.log()).size(), antes);
    QVERIFY(b.w->leituras()->painelAutomatica()->text().contains(QStringLiteral("1 saltada")));

    // Closing the page stops it.
    b.w->janelaPagina()->close();
    QTRY_VERIFY(!b.automatica().ligada());
    QVERIFY(!b.w->leituras()->painelAutomatica()->isVisibleTo(b.w.get()));

    // The interval is the station's: the next run finds it.
    QVERIFY(b.abre());
    QCOMPARE(b.pagina()->intervaloEscolhido(), 5);
    QVERIFY(!b.pagina()->botaoAutomatica()->isChecked());

    // Another station file stops it and brings its own interval (none kept yet: the default).
    b.pagina()->botaoAutomatica()->trigger();
    QVERIFY(b.automatica().ligada());
    QTRY_VERIFY(!b.w->sessao().ocupada());
    QVERIFY(QFile::copy(b.pasta.caminho(QStringLiteral("B.dat")), b.pasta.caminho(QStringLiteral("C.dat"))));
    b.w->abreArquivo(b.pasta.caminho(QStringLiteral("C.dat")));
    QCOMPARE(b.w->sessao().arquivoAtual(), b.pasta.caminho(QStringLiteral("C.dat")));
    QVERIFY(!b.automatica().ligada());
    QVERIFY(!b.pagina()->botaoAutomatica()->isChecked());
    QCOMPARE(b.pagina()->intervaloEscolhido(), LeituraAutomatica::kIntervaloPadrao);

    // The program ends while it runs, the page open: its widgets go before it is switched off.
    b.pagina()->botaoAutomatica()->trigger();
    QTRY_VERIFY(!b.w->sessao().ocupada());
    b.w.reset();
}

void TstHistoricoPty::paginaLembraUltimaLeitura()
{
    Bancada b;
    QVERIFY2(b.inicia(), qPrintable(b.sim.errorString()));
    const QStringList zeros{"0", "0", "0", "0", "0"};
    QCOMPARE(valores(b.pagina(), 5), zeros); // never read: zeros

    b.pagina()->botao(QStringLiteral("Leitura"))->trigger();
    const QStringList lidos{"20A", "30,V", " 10", "Sem Registro", "Alto"};
    QCOMPARE(valores(b.pagina(), 5), lidos);
    const QString carimbo = b.w->painel(QStringLiteral("Última Leitura"))->text();
    QVERIFY(carimbo.startsWith(QStringLiteral("UL: ")));
    b.pagina()->botao(QStringLiteral("Parâmetros"))->trigger();

    // The rows of the reading: each item's configuration, its field and its text.
    // The station file named without its folder in "QLM.INI" is kept under its whole path.
    QCOMPARE(b.w->sessao().arquivoAtual(), QStringLiteral("B.dat"));
    const ChaveEstacao chave{QDir::cleanPath(b.pasta.caminho(QStringLiteral("B.dat"))), QStringLiteral("B"),
                             QStringLiteral("0001")};
    const auto ultima = b.banco().ultimaLeitura(chave);
    QVERIFY(ultima);
    QStringList guardados;
    for (const ValorLido &v : ultima->valores)
        guardados << QStringLiteral("%1|%2|%3|%4").arg(v.titulo).arg(v.posicao).arg(v.bruto, v.texto);
    QCOMPARE(guardados, (QStringList{"Corrente|2|20|20A", "Tensão|3|30|30,V", "Contador|1|10| 10",
                                     "Falta|4||Sem Registro", "Nível|1|10|Alto"}));
    QCOMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM parametro")), 3);
    QCOMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM parametro WHERE titulo = 'A' AND valor = '1'")), 1);

    // To the terminal and back: a new page, the last reading and its stamp, not zeros.
    b.w->AbreTerminal();
    QVERIFY(!b.pagina());
    b.w->sessao().setUltimaLeitura(QString());
    b.w->AbreTelaPersonalizada();
    QCOMPARE(valores(b.pagina(), 5), lidos);
    QCOMPARE(b.w->painel(QStringLiteral("Última Leitura"))->text(), carimbo);
    QCOMPARE(qobject_cast<QStringListModel *>(b.pagina()->combo1()->model())->stringList().mid(0, 4),
             (QStringList{"Posição 1 = 10", "Posição 2 = 20", "Posição 3 = 30", "Posição 4"}));

    // The program starts again on the same folder.
    QVERIFY(b.abre());
    QCOMPARE(valores(b.pagina(), 5), lidos);
    QCOMPARE(b.w->painel(QStringLiteral("Última Leitura"))->text(), carimbo);
}

void TstHistoricoPty::leituraRecusadaNaoGuarda()
{
    Bancada b;
    QVERIFY2(b.inicia(), qPrintable(b.sim.errorString()));
    QVERIFY(b.w->sessao().reservaRodada());
    b.pagina()->botao(QStringLiteral("Leitura"))->trigger();
    b.w->sessao().liberaRodada();
    QCOMPARE(valores(b.pagina(), 2), (QStringList{"0", "0"}));
    QCOMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura")), 0);
    QVERIFY(!b.sim.log().contains("3,3,3,3"));
    const QList<TrocaGravada> trocas = b.banco().trocas(0, 100);
    QVERIFY(!trocas.isEmpty());
    QCOMPARE(trocas.last().troca.tipo, TipoTroca::Variaveis);
    QCOMPARE(trocas.last().troca.resultado, ResultadoTroca::Recusada);
    QCOMPARE(trocas.last().troca.estacao.arquivo, QDir::cleanPath(b.pasta.caminho(QStringLiteral("B.dat"))));
    QVERIFY(trocas.last().troca.enviado.isEmpty());

    // "Registro de Trocas" from its menu entry shows the journal in the MDI area; a second
    // trigger brings the same window forward.
    b.w->menu(QStringLiteral("MnuRegistroTrocas"))->trigger();
    auto *registro = b.w->findChild<FrmRegistroTrocas *>();
    QVERIFY(registro);
    QVERIFY(qobject_cast<QMdiSubWindow *>(registro->parentWidget()));
    QVERIFY(registro->isVisibleTo(b.w.get()));
    QVERIFY(b.w->areaMdi()->subWindowList().contains(registro->parentWidget()));
    QTRY_COMPARE(registro->modelo()->rowCount(), int(trocas.size()));
    b.w->menu(QStringLiteral("MnuRegistroTrocas"))->trigger();
    QCOMPARE(b.w->findChildren<FrmRegistroTrocas *>().size(), 1);

    // "Gráficos" is there too.
    b.w->menu(QStringLiteral("MnuGraficos"))->trigger();
    auto *graficos = b.w->findChild<FrmGraficos *>();
    QVERIFY(graficos);
    QVERIFY(graficos->isVisibleTo(b.w.get()));
}

// In modem mode it dials once and keeps the call; a call that drops is dialled again at the next tick.
void TstHistoricoPty::automaticaPorModem()
{
    Bancada b;
    // A reading through the modem takes about 3 s (the pauses between the request's parts, the
    // quiet after the answer), the first 4 s more after the dial. Every 10 s, each call dropping
    // 17 s after it connected (in the quiet between the readings of 10 s and 20 s): the readings of
    // 0 s (which dials) and 10 s use one call, that of 20 s dials again.
    QVERIFY2(b.inicia(QStringLiteral("qlm-modem"), {"--atraso-discagem", "300", "--queda", "17000"}),
             qPrintable(b.sim.errorString()));
    b.ligaAutomatica(10);
    QTRY_VERIFY_WITH_TIMEOUT(pedidosBloco(b.sim.log()).size() >= 2, 20000);
    QCOMPARE(discagens(b.sim.log()), 1);
    QVERIFY(b.w->sessao().conectado());

    QTRY_VERIFY_WITH_TIMEOUT(b.sim.log().contains("a chamada caiu"), 8000);
    QTRY_VERIFY(!b.w->sessao().conectado());
    QCOMPARE(b.w->painel(QStringLiteral("InfoModem"))->text(), QStringLiteral("NO CARRIER "));
    const qsizetype antes = pedidosBloco(b.sim.log()).size();
    QTRY_VERIFY_WITH_TIMEOUT(pedidosBloco(b.sim.log()).size() > antes, 8000);
    QCOMPARE(discagens(b.sim.log()), 2);
    QVERIFY(b.w->sessao().conectado());
    // Every reading was kept.
    QTRY_COMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura WHERE tipo = 0")),
                 int(pedidosBloco(b.sim.log()).size()));
}

// A dial that does not connect sends no request to the modem and keeps nothing; each tick dials again.
void TstHistoricoPty::automaticaSemConexao()
{
    Bancada b;
    QVERIFY2(b.inicia(QStringLiteral("qlm-modem"), {"--atraso-discagem", "300", "--numero", "5551234=BUSY"}),
             qPrintable(b.sim.errorString()));
    b.ligaAutomatica();
    QTRY_VERIFY_WITH_TIMEOUT(b.automatica().semConexao() >= 2, 15000);
    QCOMPARE(discagens(b.sim.log()), b.automatica().semConexao() + (b.w->sessao().ocupada() ? 1 : 0));
    QVERIFY(pedidosBloco(b.sim.log()).isEmpty());
    QCOMPARE(b.automatica().lidas(), 0);
    QCOMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura")), 0);
    QVERIFY(b.w->leituras()->painelAutomatica()->text().contains(QStringLiteral("sem conexão")));
    // The journal has each dial and the modem's answer.
    QVERIFY(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM troca WHERE codigo = 'BUSY'")) >= 2);
}

// A port that goes holds the timed reading (nothing is tried on it); when it comes back the
// reading goes on by itself.
void TstHistoricoPty::automaticaEsperaAPorta()
{
    Bancada b;
    QTemporaryDir dir;
    const QString porta = QDir(dir.path()).filePath(QStringLiteral("COM1"));
    QVERIFY2(b.inicia(QStringLiteral("qlm-estacao"), {"--link", porta}, porta), qPrintable(b.sim.errorString()));
    b.ligaAutomatica();
    QTRY_VERIFY_WITH_TIMEOUT(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura")) == 1, 5000);
    QTRY_VERIFY(!b.w->sessao().ocupada());

    b.sim.stop(); // the adapter pulled out
    QTRY_VERIFY_WITH_TIMEOUT(b.automatica().esperando(), 5000);
    QVERIFY(b.automatica().ligada());
    QVERIFY(!b.automatica().proxima().isValid());
    const QString estado = b.w->leituras()->painelAutomatica()->text();
    QTest::qWait(6000); // past the next tick: held, not skipped
    QCOMPARE(b.automatica().saltadas(), 0);
    QCOMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura")), 1);

    QVERIFY2(b.sim.start(QStringLiteral("qlm-estacao"),
                         {"--variaveis", "11,21,31", "--atraso", "50", "--verbose", "--link", porta}),
             qPrintable(b.sim.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!b.automatica().esperando(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura")) == 2, 8000);
    QTRY_COMPARE(valores(b.pagina(), 1), QStringList{"21A"});
    QVERIFY(b.automatica().ligada());
    QVERIFY(estado != b.w->leituras()->painelAutomatica()->text());
}

// "Saída" while a timed reading holds the line: not refused; the reading ends, is stored, and then
// the window closes with timed reading off.
void TstHistoricoPty::saidaDuranteLeituraAutomatica()
{
    Bancada b;
    QVERIFY2(b.inicia(), qPrintable(b.sim.errorString()));
    b.w->show();
    // "Saída" pressed while the first timed reading waits for the station's answer.
    bool pedido = false, fechou = true, lendo = false;
    connect(&b.w->sessao(), &SessaoEstacao::ocupacaoMudou, b.w.get(), [&](bool ocupada) {
        if (!ocupada || pedido)
            return;
        pedido = true;
        QTimer::singleShot(100, b.w.get(), [&] {
            lendo = b.automatica().lendo();
            fechou = b.w->close();
        });
    });
    b.ligaAutomatica();
    QTRY_VERIFY_WITH_TIMEOUT(pedido && !fechou, 15000);
    QVERIFY(lendo);
    QVERIFY(!b.automatica().ligada());
    QTRY_VERIFY_WITH_TIMEOUT(!b.w->isVisible(), 15000);
    QVERIFY(!b.w->sessao().ocupada());
    // The first reading was finished and stored, and none began after the key.
    QCOMPARE(pedidosBloco(b.sim.log()).size(), 1);
    QCOMPARE(conta(b.banco(), QStringLiteral("SELECT COUNT(*) FROM leitura WHERE tipo = 0")), 1);
}

QTEST_MAIN(TstHistoricoPty)
#include "tst_historico_pty.moc"
