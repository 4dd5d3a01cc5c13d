// The journal's table model over a real SQLite file: rows fetched by pages far past the first,
// the filters (text as shown, control names, station, kind and outcome), new exchanges appended,
// failed exchanges marked, and the text it saves.

#include "leituras/bancoleituras.h"
#include "leituras/modelotrocas.h"
#include "tests/leituras/apoioleituras.h"

#include <QBuffer>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// kB takes two of every three exchanges from initTestCase and kC the rest, so kC has kTrocas / 3 =
// 1000 rows, the count several filter rows expect.
const ChaveEstacao kB{QStringLiteral("/campo/NORTE.DAT"), QStringLiteral("B"), QStringLiteral("0042")};
const ChaveEstacao kC{QStringLiteral("/campo/SUL.DAT"), QStringLiteral("C"), QStringLiteral("0007")};
// The instant of exchange 0; paginas checks that exchange n sits at kInicio + n * 1000, which the
// period rows of resultadoEPeriodo_data rely on.
constexpr qint64 kInicio = 1767225600000;
// Together with the dial and the refused exchange added in initTestCase, the model starts with
// kTrocas + 2 = 3002 rows.
constexpr int kTrocas = 3000; // several pages of the model

// A dial with no station, answered BUSY: it is row kTrocas, shows an empty station cell and "Falha
// na discagem (BUSY)", and shares kInicio with exchange 0.
RegistroTroca discagemOcupada()
{
    RegistroTroca t;
    t.tipo = TipoTroca::Discagem;
    t.comando = QStringLiteral("ATDT5551234");
    t.enviado = "ATDT5551234\r";
    t.recebido = "\r\nBUSY\r\n";
    t.instante = kInicio;
    t.duracao = 6000;
    t.resultado = ResultadoTroca::FalhaDiscagem;
    t.codigo = QStringLiteral("BUSY");
    return t;
}

// Reads the display role; an index past the last row yields an invalid QVariant, which turns into
// an empty string here.
QString celula(const ModeloTrocas &m, int linha, int coluna)
{
    return m.data(m.index(linha, coluna)).toString();
}
} // namespace

// The slots share m_banco filled once in initTestCase; novasTrocasNoFim and planilhaGravada open
// databases of their own because they add exchanges.
class TstModeloTrocas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void paginas();
    void filtro_data();
    void filtro();
    void novasTrocasNoFim();
    void textoGravado();
    void resultadoEPeriodo_data();
    void resultadoEPeriodo();
    void planilhaGravada();
    void contagem();

private:
    QTemporaryDir m_pasta;
    // Declared after m_pasta, so it is destroyed first and the database is closed before the
    // temporary folder is removed.
    BancoLeituras m_banco;
};

void TstModeloTrocas::initTestCase()
{
    QVERIFY(m_pasta.isValid());
    QVERIFY(m_banco.abre(m_pasta.filePath(kArquivoLeituras)).aberto());
    // n % 3 is zero for n = 0, 3, 6…, so those go to kC: 1000 exchanges for kC and 2000 for kB.
    for (int n = 0; n < kTrocas; ++n)
        QVERIFY(m_banco.gravaTroca(trocaVariaveis(n % 3 ? kB : kC, n, 700)));
    QVERIFY(m_banco.gravaTroca(discagemOcupada()));
    // Row kTrocas + 1: a console command with nothing sent or received, found by its command text
    // and by its outcome's text.
    RegistroTroca recusada = trocaVariaveis(kB, kTrocas, 700);
    recusada.tipo = TipoTroca::Console;
    recusada.comando = QStringLiteral("1,2, 7, 40");
    recusada.enviado.clear();
    recusada.recebido.clear();
    recusada.resultado = ResultadoTroca::Recusada;
    QVERIFY(m_banco.gravaTroca(recusada));
}

