// One run of the program without any window (this test links no QtWidgets), against the
// simulated station or modem on a pseudo-terminal: timed reading stores each block with the
// instant the "Última Leitura" stamp shows; the page's "Parâmetros" and a round's "Geral" keep the
// same parameter records; a one-station round lands in the readings database with its report row;
// ending the run mid-round hangs up before anything closes, and leaves the database closed; an
// item's alarm begins and ends across the page's, timed and round readings, kept once.
// A station that did not answer (on a fake line) is an exchange in the journal and no reading.

#include "../leituras/apoioleituras.h"
#include "../ronda/arquivoestacao.h"
#include "fakeline.h"
#include "toolprocess.h"
#include "virtualclock.h"

#include "alarmes/configalarmes.h"
#include "leituras/bancoleituras.h"
#include "page/parametros.h"
#include "programa/programa.h"
#include "ronda/configronda.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "serial/qserialline.h"

#include <QLocale>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString kCfgLocal = QStringLiteral("02010000");
const QString kCfgModem = QStringLiteral("02010111");
const QStringList kItens = {QStringLiteral(R"("Corrente",0,2,"A")"), QStringLiteral(R"("Contador",1,1,0,"")"),
                            QStringLiteral(R"("Nível",2,1, 3,"5","Alto",0,"","",0,"","",0,"","",0,"","",)")};
// A title with " = " in it: a parameter is a title and a value, never a text split again.
const QStringList kTitulos = {QStringLiteral("Vazão = máx"), QStringLiteral("Pressão")};

QStringList linhas(BancoLeituras &banco, const QString &sql)
{
    QStringList r;
    QSqlQuery q(banco.conexao());
    if (!q.exec(sql))
        return {QStringLiteral("erro: ") + sql};
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            campos << q.value(i).toString();
        r << campos.join(QLatin1Char('|'));
    }
    return r;
}

// The simulator, a program folder with one station file, and the run over them.
struct Bancada
{
    ToolProcess sim;
    QTemporaryDir pasta;
    QSerialLine linha;
    SystemClock relogio;
    std::unique_ptr<Programa> programa;
    QString arquivo;

    bool inicia(const QString &simulador, const QStringList &opcoes, const QString &cfg, const QString &registro)
    {
        if (!sim.start(simulador, opcoes + QStringList{QStringLiteral("--verbose")}))
            return false;
        linha.setMapaPortas({{1, sim.path()}});
        arquivo =
            escreveArquivo(pasta.path(), QStringLiteral("B.dat"), arquivoEstacao(cfg, registro, kItens, kTitulos));
        programa = std::make_unique<Programa>(pasta.path(), linha, relogio);
        programa->inicia();
        // The station file as the window would open it, its station made the current one.
        if (arquivo.isEmpty() || programa->carregaTabela(arquivo, Tabela::Estacao) != 0)
            return false;
        programa->sessao().setEstacao(Estacao{arquivo, QStringLiteral("B"), QStringLiteral("0001"),
                                              QStringLiteral("5550001"), QStringLiteral("ATDT"), cfg});
        return programa->sessao().configuraPorta().numErro == 0 && programa->banco().aberto();
    }
    bool iniciaEstacao(const QString &variaveis = QStringLiteral("10,20,30"), const QStringList &mais = {})
    {
        return inicia(QStringLiteral("qlm-estacao"),
                      QStringList{QStringLiteral("--variaveis"), variaveis, QStringLiteral("--parametros"),
                                  QStringLiteral("1,2,3"), QStringLiteral("--atraso"), QStringLiteral("50")} +
                          mais,
                      kCfgLocal, QStringLiteral(R"( 0,"0001","", 1,"ATDT")"));
    }
    BancoLeituras &banco() { return programa->banco(); }
};
} // namespace

class TstPrograma : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leituraAutomaticaSemJanela();
    void mesmosParametrosDaPaginaEDaRonda();
    void encerraNoMeioDaRondaDesligaAntes();
    void alarmeAtravessaPaginaAutomaticaERonda();
    void semRespostaNaoELeitura_data();
    void semRespostaNaoELeitura();
    void gravacaoQueVoltaEDita();
};

