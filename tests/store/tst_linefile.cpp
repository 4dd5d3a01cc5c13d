// Loading and saving line tables: the bytes on disk, code page 1252, and what a failure leaves.

#include "verifica.h"
#include "store/cp1252.h"
#include "store/errors.h"
#include "store/linestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {
// K1 is the header of section 1 and E is the end marker. The section rows below pin down the bytes
// each one is saved as.
const QString K1 = chaveSecao(1);
const QString E = kFimSecao;

// Writes the bytes as they are, bypassing LineStore, so a test decides exactly what is on disk. A
// failed QVERIFY or QCOMPARE here returns from this helper only; callers wrap each call in
// QLM_VERIFICA.
void escreveBytes(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as the text <missing>, never as empty, so it cannot pass for
// an expected empty file such as the empty-table row of salva_data.
QByteArray leBytes(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}
} // namespace

class TstLineFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void salva_data();
    void salva();
    void carrega_data();
    void carrega();
    void todosOsBytesVoltamIguais();
    void carregaAcrescenta();
    void errosDeLeitura_data();
    void errosDeLeitura();
    void errosDeEscrita_data();
    void errosDeEscrita();
    void falhaNaoEstragaOArquivo();
    void gravaArquivoSubstituiOuAcrescenta();
    void limiteDeLinhasAoCarregar();
    void arquivoGrandeDemais();
    void conteudoEstranhoVoltaIgual_data();
    void conteudoEstranhoVoltaIgual();
    void numeroErroArquivo_data();
    void numeroErroArquivo();

private:
    // One temporary directory serves every test function and row of this object, so files left by
    // one case are still there in the next. Tests therefore rewrite the files they depend on
    // first.
    QTemporaryDir m_dir;
    QString caminho(const QString &nome) const { return m_dir.filePath(nome); }
};

// Qt Test calls init() before each test function. It fails that function when the temporary
// directory could not be created.
void TstLineFile::init()
{
    QVERIFY(m_dir.isValid());
}

// Each saved line ends in CR LF, the last one too, so an empty table writes no bytes while one
// empty line writes a lone CR LF. voltaIgual is false only where characters outside code page 1252
// were written as '?' and cannot read back as they were.
void TstLineFile::salva_data()
{
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("voltaIgual");

    QTest::newRow("lines with an empty one") << QStringList{"x", "", "y"} << QByteArray("x\r\n\r\ny\r\n") << true;
    QTest::newRow("a section") << QStringList{K1, " 3,\"1234\"", E, "solta"}
                               << QByteArray("\x04#1#\r\n 3,\"1234\"\r\n\x05\r\nsolta\r\n") << true;
    QTest::newRow("code page 1252") << QStringList{"Estação €‚Š—ÿ"}
                                    << QByteArray("Esta\xe7\xe3o \x80\x82\x8a\x97\xff\r\n") << true;
    QTest::newRow("characters outside the code page")
        << QStringList{"a\u65e5\U0001F600b"} << QByteArray("a??b\r\n") << false;
    QTest::newRow("one empty line") << QStringList{""} << QByteArray("\r\n") << true;
    QTest::newRow("empty table") << QStringList{} << QByteArray() << true;
}

void TstLineFile::salva()
{
    QFETCH(QStringList, linhas);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, voltaIgual);

    qint16 numErro = -1;
    LineStore store;
    store.substitui(Tabela::Configuracao, linhas);
    // The old content is longer than any new one, so a save that overwrote in place without
    // truncating would leave its tail behind.
    QLM_VERIFICA(escreveBytes(caminho("QLM.INI"), "conteúdo antigo, mais longo que o novo\r\n"));
    numErro = store.SalvaLista(caminho("QLM.INI"), Tabela::Configuracao);
    QCOMPARE(numErro, qint16(0));
    QCOMPARE(leBytes(caminho("QLM.INI")), bytes);

    // Reads the file back into a different, empty table, so the check sees what reached the disk
    // and not the table that was saved.
    numErro = store.CarregaLista(caminho("QLM.INI"), Tabela::Reserva);
    QCOMPARE(numErro, qint16(0));
    if (voltaIgual)
        QCOMPARE(store.linhas(Tabela::Reserva), linhas);
}