void TstModeloTrocas::paginas()
{
    ModeloTrocas m(m_banco);
    // rowCount gives all 3002 rows at once, although their contents are fetched by pages on
    // demand.
    QCOMPARE(m.rowCount(), kTrocas + 2);
    QCOMPARE(m.columnCount(), int(ModeloTrocas::NumColunas));
    // Far rows first, then the first: each page is fetched on its own.
    for (const int n : {2999, 1500, 257, 0, 256, 255}) {
        // The received bytes "/n/1\r\n" are shown with control bytes as <CR><LF>, so each row's
        // cell names the n it came from.
        QCOMPARE(celula(m, n, ModeloTrocas::ColRecebido), QStringLiteral("/%1/1<CR><LF>").arg(n));
        QCOMPARE(m.troca(n)->troca.instante, kInicio + n * 1000);
    }
    QCOMPARE(celula(m, 1, ModeloTrocas::ColEnviado), QStringLiteral("<ENQ>B0042<CR>3,3,3,3<CR>"));
    QCOMPARE(celula(m, 1, ModeloTrocas::ColEstacao), QStringLiteral("B 0042 (NORTE.DAT)"));
    QCOMPARE(celula(m, 1, ModeloTrocas::ColTipo), QStringLiteral("Variáveis"));
    QCOMPARE(celula(m, 1, ModeloTrocas::ColDuracao), QStringLiteral("700"));
    QCOMPARE(celula(m, kTrocas, ModeloTrocas::ColEstacao), QString());
    QCOMPARE(celula(m, kTrocas, ModeloTrocas::ColResultado), QStringLiteral("Falha na discagem (BUSY)"));
    QCOMPARE(celula(m, kTrocas + 1, ModeloTrocas::ColResultado), QStringLiteral("Recusada"));
    // A failed exchange is marked on every cell of its row, an answered one on none.
    for (int c = 0; c < ModeloTrocas::NumColunas; ++c) {
        QCOMPARE(m.index(1, c).data(ModeloTrocas::PapelFalha), QVariant(false));
        QCOMPARE(m.index(kTrocas, c).data(ModeloTrocas::PapelFalha), QVariant(true));
        QCOMPARE(m.index(kTrocas + 1, c).data(ModeloTrocas::PapelFalha), QVariant(true));
    }
    // One past the last row: troca returns nothing and data gives an invalid value, no fetch.
    QVERIFY(!m.troca(kTrocas + 2));
    QVERIFY(!m.data(m.index(kTrocas + 2, 0)).isValid());
}

void TstModeloTrocas::filtro_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("estacao"); // 0 all, 1 B, 2 C, 3 a station with no exchange
    QTest::addColumn<int>("linhas");
    QTest::addColumn<QString>("primeiroRecebido");
    QTest::newRow("nothing: every row") << "" << 0 << kTrocas + 2 << "/0/1<CR><LF>";
    QTest::newRow("a value of an answer") << "/2999/" << 0 << 1 << "/2999/1<CR><LF>";
    QTest::newRow("a modem code, any case") << "busy" << 0 << 1 << "<CR><LF>BUSY<CR><LF>";
    // Matches the sent bytes as displayed, not raw; only kC's ident appears in them, so 1000 rows.
    QTest::newRow("bytes written as shown") << "<ENQ>C0007<CR>" << 0 << kTrocas / 3 << "/0/1<CR><LF>";
    // The n ending in 9, 300 of the 3000 answered exchanges.
    QTest::newRow("an answer's end as shown") << "9/1<CR><LF>" << 0 << kTrocas / 10 << "/9/1<CR><LF>";
    QTest::newRow("a command") << "1,2, 7" << 0 << 1 << "";
    QTest::newRow("an outcome's text") << "recusada" << 0 << 1 << "";
    QTest::newRow("a kind's text") << "Discagem" << 0 << 1 << "<CR><LF>BUSY<CR><LF>";
    // A "%" matches nothing, so the filter text is taken literally rather than as a LIKE wildcard.
    QTest::newRow("LIKE's own characters are plain text") << "%" << 0 << 0 << "";
    QTest::newRow("one station") << "" << 2 << kTrocas / 3 << "/0/1<CR><LF>";
    // "/1/" alone would match only n = 1, and 1 % 3 is not zero, so it belongs to kB and one row
    // remains.
    QTest::newRow("one station and a text") << "/1/" << 1 << 1 << "/1/1<CR><LF>";
    QTest::newRow("a station's text") << "SUL.DAT" << 0 << kTrocas / 3 << "/0/1<CR><LF>";
    QTest::newRow("a station without exchanges") << "" << 3 << 0 << "";
}

void TstModeloTrocas::filtro()
{
    QFETCH(QString, texto);
    QFETCH(int, estacao);
    QFETCH(int, linhas);
    QFETCH(QString, primeiroRecebido);
    const QList<std::optional<ChaveEstacao>> estacoes = {
        std::nullopt, kB, kC, ChaveEstacao{QStringLiteral("/x.dat"), QStringLiteral("D"), QStringLiteral("1")}};
    ModeloTrocas m(m_banco);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.setFiltro(texto, estacoes[estacao]);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m.rowCount(), linhas);
    if (linhas > 0)
        QCOMPARE(celula(m, 0, ModeloTrocas::ColRecebido), primeiroRecebido);
    if (linhas > 1) // the last row is fetched by its own page
        QVERIFY(m.troca(linhas - 1));
}