void TstPrograma::leituraAutomaticaSemJanela()
{
    Bancada b;
    QVERIFY2(b.iniciaEstacao(), qPrintable(b.sim.errorString()));
    LeituraAutomatica &automatica = b.programa->automatica();
    b.programa->mudaIntervalo(LeituraAutomatica::kIntervaloMinimo);
    automatica.liga();
    // The first reading at once, the second one interval later.
    QTRY_VERIFY_WITH_TIMEOUT(automatica.lidas() >= 2, 15000);
    automatica.desliga();
    QCOMPARE(automatica.saltadas(), 0);

    const QStringList leituras = linhas(b.banco(), QStringLiteral("SELECT count(*) FROM leitura"));
    QCOMPARE(leituras, QStringList{QString::number(automatica.lidas())});
    // Each keeps the interval it was taken at, for the trend's gaps.
    QCOMPARE(linhas(b.banco(), QStringLiteral("SELECT DISTINCT intervalo FROM leitura")),
             QStringList{QString::number(LeituraAutomatica::kIntervaloMinimo * 1000)});
    // The page's items hold the block, as the page would show it.
    QCOMPARE(b.programa->leituraPagina().itens().valores().mid(0, 2),
             (QStringList{QStringLiteral("20A"), QStringLiteral(" 10")}));
    // The reading's own instant is both the one stored and the one the stamp shows.
    const std::optional<UltimaLeitura> ultima = b.banco().ultimaLeitura(b.programa->chaveAtual());
    QVERIFY(ultima);
    QCOMPARE(b.programa->sessao().ultimaLeitura(),
             MarcaUltimaLeitura(QDateTime::fromMSecsSinceEpoch(ultima->instante).toLocalTime(), QLocale()));
    // Every exchange is in the journal, under the station file's whole path.
    QCOMPARE(linhas(b.banco(), QStringLiteral("SELECT count(*) FROM troca WHERE comando = '3,3,3,3'")), leituras);
    QCOMPARE(linhas(b.banco(), QStringLiteral("SELECT DISTINCT arquivo FROM estacao")), QStringList{b.arquivo});
}

void TstPrograma::mesmosParametrosDaPaginaEDaRonda()
{
    Bancada b;
    QVERIFY2(b.iniciaEstacao(), qPrintable(b.sim.errorString()));
    QVERIFY(b.programa->leituraPagina().leParametros());

    ConfigRonda config;
    config.arquivos = {b.arquivo};
    config.leitura = LeituraRonda::Geral;
    config.tentativas = 1;
    Ronda &ronda = b.programa->ronda();
    QSignalSpy fim(&ronda, &Ronda::terminada);
    QVERIFY(ronda.inicia(config));
    QVERIFY(fim.wait(30000));
    QCOMPARE(ronda.relatorio().estacoes.value(0).desfecho, DesfechoRonda::Lida);
    QVERIFY(!b.programa->sessao().emRodada());

    // Two parameter readings, the page's then the round's, with the same records.
    const QString sql =
        QStringLiteral("SELECT indice, titulo, valor FROM parametro WHERE leitura = %1 ORDER BY indice");
    const QStringList ids =
        linhas(b.banco(), QStringLiteral("SELECT DISTINCT leitura FROM parametro ORDER BY leitura"));
    QCOMPARE(ids.size(), 2);
    const QStringList pagina = linhas(b.banco(), sql.arg(ids[0]));
    QCOMPARE(pagina.value(0), QStringLiteral("1|Vazão = máx|1"));
    QCOMPARE(pagina.value(1), QStringLiteral("2|Pressão|2"));
    QCOMPARE(linhas(b.banco(), sql.arg(ids[1])), pagina);
    // The round's block (kind 0) and its report row.
    QCOMPARE(linhas(b.banco(), QStringLiteral("SELECT tipo, count(*) FROM leitura GROUP BY tipo ORDER BY tipo")),
             (QStringList{QStringLiteral("0|1"), QStringLiteral("1|2")}));
    QCOMPARE(linhas(b.banco(), QStringLiteral("SELECT count(*) FROM leitura WHERE intervalo IS NOT NULL")),
             QStringList{QStringLiteral("0")});
    const QList<LinhaRonda> relatorio = b.banco().linhasRonda(ronda.relatorio().inicio.toMSecsSinceEpoch());
    QCOMPARE(relatorio.size(), 1);
    QCOMPARE(relatorio[0].arquivo, b.arquivo);
}