// CR LF, a lone CR and a lone LF each end one line. A final line without an ending still counts,
// and a final ending adds no empty line. The empty-lines row is CR LF, CR, CR LF, LF, which gives
// four empty lines. CR followed by CR LF is two endings with one empty line between them, and LF
// followed by CR is also two endings.
void TstLineFile::carrega_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("linhas");

    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("LF alone") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\r\n\n") << QStringList{"", "", "", ""};
    QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("LF then CR") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("section bytes") << QByteArray("\x04#1#\r\n 0\r\n\x05\r\n") << QStringList{K1, " 0", E};
    // NUL and control bytes are kept as characters of the same value. The explicit length 7 keeps
    // the NUL inside the array.
    QTest::newRow("NUL and control bytes kept")
        << QByteArray("a\0b\x01\x1f\x7f", 7) << QStringList{QString::fromLatin1("a\0b\x01\x1f\x7f", 7)};
    QTest::newRow("code page 1252") << QByteArray("Esta\xe7\xe3o \x80\x9f") << QStringList{"Estação €Ÿ"};
}

void TstLineFile::carrega()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, linhas);

    QLM_VERIFICA(escreveBytes(caminho("e.dat"), bytes));
    qint16 numErro = -1;
    LineStore store;
    numErro = store.CarregaLista(caminho("e.dat"), Tabela::Estacao);
    QCOMPARE(numErro, qint16(0));
    QCOMPARE(store.linhas(Tabela::Estacao), linhas);
}

// Every byte but CR and LF, the five that Windows leaves undefined among them, comes back as it was.
void TstLineFile::todosOsBytesVoltamIguais()
{
    QByteArray linha;
    // Builds one line of 254 bytes: all 256 values except CR and LF, which would split it.
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            linha.append(char(b));
    }
    const QByteArray bytes = linha + "\r\n" + linha + "\r\n";
    QLM_VERIFICA(escreveBytes(caminho("b.dat"), bytes));

    qint16 numErro = 0;
    LineStore store;
    numErro = store.CarregaLista(caminho("b.dat"), Tabela::Estacao);
    QCOMPARE(store.linhas(Tabela::Estacao).size(), 2);
    QCOMPARE(store.linhas(Tabela::Estacao)[0].size(), 254);
    // decode maps each of these five bytes to the code point with the same number, and the next
    // check shows encode turns them back into the same byte.
    for (const int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(Cp1252::decode(QByteArray(1, char(b))), QString(QChar(b)));
    QCOMPARE(Cp1252::encode(Cp1252::decode(linha)), linha);

    numErro = store.SalvaLista(caminho("c.dat"), Tabela::Estacao);
    QCOMPARE(numErro, qint16(0));
    // The input already ends every line in CR LF, so saving the two loaded lines has to give the
    // file back byte for byte.
    QCOMPARE(leBytes(caminho("c.dat")), bytes);
}

// CarregaLista appends the file's lines after those already in the table; it does not replace
// them.
void TstLineFile::carregaAcrescenta()
{
    QLM_VERIFICA(escreveBytes(caminho("e.dat"), "c\r\nd\r\n"));
    LineStore store;
    store.substitui(Tabela::Estacao, {"a", "b"});
    QCOMPARE(store.CarregaLista(caminho("e.dat"), Tabela::Estacao), qint16(0));
    QCOMPARE(store.linhas(Tabela::Estacao), (QStringList{"a", "b", "c", "d"}));
}

// Each row names a path whose opening or reading fails, with the Erro code CarregaLista must
// return. A missing file and a missing folder give different codes, and /proc/self/mem opens but
// its read fails.
void TstLineFile::errosDeLeitura_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<qint16>("erro");

    QTest::newRow("missing file") << "falta.dat" << Erro::ArquivoNaoEncontrado;
    QTest::newRow("missing folder") << "pasta/falta.dat" << Erro::CaminhoNaoEncontrado;
    QTest::newRow("a file taken for a folder") << "arquivo.dat/x.dat" << Erro::CaminhoNaoEncontrado;
    QTest::newRow("a folder") << "." << Erro::AcessoInvalido;
    QTest::newRow("empty name") << "" << Erro::NomeErrado;
    QTest::newRow("read fails after the open") << "/proc/self/mem" << Erro::ErroES;
}

