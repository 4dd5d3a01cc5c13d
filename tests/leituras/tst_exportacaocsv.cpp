// The CSV export of a small fixed session, byte for byte, in pt_BR and São Paulo time (the test's
// environment sets TZ and LANG), on its own thread, and into places it cannot write.

#include "leituras/bancoleituras.h"
#include "leituras/exportacaocsv.h"
#include "tests/leituras/apoioleituras.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <unistd.h>

namespace {
// The station whose readings the session holds; initTestCase also writes a reading under the same
// file and ident but with "C" in the middle, which must stay out of every export of this key.
const ChaveEstacao kEstacao{QStringLiteral("/campo/ESTACAO.DAT"), QStringLiteral("B"), QStringLiteral("0042")};

// 2026-01-15 12:00:00 UTC, 09:00:00 in São Paulo.
constexpr qint64 kDe = 1768478400000;
// A reading is written at kAte and another at kAte + 1; only the first reaches kEsperado, so the
// range includes its upper end and nothing after it.
constexpr qint64 kAte = 1768530600000; // 2026-01-16 02:30:00 UTC, the evening before in São Paulo

// What a spreadsheet set to Portuguese (Brazil) reads: the BOM, ";" and "," and CR LF.
const QByteArray kEsperado = QByteArray("\xEF\xBB\xBF") +
                             "Data e hora;Vazão (m³/h);Vazão (l/s);\"Nível; total\";Bomba\r\n"
                             "2026-01-15 09:00:00;12,5;;3;Ligada\r\n"
                             "2026-01-15 09:00:05;-0,75;;;\"Alarme \"\"A\"\"\"\r\n"
                             "2026-01-15 23:30:00;;1234567,125;ERRO;Desligada\r\n";

} // namespace

// Every slot exports from one database file that initTestCase builds once; formulasNeutralizadas
// and unidadeAparada add stations of their own to that same file, so they never disturb kEstacao's
// rows.
class TstExportacaoCsv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sessaoFixa();
    void emLinhaPropria();
    void semLeiturasNoPeriodo();
    void destinoSemEscrita_data();
    void destinoSemEscrita();
    void bancoAusente();
    void cancelada();
    void formulasNeutralizadas_data();
    void formulasNeutralizadas();
    void unidadeAparada();
    void nomeSeguro_data();
    void nomeSeguro();

private:
    // A request for kEstacao over [kDe, kAte] on the shared database; slots change single fields
    // of the returned copy.
    PedidoExportacao pedido(const QString &destino) const;
    // Lives for the whole test case, so the database and every CSV the slots write stay until the
    // object is destroyed.
    QTemporaryDir m_pasta;
};

// Runs before every other slot, so the zone and locale checks fail first if the environment
// differs, instead of as byte mismatches in each export.
void TstExportacaoCsv::initTestCase()
{
    QVERIFY(m_pasta.isValid());
    // The environment's zone and locale, so the figures below hold for the program's users.
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("America/Sao_Paulo"));
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));

    // Local to this function, so it is closed before any export opens the file by path through
    // PedidoExportacao::banco.
    BancoLeituras banco;
    QVERIFY(banco.abre(m_pasta.filePath(kArquivoLeituras)).aberto());
    // Passed as the second text of an item whose first text is empty; kEsperado's second line has
    // an empty third cell, so this text never reaches the file.
    const QString texto = QStringLiteral("Sem Registro");
    // The flow's unit changed before the last reading: a column of its own.
    QVERIFY(banco.gravaLeitura(
        {kEstacao,
         kDe,
         {valorItem(0, "Vazão", "m³/h", 1, " 12.5", " 12.5"), valorItem(1, "Nível; total", "", 2, "3", "3,"),
          valorItem(2, "Bomba", "", 3, "1", "Ligada")}}));
    // 5999 ms after kDe, yet kEsperado shows 09:00:05: the milliseconds are dropped, not rounded
    // up to 09:00:06.
    QVERIFY(banco.gravaLeitura(
        {kEstacao,
         kDe + 5999,
         {valorItem(0, "Vazão", "m³/h", 1, "-0.75", "-0.75"), valorItem(1, "Nível; total", "", 2, "", texto),
          valorItem(2, "Bomba", "", 3, "2", "Alarme \"A\"")}}));
    // Checked against kEsperado: 1234567.125 comes out as "1234567,125", a decimal comma and no
    // thousands separator, and "Bomba" gives its second text "Desligada", not "0".
    QVERIFY(banco.gravaLeitura(
        {kEstacao,
         kAte,
         {valorItem(0, "Vazão", "l/s", 1, "1234567.125", "1234567.125"),
          valorItem(1, "Nível; total", "", 2, "ERRO", "ERRO"), valorItem(2, "Bomba", "", 3, "0", "Desligada")}}));
    // Outside the range, and another station.
    QVERIFY(banco.gravaLeitura({kEstacao, kAte + 1, {valorItem(0, "Vazão", "m³/h", 1, "9", "9")}}));
    // Same file and ident as kEstacao, different middle field, and inside the range: this
    // reading's absence from kEsperado shows the whole key selects the station.
    QVERIFY(banco.gravaLeitura(
        {{kEstacao.arquivo, QStringLiteral("C"), kEstacao.ident}, kDe + 1, {valorItem(0, "Outra", "", 1, "9", "9")}}));
    // Parameters inside the range; kEsperado has no line for them, and sessaoFixa expects three
    // lines, so only readings are exported.
    QVERIFY(banco.gravaParametros({kEstacao, kDe + 2, {{1, "Setpoint", "4"}}}));
}