void TstPrograma::encerraNoMeioDaRondaDesligaAntes()
{
    Bancada b;
    // A slow dial: the run ends while the call is being made.
    QVERIFY2(b.inicia(QStringLiteral("qlm-modem"),
                      {QStringLiteral("--atraso-discagem"), QStringLiteral("1500"), QStringLiteral("--numero"),
                       QStringLiteral("5550001=;letra=B;ident=0001;variaveis=7,21.5,9")},
                      kCfgModem, QStringLiteral(R"( 0,"0001","5550001", 1,"ATDT")")),
             qPrintable(b.sim.errorString()));
    ConfigRonda config;
    config.arquivos = {b.arquivo};
    config.tentativas = 1;
    Ronda &ronda = b.programa->ronda();
    QSignalSpy fim(&ronda, &Ronda::terminada);
    QVERIFY(ronda.inicia(config));
    QTRY_VERIFY_WITH_TIMEOUT(b.sim.log().contains("<- ATDT5550001"), 10000);

    QList<bool> bancoAbertoNoFim;
    connect(&ronda, &Ronda::terminada, this, [&] { bancoAbertoNoFim << b.banco().aberto(); });
    b.programa->encerra();
    // The round had ended, after its hang-up, while the database was still open to keep its row.
    QCOMPARE(fim.size(), 1);
    QCOMPARE(bancoAbertoNoFim, QList<bool>{true});
    QVERIFY(!b.programa->sessao().emRodada());
    QVERIFY(!b.programa->sessao().conectado());
    QTRY_VERIFY_WITH_TIMEOUT(b.sim.log().contains("<- ath"), 5000);
    QVERIFY(b.sim.log().indexOf("<- ath") > b.sim.log().indexOf("<- ATDT5550001"));
    QVERIFY(!b.banco().aberto());
    // The report row of the stopped station was kept before the database closed.
    BancoLeituras banco;
    QVERIFY(banco.abre(b.pasta.filePath(kArquivoLeituras)).aberto());
    QCOMPARE(banco.linhasRonda(ronda.relatorio().inicio.toMSecsSinceEpoch()).size(), 1);
}

void TstPrograma::alarmeAtravessaPaginaAutomaticaERonda()
{
    // "Nível" (position 1, "Alto" above 5) reads 2, then 9 from the station's 6th to 12th second.
    Bancada b;
    QVERIFY2(b.iniciaEstacao(QStringLiteral("2,20,30"), {QStringLiteral("--alarme"), QStringLiteral("1:9:6:12")}),
             qPrintable(b.sim.errorString()));
    gravaTextosAlarme(b.programa->preferencias().settings(), {QStringLiteral("Alto")});
    b.programa->aplicaConfigAlarmes();
    CentralAlarmes &central = b.programa->alarmes();
    QSignalSpy comecou(&central, &CentralAlarmes::alarmeComecou);
    QSignalSpy terminou(&central, &CentralAlarmes::alarmeTerminou);

    // The page's reading: nothing yet.
    QVERIFY(b.programa->leituraPagina().leVariaveis(false));
    QCOMPARE(linhas(b.banco(), QStringLiteral("SELECT count(*) FROM leitura")), QStringList{QStringLiteral("1")});
    QCOMPARE(comecou.size(), 0);

    // Timed reading until the level is high: it begins.
    LeituraAutomatica &automatica = b.programa->automatica();
    b.programa->mudaIntervalo(LeituraAutomatica::kIntervaloMinimo);
    automatica.liga();
    QTRY_COMPARE_WITH_TIMEOUT(comecou.size(), 1, 30000);
    automatica.desliga();
    QCOMPARE(comecou.size(), 1);
    const AlarmeGravado alarme = comecou[0][0].value<AlarmeGravado>();
    QVERIFY(central.ativo(b.programa->chaveAtual(), TipoAlarme::Item, alarme.linha));
    QCOMPARE(b.programa->alarmes().banco().ativosNaoReconhecidos(), 1);

    // The station's 12th second is past: low again.
    QTest::qWait(8000);
    // A round reads it low: it ends.
    ConfigRonda config;
    config.arquivos = {b.arquivo};
    config.tentativas = 1;
    Ronda &ronda = b.programa->ronda();
    QSignalSpy fim(&ronda, &Ronda::terminada);
    QVERIFY(ronda.inicia(config));
    QVERIFY(fim.wait(30000));
    QCOMPARE(ronda.relatorio().estacoes.value(0).desfecho, DesfechoRonda::Lida);
    QCOMPARE(terminou.size(), 1);
    QCOMPARE(comecou.size(), 1);

    // One row, begun by the timed reading and ended by the round's, both readings named.
    const QStringList alarmes =
        linhas(b.banco(), QStringLiteral("SELECT texto, fim IS NOT NULL, leitura_inicio < leitura_fim FROM alarme"));
    QCOMPARE(alarmes, QStringList{QStringLiteral("Alto|1|1")});
    QCOMPARE(b.programa->alarmes().banco().ativosNaoReconhecidos(), 0);
}

void TstPrograma::semRespostaNaoELeitura_data()
{
    QTest::addColumn<bool>("perdeAPorta");
    QTest::addColumn<QString>("resultado"); // troca.resultado: 1 silent, 3 port lost
    QTest::newRow("silent station") << false << QStringLiteral("1");
    QTest::newRow("port lost mid-reading") << true << QStringLiteral("3");
}