void TstLineFile::errosDeLeitura()
{
    QFETCH(QString, nome);
    QFETCH(qint16, erro);
    // Skips the /proc row where that file does not exist.
    if (nome.startsWith("/proc/") && !QFileInfo::exists(nome))
        QSKIP("no such file here");

    QLM_VERIFICA(escreveBytes(caminho("arquivo.dat"), "x\r\n"));
    qint16 numErro = 0;
    LineStore store;
    // A line already in the table shows that a failed load leaves the table as it was.
    store.substitui(Tabela::Estacao, {"mantida"});
    // Empty and absolute names go through unchanged; relative ones are placed in the temporary
    // directory.
    numErro = store.CarregaLista(nome.isEmpty() || nome.startsWith('/') ? nome : caminho(nome), Tabela::Estacao);
    QCOMPARE(numErro, erro);
    QCOMPARE(store.linhas(Tabela::Estacao), QStringList{"mantida"});

    // A normal load right after the failure must still succeed, so the error leaves no state that
    // blocks later calls.
    numErro = store.CarregaLista(caminho("arquivo.dat"), Tabela::Estacao);
    QCOMPARE(numErro, qint16(0));
}

// caminho() already works while rows are built, because m_dir is created with the test object.
// Writing to /dev/full fails for lack of space, which must map to DiscoCheio.
void TstLineFile::errosDeEscrita_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<qint16>("erro");

    QTest::newRow("missing folder") << caminho("pasta/novo.dat") << Erro::CaminhoNaoEncontrado;
    QTest::newRow("a file taken for a folder") << caminho("arquivo.dat/x.dat") << Erro::CaminhoNaoEncontrado;
    QTest::newRow("a folder") << m_dir.path() << Erro::AcessoInvalido;
    QTest::newRow("empty name") << "" << Erro::NomeErrado;
    QTest::newRow("disk full") << "/dev/full" << Erro::DiscoCheio;
}

void TstLineFile::errosDeEscrita()
{
    QFETCH(QString, nome);
    QFETCH(qint16, erro);
    if (nome.startsWith("/dev/") && !QFileInfo::exists(nome))
        QSKIP("no such device here");

    // arquivo.dat must exist for the row that uses it as a folder, and it must be unchanged at the
    // end.
    QLM_VERIFICA(escreveBytes(caminho("arquivo.dat"), "x\r\n"));
    qint16 numErro = 0;
    LineStore store;
    store.substitui(Tabela::Estacao, {"a"});
    numErro = store.SalvaLista(nome, Tabela::Estacao);
    QCOMPARE(numErro, erro);
    // GravaArquivo in append mode, flag 1, must report the same code as SalvaLista for the same
    // path.
    numErro = store.GravaArquivo(nome, "b", 1);
    QCOMPARE(numErro, erro);
    QCOMPARE(leBytes(caminho("arquivo.dat")), QByteArray("x\r\n"));
}