void TstModeloTrocas::novasTrocasNoFim()
{
    QTemporaryDir pasta;
    BancoLeituras banco;
    QVERIFY(banco.abre(pasta.filePath(kArquivoLeituras)).aberto());
    // A fresh database of 300 kB exchanges; "3,3,3,3" in the sent bytes matches each, so the
    // filter keeps all 300.
    for (int n = 0; n < 300; ++n)
        QVERIFY(banco.gravaTroca(trocaVariaveis(kB, n, 700)));
    ModeloTrocas m(banco);
    m.setFiltro(QStringLiteral("3,3,3,3"), kB);
    QCOMPARE(m.rowCount(), 300);
    QCOMPARE(celula(m, 299, ModeloTrocas::ColRecebido), QStringLiteral("/299/1<CR><LF>")); // a short last page
    QSignalSpy inseridas(&m, &QAbstractItemModel::rowsInserted);
    // kC's exchange fails the station filter and is not inserted, while kB's gives exactly one
    // rowsInserted for the single row 300.
    QVERIFY(banco.gravaTroca(trocaVariaveis(kC, 300, 700))); // another station: not shown
    QCOMPARE(inseridas.count(), 0);
    QVERIFY(banco.gravaTroca(trocaVariaveis(kB, 301, 700)));
    QCOMPARE(inseridas.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last rows inserted, both 300.
    QCOMPARE(inseridas.first().at(1).toInt(), 300);
    QCOMPARE(inseridas.first().at(2).toInt(), 300);
    QCOMPARE(m.rowCount(), 301);
    QCOMPARE(celula(m, 300, ModeloTrocas::ColRecebido), QStringLiteral("/301/1<CR><LF>"));
}

void TstModeloTrocas::textoGravado()
{
    ModeloTrocas m(m_banco);
    m.setFiltro(QStringLiteral("/1/"), kB);
    QCOMPARE(m.rowCount(), 1);
    QBuffer destino;
    QVERIFY(destino.open(QIODevice::WriteOnly));
    QVERIFY(m.gravaTexto(destino));
    // Built from QDateTime in local time, like the model's text, so the expectation holds in any
    // zone; the text keeps milliseconds.
    const QString hora = QDateTime::fromMSecsSinceEpoch(kInicio + 1000).toString("yyyy-MM-dd HH:mm:ss.zzz");
    QCOMPARE(QString::fromUtf8(destino.data()),
             QStringLiteral("Instante\tEstação\tTipo\tComando\tResultado\tDuração (ms)\tEnviado\tRecebido\r\n") + hora +
                 QStringLiteral("\tB 0042 (NORTE.DAT)\tVariáveis\t3,3,3,3\tRespondida\t700\t<ENQ>B0042<CR>3,3,3,3<CR>"
                                "\t/1/1<CR><LF>\r\n"));
    // linhaTexto(0) is the file's second line without its CR LF; section(…, 1) drops the heading.
    QCOMPARE(m.linhaTexto(0) + QStringLiteral("\r\n"),
             QString::fromUtf8(destino.data()).section(QStringLiteral("\r\n"), 1));
}

void TstModeloTrocas::resultadoEPeriodo_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<int>>("resultados");
    // Seconds are turned into kInicio + s * 1000, matching exchange s's instant.
    QTest::addColumn<int>("de"); // seconds after kInicio; -1: no bound
    QTest::addColumn<int>("ate");
    QTest::addColumn<int>("linhas");
    const int r = int(ResultadoTroca::Respondida);
    QTest::newRow("answered") << "" << QList<int>{r} << -1 << -1 << kTrocas;
    QTest::newRow("refused") << "" << QList<int>{int(ResultadoTroca::Recusada)} << -1 << -1 << 1;
    QTest::newRow("dial failed") << "" << QList<int>{int(ResultadoTroca::FalhaDiscagem)} << -1 << -1 << 1;
    QTest::newRow("silent: none") << "" << QList<int>{int(ResultadoTroca::Silenciosa)} << -1 << -1 << 0;
    QTest::newRow("port lost: none") << "" << QList<int>{int(ResultadoTroca::PortaPerdida)} << -1 << -1 << 0;
    QTest::newRow("two outcomes") << "" << QList<int>{r, int(ResultadoTroca::FalhaDiscagem)} << -1 << -1 << kTrocas + 1;
    // 10 to 19 inclusive gives exchanges 10…19, ten rows.
    QTest::newRow("both ends included") << "" << QList<int>{} << 10 << 19 << 10;
    QTest::newRow("one instant, two exchanges") << "" << QList<int>{} << 0 << 0 << 2;
    // Exchanges 2995…2999 plus the refused exchange at kTrocas seconds: six rows.
    QTest::newRow("from a time on") << "" << QList<int>{} << kTrocas - 5 << -1 << 6;
    // Exchanges 0…4 plus the dial exchange at kInicio: six rows.
    QTest::newRow("up to a time") << "" << QList<int>{} << -1 << 4 << 6;
    // "/2" also matches n = 2, 20… and 200…, but from 2000 on only 2000…2999 remain, and the
    // refused one at 3000 has no received text.
    QTest::newRow("with the text and an outcome") << "/2" << QList<int>{r} << 2000 << kTrocas << 1000;
    // de after ate: no instant fits, zero rows rather than a swapped range.
    QTest::newRow("an empty period") << "" << QList<int>{} << 20 << 10 << 0;
}