void TstPrograma::semRespostaNaoELeitura()
{
    QFETCH(bool, perdeAPorta);
    QFETCH(QString, resultado);
    VirtualClock relogio;
    FakeLine linha(relogio);
    QTemporaryDir pasta;
    const QString arquivo =
        escreveArquivo(pasta.path(), QStringLiteral("B.dat"),
                       arquivoEstacao(kCfgLocal, QStringLiteral(R"( 0,"0001","", 1,"ATDT")"), kItens));
    QVERIFY(!arquivo.isEmpty());
    Programa programa(pasta.path(), linha, relogio);
    programa.inicia();
    QCOMPARE(programa.carregaTabela(arquivo, Tabela::Estacao), 0);
    programa.sessao().setEstacao(
        Estacao{arquivo, QStringLiteral("B"), QStringLiteral("0001"), QString(), QStringLiteral("ATDT"), kCfgLocal});
    QCOMPARE(linha.open(), 0);
    const auto responde = [&](std::function<void()> resposta) {
        linha.responder = [&relogio, resposta](const QByteArray &escrito) {
            if (escrito == "3,3,3,3\r")
                relogio.at(100, resposta);
        };
    };
    responde([&linha] { linha.deliver("V/10/20/30/\r\n"); });
    LeituraPagina &pagina = programa.leituraPagina();
    QVERIFY(pagina.leVariaveis(false));
    const std::optional<UltimaLeitura> primeira = programa.banco().ultimaLeitura(programa.chaveAtual());
    QVERIFY(primeira);
    const QString carimbo = programa.sessao().ultimaLeitura();
    QVERIFY(carimbo.startsWith(QStringLiteral("UL: ")));
    relogio.advance(61000);

    if (perdeAPorta)
        responde([&linha] { linha.lose(8020); });
    else
        linha.responder = {};
    QSignalSpy gravadas(&programa.banco(), &BancoLeituras::leituraGravada);
    pagina.leVariaveis(false);

    // Journalled with its outcome, but no reading: nothing stored (so nothing to forward), the
    // stamp kept, and the page brought back shows the station's last real reading.
    QCOMPARE(linhas(programa.banco(), QStringLiteral("SELECT resultado FROM troca ORDER BY id")),
             (QStringList{QStringLiteral("0"), resultado}));
    QCOMPARE(linhas(programa.banco(), QStringLiteral("SELECT count(*) FROM leitura")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(gravadas.count(), 0);
    QCOMPARE(programa.sessao().ultimaLeitura(), carimbo);
    const std::optional<LeituraLembrada> lembrada = pagina.lembra();
    QVERIFY(lembrada);
    QCOMPARE(lembrada->instante.toMSecsSinceEpoch(), primeira->instante);
    // The first item's value again, where the silent reading had shown "Sem Registro".
    QCOMPARE(pagina.itens().valores().value(0), QStringLiteral("20A"));
}

// A full disk is said once in "Info", and so is the storing that comes back, each time: the
// warning does not stay there once the waiting readings are written.
void TstPrograma::gravacaoQueVoltaEDita()
{
    VirtualClock relogio;
    FakeLine linha(relogio);
    QTemporaryDir pasta;
    Programa programa(pasta.path(), linha, relogio);
    programa.inicia();
    BancoLeituras &banco = programa.banco();
    QSignalSpy aviso(&programa, &Programa::aviso);
    const ChaveEstacao estacao{QStringLiteral("/campo/B.dat"), QStringLiteral("B"), QStringLiteral("0001")};
    qint64 instante = 0;
    // Enough text that every reading needs pages of its own.
    const auto leitura = [&] {
        LeituraVariaveis l{estacao, instante += 1000, {}};
        const QString v(400, u'7');
        for (int i = 0; i < 40; ++i)
            l.valores << valorItem(0, QStringLiteral("Item %1").arg(i), QString(), i + 1, v, v);
        return l;
    };
    QVERIFY(banco.gravaLeitura(leitura()));
    for (int vez = 0; vez < 2; ++vez) {
        {
            // SQLITE_FULL until the next connection, as a full disk that is then freed.
            QSqlQuery q(banco.conexao());
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
            QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(q.value(0).toInt())));
        }
        QVERIFY(!banco.gravaLeitura(leitura()));
        QVERIFY(!banco.gravaLeitura(leitura()));
        relogio.advance(1000);
        QCOMPARE(banco.aguardandoGravacao(), 0);
    }
    QStringList ditos;
    for (const QList<QVariant> &a : aviso)
        ditos << a.first().toString().section(u':', 0, 0);
    const QStringList umaVez{QStringLiteral("Leituras não gravadas"),
                             QStringLiteral("Leituras gravadas de novo em \"QLM-leituras.db\"")};
    QCOMPARE(ditos, umaVez + umaVez);
    QCOMPARE(linhas(banco, QStringLiteral("SELECT count(*) FROM leitura")), QStringList{QStringLiteral("5")});
}

QTEST_GUILESS_MAIN(TstPrograma)
#include "tst_programa.moc"