// A write that fails half-way (here the file size limit stands in for a full disk) leaves the
// file that stood there whole, no temporary file behind, and the error in NumErro.
void TstLineFile::falhaNaoEstragaOArquivo()
{
    // This test uses a directory of its own, so the listing at the end sees only files this test
    // could have made.
    const QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("estacao.dat");
    const QByteArray antigo("\x04#1#\r\n 3,\"0001\"\r\n\x05\r\n");
    QLM_VERIFICA(escreveBytes(arquivo, antigo));

    qint16 numErro = 0;
    LineStore store;
    // 20,000 lines of 100 characters save as 20,000 × 102 = 2,040,000 bytes with CR LF, far past
    // the 64 KiB limit set below.
    store.substitui(Tabela::Estacao, QStringList(20000, QString(100, u'x')));

    rlimit antes{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending
    // the process.
    const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
    rlimit pequeno = antes;
    pequeno.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &pequeno), 0);
    numErro = store.SalvaLista(arquivo, Tabela::Estacao);
    // Results are kept and compared only after the limit and the signal are restored. A failing
    // QCOMPARE returns at once and would leave the small limit in force for the rest of the run.
    const qint16 erroSalva = numErro;
    // 100,000 characters in replace mode, flag 0, also pass the limit.
    numErro = store.GravaArquivo(arquivo, QString(100000, u'y'), 0);
    const qint16 erroGrava = numErro;
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinalAntes);

    QCOMPARE(erroSalva, Erro::DiscoCheio);
    QCOMPARE(erroGrava, Erro::DiscoCheio);
    QCOMPARE(leBytes(arquivo), antigo);
    // QDir::Hidden also lists names that start with a dot, so a hidden temporary file left behind
    // would show here.
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"estacao.dat"});

    numErro = store.SalvaLista(arquivo, Tabela::Estacao);
    QCOMPARE(numErro, qint16(0));
    // With the limit lifted, the same save succeeds at the full 2,040,000 bytes.
    QCOMPARE(leBytes(arquivo).size(), 20000 * 102);
}

// Flag 0 replaces the file and flag 1 appends. Each call adds a CR LF after its text, and a CR LF
// inside the text stays. ê is written as its single code page 1252 byte, and an empty text in
// replace mode leaves just CR LF.
void TstLineFile::gravaArquivoSubstituiOuAcrescenta()
{
    const QString arquivo = caminho("log.txt");
    qint16 numErro = 0;
    LineStore store;
    numErro = store.GravaArquivo(arquivo, "um", 0);
    numErro = store.GravaArquivo(arquivo, "dois\r\ntrês", 1);
    QCOMPARE(leBytes(arquivo), QByteArray("um\r\ndois\r\ntr\xeas\r\n"));
    numErro = store.GravaArquivo(arquivo, "", 0);
    QCOMPARE(leBytes(arquivo), QByteArray("\r\n"));
    QCOMPARE(numErro, qint16(0));
}

// A load that would take a table past 32,767 lines adds nothing: the lines already there stay,
// and a later save cannot write a truncated file.
void TstLineFile::limiteDeLinhasAoCarregar()
{
    // The file holds kMaxLinhas - 100 lines. With 101 lines already in the table the total would
    // be kMaxLinhas + 1, so the load is refused whole; with 100 the total is exactly kMaxLinhas
    // and the load goes through.
    QByteArray bytes;
    for (int i = 0; i < kMaxLinhas - 100; ++i)
        bytes += "linha\r\n";
    QLM_VERIFICA(escreveBytes(caminho("grande.dat"), bytes));

    qint16 numErro = 0;
    LineStore store;
    const QStringList ja = QStringList(101, QStringLiteral("já"));
    store.substitui(Tabela::Estacao, ja);
    numErro = store.CarregaLista(caminho("grande.dat"), Tabela::Estacao);
    QCOMPARE(numErro, Erro::Estouro);
    QCOMPARE(store.linhas(Tabela::Estacao), ja);

    store.substitui(Tabela::Estacao, QStringList(100, QStringLiteral("já")));
    numErro = store.CarregaLista(caminho("grande.dat"), Tabela::Estacao);
    QCOMPARE(numErro, qint16(0));
    QCOMPARE(store.linhas(Tabela::Estacao).size(), kMaxLinhas);
}