PedidoExportacao TstExportacaoCsv::pedido(const QString &destino) const
{
    PedidoExportacao p;
    p.banco = m_pasta.filePath(kArquivoLeituras);
    p.estacao = kEstacao;
    p.de = kDe;
    p.ate = kAte;
    p.destino = destino;
    return p;
}

// The synchronous call; the progress callback runs on this thread and its last value must be 1000.
void TstExportacaoCsv::sessaoFixa()
{
    const QString destino = m_pasta.filePath(QStringLiteral("sessao.csv"));
    QList<int> progresso;
    const ResultadoExportacao r = exportaCsv(pedido(destino), [&progresso](int m) { progresso << m; });
    QCOMPARE(r.estado, ResultadoExportacao::Estado::Gravado);
    QCOMPARE(r.linhas, qint64(3));
    // Four: kEsperado's heading has five cells, and "Data e hora" is not counted.
    QCOMPARE(r.colunas, qint64(4));
    QCOMPARE(conteudoArquivo(destino), kEsperado);
    QCOMPARE(progresso.last(), 1000);
}

// inicia returns before the work ends; wait() runs the event loop for up to 10 s until terminada
// arrives, and emCurso() must already be false by then.
void TstExportacaoCsv::emLinhaPropria()
{
    const QString destino = m_pasta.filePath(QStringLiteral("linha.csv"));
    ExportacaoCsv exportacao;
    QSignalSpy terminada(&exportacao, &ExportacaoCsv::terminada);
    QSignalSpy progresso(&exportacao, &ExportacaoCsv::progresso);
    exportacao.inicia(pedido(destino));
    QVERIFY(terminada.wait(10000));
    QVERIFY(!exportacao.emCurso());
    // The result travels in the signal as a QVariant, so it is read back with
    // value<ResultadoExportacao>().
    const auto r = terminada.first().first().value<ResultadoExportacao>();
    QCOMPARE(r.estado, ResultadoExportacao::Estado::Gravado);
    QVERIFY(progresso.count() >= 1);
    QCOMPARE(progresso.last().first().toInt(), 1000);
    QCOMPARE(conteudoArquivo(destino), kEsperado);
}

void TstExportacaoCsv::semLeiturasNoPeriodo()
{
    // A range that starts after every stored reading: state Vazio, which ok() still counts as
    // success, and the file holds only the BOM and a one-column heading.
    PedidoExportacao p = pedido(m_pasta.filePath(QStringLiteral("vazio.csv")));
    p.de = kAte + 10;
    p.ate = kAte + 20;
    const ResultadoExportacao r = exportaCsv(p);
    QCOMPARE(r.estado, ResultadoExportacao::Estado::Vazio);
    QVERIFY(r.ok());
    QCOMPARE(conteudoArquivo(p.destino), QByteArray("\xEF\xBB\xBF"
                                                    "Data e hora\r\n"));
}

