// qlm-coleta run as a process on a temporary folder against the simulated modem with several
// numbers: the round's wire, its exit statuses, SIGTERM in the middle of a call, and the rows it
// stores beside those of the window's round (the run's round in this process).

#include "../ronda/arquivoestacao.h"
#include "toolprocess.h"

#include "app/preferencias.h"
#include "app/protecaoarquivos.h"
#include "leituras/bancoleituras.h"
#include "programa/programa.h"
#include "ronda/configronda.h"
#include "ronda/ronda.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
const QString kCfgModem = QStringLiteral("02010111");
const QStringList kItens = {QStringLiteral(R"("Temperatura",1,2, 1,"C")"),
                            QStringLiteral(R"("Nível",2,1, 3,"10","Alto",0,"","",0,"","",0,"","",0,"","",)")};

// Numbers 1 to 3 answer (stations B, C, D); 4 is busy; 5 answers slowly (for a signal mid-call).
QStringList regrasModem()
{
    return {"--verbose",
            "--atraso-discagem",
            "200",
            "--atraso",
            "0",
            "--numero",
            "5550001=;letra=B;ident=0001;variaveis=7,21.5,9",
            "--numero",
            "5550002=;letra=C;ident=0002;variaveis=8,22.5,11",
            "--numero",
            "5550003=;letra=D;ident=0003;variaveis=12,23.5,12",
            "--numero",
            "5550004=BUSY"};
}

// A program folder: "QLM.INI" mapping COM1 to the modem, station files for the given numbers
// (1-based, station letter B onwards), and a round over them in the preferences.
struct Pasta
{
    QTemporaryDir dir;
    QStringList arquivos;