// The file is one byte over kMaxBytesArquivo. The load must fail with MemoriaInsuficiente and
// leave the table as it was.
void TstLineFile::arquivoGrandeDemais()
{
    QFile f(caminho("enorme.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(kMaxBytesArquivo + 1)); // sparse: costs no disk
    f.close();

    qint16 numErro = 0;
    LineStore store;
    store.substitui(Tabela::Estacao, {"mantida"});
    numErro = store.CarregaLista(f.fileName(), Tabela::Estacao);
    QCOMPARE(numErro, Erro::MemoriaInsuficiente);
    QCOMPARE(store.linhas(Tabela::Estacao), QStringList{"mantida"});
}

void TstLineFile::conteudoEstranhoVoltaIgual_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // A single very long line, followed by a section header.
    QTest::newRow("a line of 100,000 characters") << QByteArray(100000, 'z') + "\r\n" + K1.toLatin1() + "\r\n";
    QByteArray binario(256 * 1024, Qt::Uninitialized);
    // A fixed seed makes the binary data the same on every run.
    QRandomGenerator rng(7);
    for (char &c : binario)
        c = char(rng.bounded(256));
    QTest::newRow("binary") << binario;
    // Broken section structure is still only lines to the loader and the saver.
    QTest::newRow("duplicate headers, no end marker")
        << QByteArray("\x04#1#\r\na\r\n\x04#1#\r\n\x05\x05\r\n\x04#2#\r\nb");
}

// What loads, saves as CR LF lines and loads again as the same lines; a file already in that form
// is written back byte for byte.
void TstLineFile::conteudoEstranhoVoltaIgual()
{
    QFETCH(QByteArray, bytes);
    QLM_VERIFICA(escreveBytes(caminho("x.dat"), bytes));

    qint16 numErro = 0;
    LineStore store;
    numErro = store.CarregaLista(caminho("x.dat"), Tabela::Estacao);
    QCOMPARE(numErro, qint16(0));
    const QStringList lidas = store.linhas(Tabela::Estacao);
    numErro = store.SalvaLista(caminho("y.dat"), Tabela::Estacao);
    QCOMPARE(numErro, qint16(0));
    // CarregaLista appends, so the table is emptied before the saved file is read back.
    store.esvazia(Tabela::Estacao);
    numErro = store.CarregaLista(caminho("y.dat"), Tabela::Estacao);
    QCOMPARE(store.linhas(Tabela::Estacao), lidas);

    const QByteArray salvo = leBytes(caminho("y.dat"));
    QLM_VERIFICA(escreveBytes(caminho("x.dat"), salvo));
    // Saving the same table again over the existing file must give identical bytes.
    numErro = store.SalvaLista(caminho("y.dat"), Tabela::Estacao);
    QCOMPARE(leBytes(caminho("y.dat")), salvo);
}

// leitura tells whether the error came from reading or writing; ENOENT on a write maps to
// CaminhoNaoEncontrado. Several errno values share a code: EACCES and EROFS share one, and ENOSPC
// and EDQUOT share another.
void TstLineFile::numeroErroArquivo_data()
{
    QTest::addColumn<int>("erro");
    QTest::addColumn<bool>("leitura");
    QTest::addColumn<qint16>("numero");

    QTest::newRow("no such folder on write") << ENOENT << false << Erro::CaminhoNaoEncontrado;
    QTest::newRow("permission") << EACCES << true << Erro::PermissaoNegada;
    QTest::newRow("read-only file system") << EROFS << false << Erro::PermissaoNegada;
    QTest::newRow("no space") << ENOSPC << false << Erro::DiscoCheio;
    QTest::newRow("quota") << EDQUOT << false << Erro::DiscoCheio;
    QTest::newRow("name too long") << ENAMETOOLONG << true << Erro::NomeErrado;
    QTest::newRow("device gone") << ENXIO << true << Erro::DispositivoIndisponivel;
    QTest::newRow("input/output") << EIO << true << Erro::ErroES;
    QTest::newRow("too many files") << EMFILE << true << Erro::ArquivosDemais;
    QTest::newRow("across devices") << EXDEV << false << Erro::RenomeiaOutroDrive;
    QTest::newRow("a folder") << EISDIR << false << Erro::AcessoInvalido;
}

void TstLineFile::numeroErroArquivo()
{
    QFETCH(int, erro);
    QFETCH(bool, leitura);
    QFETCH(qint16, numero);
    // The :: prefix calls the free function, not this slot of the same name.
    QCOMPARE(::numeroErroArquivo(erro, caminho("x.dat"), leitura), numero);
}

// Supplies main() without a GUI application. The moc include is needed because the Q_OBJECT class
// lives in this .cpp file.
QTEST_GUILESS_MAIN(TstLineFile)
#include "tst_linefile.moc"