void TstModeloTrocas::resultadoEPeriodo()
{
    QFETCH(QString, texto);
    QFETCH(QList<int>, resultados);
    QFETCH(int, de);
    QFETCH(int, ate);
    QFETCH(int, linhas);
    FiltroTrocas filtro;
    filtro.texto = texto;
    for (const int r : resultados)
        filtro.resultados << ResultadoTroca(r);
    if (de >= 0)
        filtro.de = kInicio + qint64(de) * 1000;
    if (ate >= 0)
        filtro.ate = kInicio + qint64(ate) * 1000;
    ModeloTrocas m(m_banco);
    m.setFiltro(filtro);
    QCOMPARE(m.rowCount(), linhas);
    // The text box alone keeps the rest of the filter.
    m.setFiltro(texto, std::nullopt);
    QCOMPARE(m.rowCount(), linhas);
}

// The spreadsheet's file: the readings export's rules, a formula neutralised, the duration a number.
void TstModeloTrocas::planilhaGravada()
{
    QTemporaryDir pasta;
    BancoLeituras banco;
    QVERIFY(banco.abre(pasta.filePath(kArquivoLeituras)).aberto());
    // The second exchange copies the first, so its sent bytes and 700 ms stay while kind, command,
    // received bytes and outcome change.
    RegistroTroca t = trocaVariaveis(kB, 1, 700);
    QVERIFY(banco.gravaTroca(t));
    t.tipo = TipoTroca::Console;
    t.comando = QStringLiteral("=1+1");
    t.recebido = "-x; \"y\"";
    t.resultado = ResultadoTroca::Silenciosa;
    QVERIFY(banco.gravaTroca(t));
    ModeloTrocas m(banco);
    QBuffer destino;
    QVERIFY(destino.open(QIODevice::WriteOnly));
    QVERIFY(m.gravaCsv(destino));
    // The CSV's time has no milliseconds, unlike gravaTexto's; digits and separators only, so
    // toLatin1 keeps it intact.
    const QByteArray hora = QDateTime::fromMSecsSinceEpoch(kInicio + 1000).toString("yyyy-MM-dd HH:mm:ss").toLatin1();
    // "'=1+1" gets only the apostrophe; the received text also needs quotes because of ";" and its
    // quotes, which are doubled; 700 stays an unquoted number.
    QCOMPARE(
        destino.data(),
        QByteArray("\xEF\xBB\xBFInstante;Estação;Tipo;Comando;Resultado;Duração (ms);Enviado;Recebido\r\n") + hora +
            ";B 0042 (NORTE.DAT);Variáveis;3,3,3,3;Respondida;700;<ENQ>B0042<CR>3,3,3,3<CR>;/1/1<CR><LF>\r\n" + hora +
            ";B 0042 (NORTE.DAT);Console;'=1+1;Sem resposta;700;<ENQ>B0042<CR>3,3,3,3<CR>;\"'-x; \"\"y\"\"\"\r\n");
}

void TstModeloTrocas::contagem()
{
    // Singular only for one; zero takes the plural, as two does.
    QCOMPARE(textoContagemTrocas(0), QStringLiteral("0 trocas"));
    QCOMPARE(textoContagemTrocas(1), QStringLiteral("1 troca"));
    QCOMPARE(textoContagemTrocas(2), QStringLiteral("2 trocas"));
}

QTEST_GUILESS_MAIN(TstModeloTrocas)
#include "tst_modelotrocas.moc"