    Pasta(const QString &modem, const QList<int> &numeros, int tentativas = 1)
    {
        QFile ini(dir.filePath(QStringLiteral("QLM.INI")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("\x04#9#\r\nCOM1=" + modem.toLocal8Bit() + "\r\n\x05\r\n");
        for (int n : numeros) {
            const QString registro = QStringLiteral(R"( %1,"000%2","555000%2", 1,"ATDT")").arg(n - 1).arg(n);
            arquivos << escreveArquivo(dir.path(), QStringLiteral("estacao%1.dat").arg(n),
                                       arquivoEstacao(kCfgModem, registro, kItens));
        }
        ConfigRonda config;
        config.arquivos = arquivos;
        config.tentativas = tentativas;
        config.pausaSegundos = 1;
        config.textosAlarme = {QStringLiteral("Alto")};
        QSettings preferencias(caminhoPreferencias(dir.path()), QSettings::IniFormat);
        if (!numeros.isEmpty())
            gravaConfigRonda(preferencias, config);
    }
    QString caminho(const QString &nome) const { return dir.filePath(nome); }
};

struct Execucao
{
    int status = -1;
    QByteArray saida, erros;
};

Execucao coleta(const QStringList &argumentos, int esperaMs = 90000)
{
    QProcess p;
    p.start(QStringLiteral(QLM_COLETA), argumentos);
    Execucao r;
    if (!p.waitForFinished(esperaMs))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = p.readAllStandardOutput();
    r.erros = p.readAllStandardError();
    return r;
}

// What the program wrote on the modem's wire, as one text (control characters named).
QString escritos(ToolProcess &modem)
{
    QString r;
    for (const QByteArray &linha : modem.log().split('\n')) {
        const qsizetype i = linha.indexOf("  <- ");
        if (i >= 0)
            r += QString::fromLatin1(linha.mid(i + 5));
    }
    return r;
}

// Where each text is found in order, after the last; false at the first missing.
bool emOrdem(const QString &texto, const QStringList &partes, QString *falta)
{
    qsizetype desde = 0;
    for (const QString &p : partes) {
        const qsizetype i = texto.indexOf(p, desde);
        if (i < 0) {
            *falta = p;
            return false;
        }
        desde = i + p.size();
    }
    return true;
}

QStringList passosEstacao(int n)
{
    const QString letra = QString(QChar(u'A' + n));
    return {QStringLiteral("ATDT555000%1<CR>").arg(n),
            QStringLiteral("<ENQ>%1%2<CR>").arg(letra, QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'))),
            QStringLiteral("ath<CR>")};
}

// The rows of a readings database that do not depend on when or in which folder.
QStringList linhas(const QString &arquivo)
{
    QStringList r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("comparacao"));
        db.setDatabaseName(arquivo);
        if (!db.open())
            return {QStringLiteral("não abriu")};
        const QStringList consultas = {
            QStringLiteral("SELECT e.letra, e.ident, i.titulo, i.unidade, i.linha, v.bruto, v.texto, v.numero, l.tipo "
                           "FROM valor v JOIN leitura l ON l.id = v.leitura JOIN item i ON i.id = v.item "
                           "JOIN estacao e ON e.id = l.estacao ORDER BY l.id, i.posicao"),
            QStringLiteral("SELECT e.letra, e.ident, t.tipo, t.comando, t.enviado, t.recebido, t.resultado, t.codigo "
                           "FROM troca t LEFT JOIN estacao e ON e.id = t.estacao ORDER BY t.id"),
            QStringLiteral(
                "SELECT ordem, letra, ident, tentativas, desfecho, detalhe, alarmes FROM ronda ORDER BY id")};
        for (const QString &consulta : consultas) {
            QSqlQuery q(db);
            if (!q.exec(consulta))
                r << consulta;
            while (q.next()) {
                QStringList campos;
                for (int c = 0; c < q.record().count(); ++c)
                    campos << q.value(c).toString();
                r << campos.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("comparacao"));
    return r;
}
} // namespace

class TstColetaPty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ajudaEmPortugues();
    void rondaAgora_data();
    void rondaAgora();
    void semRondaConfigurada();
    void pastaEmUso();
    void sigtermNaChamadaDesligaAntes();
    void mesmasLinhasQueARondaDaJanela();
};

void TstColetaPty::ajudaEmPortugues()
{
    const Execucao e = coleta({QStringLiteral("--help")});
    QCOMPARE(e.status, 0);
    QVERIFY(e.saida.contains("--agora"));
    QVERIFY(e.saida.contains("--pasta PASTA"));
    QVERIFY(QString::fromLocal8Bit(e.saida).contains(QStringLiteral("estação em curso")));
}

void TstColetaPty::rondaAgora_data()
{
    QTest::addColumn<QList<int>>("numeros");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fim");
    QTest::newRow("todas lidas") << QList<int>{1, 2, 3} << 0 << QStringLiteral("Ronda terminada: 3 de 3 lidas");
    QTest::newRow("uma ocupada") << QList<int>{1, 4, 3} << 1 << QStringLiteral("Ronda terminada: 2 de 3 lidas");
}

void TstColetaPty::rondaAgora()
{
    QFETCH(QList<int>, numeros);
    QFETCH(int, status);
    QFETCH(QString, fim);
    ToolProcess modem;
    QVERIFY2(modem.start(QStringLiteral("qlm-modem"), regrasModem()), qPrintable(modem.errorString()));
    Pasta pasta(modem.path(), numeros);

    const Execucao e = coleta({QStringLiteral("--agora"), QStringLiteral("--pasta"), pasta.dir.path()});
    QVERIFY2(e.status == status, e.saida + e.erros);

    // Each station dialled, read (a busy one is not) and hung up, in the round's order.
    QStringList passos;
    for (int n : numeros)
        passos << (n == 4 ? QStringList{QStringLiteral("ATDT5550004<CR>"), QStringLiteral("ath<CR>")}
                          : passosEstacao(n));
    // The modem's log comes through the event loop.
    QString falta;
    QTRY_VERIFY2_WITH_TIMEOUT(emOrdem(escritos(modem), passos, &falta),
                              qPrintable(falta + QStringLiteral(" em ") + escritos(modem)), 10000);

    // One line per event, each with its time.
    const QStringList saida = QString::fromUtf8(e.saida).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression hora(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    for (const QString &l : saida)
        QVERIFY2(hora.match(l).hasMatch(), qPrintable(l));
    const QString texto = saida.join(QLatin1Char('\n'));
    QVERIFY2(texto.contains(QStringLiteral("Ronda iniciada: 3 estações")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Estação B 0001 (estacao1.dat): lida")), qPrintable(texto));
    QVERIFY2(texto.contains(fim), qPrintable(texto));
}

void TstColetaPty::semRondaConfigurada()
{
    Pasta pasta(QStringLiteral("/dev/null"), {});
    const Execucao e = coleta({QStringLiteral("--agora"), QStringLiteral("--pasta"), pasta.dir.path()});
    QCOMPARE(e.status, 2);
    QVERIFY2(QString::fromLocal8Bit(e.erros).contains(QStringLiteral("nenhuma estação")), e.erros);
    // Without --agora a round with no time is refused the same way.
    const Execucao servico = coleta({QStringLiteral("--pasta"), pasta.dir.path()});
    QCOMPARE(servico.status, 2);
}

void TstColetaPty::pastaEmUso()
{
    Pasta pasta(QStringLiteral("/dev/null"), {1});
    ProtecaoArquivos outro(pasta.dir.path()); // the window's lock on the same folder
    QCOMPARE(outro.trava(), ProtecaoArquivos::Trava::Obtida);
    const QByteArray ini = [&] {
        QFile f(pasta.caminho(QStringLiteral("QLM.INI")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Execucao e = coleta({QStringLiteral("--agora"), QStringLiteral("--pasta"), pasta.dir.path()});
    QCOMPARE(e.status, 75);
    QVERIFY2(QString::fromLocal8Bit(e.erros).contains(QStringLiteral("em uso")), e.erros);
    QVERIFY(!QFile::exists(pasta.caminho(kArquivoLeituras))); // nothing opened or written
    QFile depois(pasta.caminho(QStringLiteral("QLM.INI")));
    QVERIFY(depois.open(QIODevice::ReadOnly));
    QCOMPARE(depois.readAll(), ini); // "QLM.INI" as it was
}

void TstColetaPty::sigtermNaChamadaDesligaAntes()
{
    ToolProcess modem;
    QVERIFY2(modem.start(QStringLiteral("qlm-modem"), regrasModem()), qPrintable(modem.errorString()));
    Pasta pasta(modem.path(), {1, 2, 3});
    QProcess p;
    p.start(QStringLiteral(QLM_COLETA), {QStringLiteral("--agora"), QStringLiteral("--pasta"), pasta.dir.path()});
    QVERIFY(p.waitForStarted());
    // The first call is up once the modem has dialled.
    QTRY_VERIFY_WITH_TIMEOUT(escritos(modem).contains(QStringLiteral("ATDT5550001<CR>")), 30000);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QString falta;
    QTRY_VERIFY2_WITH_TIMEOUT(
        emOrdem(escritos(modem), {QStringLiteral("ATDT5550001<CR>"), QStringLiteral("ath<CR>")}, &falta),
        qPrintable(escritos(modem)), 10000);
    QVERIFY2(!escritos(modem).contains(QStringLiteral("ATDT5550002")), qPrintable(escritos(modem))); // no other station
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(saida.contains(QStringLiteral("Ronda terminada (parada)")), qPrintable(saida));
    QVERIFY2(saida.contains(QStringLiteral("Coletor encerrado")), qPrintable(saida));
}

void TstColetaPty::mesmasLinhasQueARondaDaJanela()
{
    ToolProcess modem;
    QVERIFY2(modem.start(QStringLiteral("qlm-modem"), regrasModem()), qPrintable(modem.errorString()));
    Pasta doColetor(modem.path(), {1, 4, 3});
    QCOMPARE(coleta({QStringLiteral("--agora"), QStringLiteral("--pasta"), doColetor.dir.path()}).status, 1);

    // The window's round: the same run in this process, on a folder of its own.
    Pasta daJanela(modem.path(), {1, 4, 3});
    {
        QSerialLine linha;
        SystemClock relogio;
        Programa programa(daJanela.dir.path(), linha, relogio);
        QVERIFY(programa.protecao().trava() == ProtecaoArquivos::Trava::Obtida);
        programa.carregaTabela(daJanela.caminho(QStringLiteral("QLM.INI")), 2);
        linha.setFonteMapa([&programa] { return mapaPortas(programa.store()); });
        programa.inicia();
        QSignalSpy fim(&programa.ronda(), &Ronda::terminada);
        QVERIFY(programa.ronda().inicia(leConfigRonda(programa.preferencias().settings())));
        QVERIFY(fim.wait(90000));
    }
    const QStringList janela = linhas(daJanela.caminho(kArquivoLeituras));
    QVERIFY(janela.size() > 6);
    QCOMPARE(linhas(doColetor.caminho(kArquivoLeituras)), janela);
}

QTEST_GUILESS_MAIN(TstColetaPty)
#include "tst_coleta_pty.moc"