void TstExportacaoCsv::destinoSemEscrita_data()
{
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<bool>("somenteLeitura");
    QTest::newRow("read-only folder") << QStringLiteral("protegida") << true;
    QTest::newRow("a folder that does not exist") << QStringLiteral("nao-existe") << false;
    QTest::newRow("a folder no one may create in") << QStringLiteral("/proc") << false;
}

void TstExportacaoCsv::destinoSemEscrita()
{
    QFETCH(QString, pasta);
    QFETCH(bool, somenteLeitura);
    if (somenteLeitura && ::geteuid() == 0)
        QSKIP("root writes every folder");
    const QString dir = QDir::isAbsolutePath(pasta) ? pasta : m_pasta.filePath(pasta);
    if (somenteLeitura) {
        QVERIFY(QDir().mkpath(dir));
        // Owner read and execute only: the folder can be listed and entered but nothing can be
        // created in it.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString destino = QDir(dir).filePath(QStringLiteral("leituras.csv"));
    const ResultadoExportacao r = exportaCsv(pedido(destino));
    // Restored before the checks, because a failing QCOMPARE returns at once and would leave a
    // folder that the temporary directory's cleanup cannot empty.
    if (somenteLeitura)
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(r.estado, ResultadoExportacao::Estado::FalhaArquivo);
    QVERIFY(!r.detalhe.isEmpty());
    QVERIFY(textoExportacao(r).contains(QStringLiteral("Nada foi gravado")));
    QVERIFY(!QFile::exists(destino));
    // Neither the target nor any hidden or temporary file may be left behind; /proc is absolute
    // and not ours, so it is not listed.
    if (!QDir::isAbsolutePath(pasta) && QDir(dir).exists())
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TstExportacaoCsv::bancoAusente()
{
    PedidoExportacao p = pedido(m_pasta.filePath(QStringLiteral("nada.csv")));
    // A path with no file: the export fails on the database and must not create it as a side
    // effect of opening.
    p.banco = m_pasta.filePath(QStringLiteral("outro.db"));
    const ResultadoExportacao r = exportaCsv(p);
    QCOMPARE(r.estado, ResultadoExportacao::Estado::FalhaBanco);
    QVERIFY(!QFile::exists(p.destino));
    QVERIFY(!QFile::exists(p.banco)); // an export never creates a database
}

void TstExportacaoCsv::cancelada()
{
    const QString destino = m_pasta.filePath(QStringLiteral("cancelada.csv"));
    // Set before the call, so the export sees the request at once; no target and no other file
    // starting with "cancelada", hidden ones included, may remain.
    const std::atomic_bool cancelar = true;
    const ResultadoExportacao r = exportaCsv(pedido(destino), {}, &cancelar);
    QCOMPARE(r.estado, ResultadoExportacao::Estado::Cancelado);
    QVERIFY(!QFile::exists(destino));
    QCOMPARE(QDir(m_pasta.path()).entryList({QStringLiteral("cancelada*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A text a spreadsheet would run as a formula gets a leading apostrophe; numbers and texts that
// only hold such a character later stay as they are. One station per case, through the whole export.
void TstExportacaoCsv::formulasNeutralizadas_data()
{
    // Passed to valorItem unchanged; the last two rows show the difference: with 2, "-1,5" stays
    // text, while with 1, "-3.5" is written as the number "-3,5".
    QTest::addColumn<int>("forma");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("celula");
    QTest::newRow("=") << 2 << "=1+1" << QByteArray("'=1+1");
    QTest::newRow("+") << 2 << "+x" << QByteArray("'+x");
    QTest::newRow("-") << 2 << "-x" << QByteArray("'-x");
    QTest::newRow("@") << 2 << "@x" << QByteArray("'@x");
    QTest::newRow("tab") << 2 << "\tx" << QByteArray("'\tx");
    // A CR makes the cell quoted as well as prefixed, unlike the tab row, which only gets the
    // apostrophe.
    QTest::newRow("CR, quoted as well") << 2 << "\rx" << QByteArray("\"'\rx\"");
    QTest::newRow("formula with the separator") << 2 << "=A1;B1" << QByteArray("\"'=A1;B1\"");
    QTest::newRow("a sign inside") << 2 << "a=b-c" << QByteArray("a=b-c");
    QTest::newRow("a negative number as text") << 2 << "-1,5" << QByteArray("-1,5");
    QTest::newRow("a negative number") << 1 << "-3.5" << QByteArray("-3,5");
}

void TstExportacaoCsv::formulasNeutralizadas()
{
    QFETCH(int, forma);
    QFETCH(QString, valor);
    QFETCH(QByteArray, celula);
    // Static across rows, so each row gets a new ident (1, 2, 3…) and its export finds only the
    // one reading it wrote into the shared database.
    static int caso = 0;
    const ChaveEstacao estacao{QStringLiteral("/campo/FORMULAS.DAT"), QStringLiteral("F"), QString::number(++caso)};
    {
        BancoLeituras banco;
        QVERIFY(banco.abre(m_pasta.filePath(kArquivoLeituras)).aberto());
        QVERIFY(banco.gravaLeitura({estacao, kDe, {valorItem(forma, QStringLiteral("Valor"), {}, 1, valor, valor)}}));
    }
    PedidoExportacao p = pedido(m_pasta.filePath(QStringLiteral("formulas.csv")));
    p.estacao = estacao;
    const ResultadoExportacao r = exportaCsv(p);
    QVERIFY(r.ok());
    QCOMPARE(textoExportacao(r), QStringLiteral("Exportada 1 leitura de 1 item."));
    const QByteArray bytes = conteudoArquivo(p.destino);
    // The whole file is compared, so the prefix and any quoting must be exactly the cell given,
    // with nothing added elsewhere.
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF"
                               "Data e hora;Valor\r\n2026-01-15 09:00:00;") +
                        celula + "\r\n");
}

// A unit stored with its leading blank, as station files write it: "(m)" in the heading.
void TstExportacaoCsv::unidadeAparada()
{
    const ChaveEstacao estacao{QStringLiteral("/campo/RESERVATORIO.DAT"), QStringLiteral("R"), QStringLiteral("0001")};
    {
        BancoLeituras banco;
        QVERIFY(banco.abre(m_pasta.filePath(kArquivoLeituras)).aberto());
        // The unit " m" has a leading blank and the shown text "2.5 m" carries it; the heading
        // must read "(m)" with no blank inside.
        QVERIFY(banco.gravaLeitura(
            {estacao,
             kDe,
             {valorItem(1, QStringLiteral("Nível do reservatório"), QStringLiteral(" m"), 1, "2.5", "2.5 m")}}));
    }
    PedidoExportacao p = pedido(m_pasta.filePath(QStringLiteral("reservatorio.csv")));
    p.estacao = estacao;
    QVERIFY(exportaCsv(p).ok());
    QVERIFY2(conteudoArquivo(p.destino).contains("Data e hora;Nível do reservatório (m)\r\n"),
             conteudoArquivo(p.destino).constData());
}

void TstExportacaoCsv::nomeSeguro_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("nome");
    QTest::newRow("quotes") << "Es\"ta\"ção-2026-01-15"
                            << "Es_ta_ção-2026-01-15.csv";
    QTest::newRow("a quote alone, as the dialog would read q") << "q\""
                                                               << "q_.csv";
    QTest::newRow("slashes and wildcards") << "a/b\\c*d?e<f>g|h:i"
                                           << "a_b_c_d_e_f_g_h_i.csv";
    QTest::newRow("control characters") << "linha\nnova\t"
                                        << "linha_nova_.csv";
    QTest::newRow("dots and blanks at the ends") << " ..estação. "
                                                 << "estação.csv";
    QTest::newRow("nothing left") << "\""
                                  << "_.csv";
    // Empty input falls back to "leituras.csv", whereas a lone quote gives "_.csv": an underscore
    // counts as something left.
    QTest::newRow("empty") << ""
                           << "leituras.csv";
    QTest::newRow("already .csv") << "dados.CSV"
                                  << "dados.CSV";
}

void TstExportacaoCsv::nomeSeguro()
{
    QFETCH(QString, base);
    QFETCH(QString, nome);
    // The second argument is the extension added when the name lacks it in any case, as the
    // "dados.CSV" row shows.
    QCOMPARE(nomeArquivoSeguro(base, QStringLiteral("csv")), nome);
}

QTEST_GUILESS_MAIN(TstExportacaoCsv)
#include "tst_exportacaocsv.moc"
