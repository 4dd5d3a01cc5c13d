// Start-up without windows: which folder holds the program's files (portable, installed,
// --pasta) and what the command line asks for.

#include "app/arquivosrecentes.h"
#include "app/linhacomando.h"
#include "app/pastadados.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// An arrangement of folders: an executable's folder, the installed defaults, the user's folder.
struct Arranjo
{
    // The root is removed with the Arranjo; every folder the tests name is a path under it.
    QTemporaryDir raiz;
    // Only joins the name to the root and creates nothing, so existence checks on the result stay
    // meaningful.
    QString dir(const QString &nome) const { return QDir(raiz.path()).filePath(nome); }
    // Parent folders are made first, so nested names such as "share/qlm/QL_DAT.INI" can be
    // written. A failed open returns from this helper through QVERIFY, and the test's later
    // comparisons report it.
    void escreve(const QString &arquivo, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(dir(arquivo)).path());
        QFile f(dir(arquivo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An absent or unreadable file reads as "<missing>", so the data tables can name that case as
    // an expected content.
    QByteArray le(const QString &arquivo) const
    {
        QFile f(dir(arquivo));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Fills LugaresPasta in member order: the program folder "bin", then the --pasta folder (empty
    // when no option is given), the user's folder "usuario" and the installed defaults
    // "share/qlm".
    LugaresPasta lugares(const QString &opcao = {}) const
    {
        return {dir(QStringLiteral("bin")), opcao.isEmpty() ? QString() : dir(opcao), dir(QStringLiteral("usuario")),
                dir(QStringLiteral("share/qlm"))};
    }
};

// The two defaults differ in their middle line, so the copy found in the chosen folder tells which
// source it came from.
const QByteArray kInstalado = "\x04#1#\r\ninstalado\r\n\x05\r\n";
const QByteArray kPortatil = "\x04#1#\r\nportatil\r\n\x05\r\n";

} // namespace

class TstInicio : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escolhePasta_data();
    void escolhePasta();
    void pastaImpossivel();
    void pastaUsuarioDesconhecida();
    void programaSomenteLeitura();
    void padroesRelativosAoExecutavel_data();
    void padroesRelativosAoExecutavel();
    void opcoes_data();
    void opcoes();
    void textosEmPortugues();
    void opcoesDoToolkit();
    void recentes_data();
    void recentes();
    void rotulosDosRecentes();
};

void TstInicio::escolhePasta_data()
{
    // Files present before the start ("bin/QL_DAT.INI" = the program folder's own defaults),
    // the --pasta folder, then the folder expected, its mode and what "QL_DAT.INI" it holds.
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<QString>("opcao");
    QTest::addColumn<QString>("esperada");
    QTest::addColumn<int>("modo");
    QTest::addColumn<QByteArray>("padroes");

    // Modes travel as int, so the data table needs no registered enum type.
    const int opcao = int(EscolhaPasta::Modo::Opcao);
    const int portatil = int(EscolhaPasta::Modo::Portatil);
    const int usuario = int(EscolhaPasta::Modo::Usuario);
    const QString share = QStringLiteral("share/qlm/QL_DAT.INI");
    // Defaults beside the program win over the installed ones: the program folder itself is chosen
    // and nothing is copied.
    QTest::newRow("build or USB stick: defaults beside the program")
        << QStringList{QStringLiteral("bin/QL_DAT.INI"), share} << QString() << "bin" << portatil << kPortatil;
    // A QLM.INI in the program folder is enough to keep it portable, even with no defaults there.
    QTest::newRow("portable folder that kept only its settings")
        << QStringList{QStringLiteral("bin/QLM.INI"), share} << QString() << "bin" << portatil
        << QByteArray("<missing>");
    // With only installed defaults, the user's folder is made and given a copy of them.
    QTest::newRow("installed: first start copies the installed defaults")
        << QStringList{share} << QString() << "usuario" << usuario << kInstalado;
    QTest::newRow("installed: the user's copy is kept")
        << QStringList{share, QStringLiteral("usuario/QL_DAT.INI")} << QString() << "usuario" << usuario
        << QByteArray("usuario/QL_DAT.INI");
    QTest::newRow("installed without defaults: the folder is made all the same")
        << QStringList{} << QString() << "usuario" << usuario << QByteArray("<missing>");
    QTest::newRow("--pasta beats a portable program and is created")
        << QStringList{QStringLiteral("bin/QL_DAT.INI"), share} << "nova/sub"
        << "nova/sub" << opcao << kPortatil;
    QTest::newRow("--pasta of an installed program gets the installed defaults") << QStringList{share} << "outra"
                                                                                 << "outra" << opcao << kInstalado;
    QTest::newRow("--pasta keeps the folder's own defaults")
        << QStringList{share, QStringLiteral("outra/QL_DAT.INI")} << "outra"
        << "outra" << opcao << QByteArray("outra/QL_DAT.INI");
}

void TstInicio::escolhePasta()
{
    QFETCH(QStringList, antes);
    QFETCH(QString, opcao);
    QFETCH(QString, esperada);
    QFETCH(int, modo);
    QFETCH(QByteArray, padroes);

    Arranjo a;
    QDir().mkpath(a.dir(QStringLiteral("bin")));
    // Each file gets recognisable content: the installed defaults under "share", the portable
    // defaults for "bin/QL_DAT.INI", and otherwise its own relative path. A kept user copy
    // therefore reads back as "usuario/QL_DAT.INI".
    for (const QString &f : antes) {
        const QByteArray conteudo = f.startsWith(QLatin1String("share"))   ? kInstalado
                                    : f == QLatin1String("bin/QL_DAT.INI") ? kPortatil
                                                                           : f.toLatin1();
        a.escreve(f, conteudo);
    }
    // The leading :: reaches the free function, which the slot of the same name would otherwise
    // hide.
    const EscolhaPasta e = ::escolhePasta(a.lugares(opcao));
    QCOMPARE(e.erro, QString());
    // The expected folder is compared in clean form, so "nova/sub" under the root matches however
    // the result was joined.
    QCOMPARE(e.pasta, QDir::cleanPath(a.dir(esperada)));
    QCOMPARE(int(e.modo), modo);
    QVERIFY(QFileInfo(e.pasta).isDir());
    QCOMPARE(a.le(esperada + QStringLiteral("/QL_DAT.INI")), padroes);
    // The user's folder appears only when it is the one chosen.
    QCOMPARE(QFileInfo::exists(a.dir(QStringLiteral("usuario"))), esperada == QLatin1String("usuario"));
    // Nothing is written into the program's folder or the installed defaults.
    if (esperada != QLatin1String("bin"))
        QCOMPARE(QDir(a.dir(QStringLiteral("bin"))).entryList(QDir::Files).size(),
                 int(antes.count(QStringLiteral("bin/QL_DAT.INI")) + antes.count(QStringLiteral("bin/QLM.INI"))));
    // Only a copy of the installed defaults is checked for write access; the other rows keep files
    // the test wrote itself.
    if (padroes == kInstalado) // the copy is the user's to keep and write
        QVERIFY(QFileInfo(a.dir(esperada + QStringLiteral("/QL_DAT.INI"))).isWritable());
}

void TstInicio::pastaImpossivel()
{
    // A file stands where the folder should be made.
    Arranjo a;
    a.escreve(QStringLiteral("ocupado"), "x");
    // "ocupado/pasta" needs a folder inside a plain file, so it cannot be made. The result carries
    // no folder, and the error names the full path.
    const EscolhaPasta e = ::escolhePasta(a.lugares(QStringLiteral("ocupado/pasta")));
    QVERIFY(e.pasta.isEmpty());
    QVERIFY2(e.erro.contains(QStringLiteral("não pode ser criada")), qPrintable(e.erro));
    QVERIFY(e.erro.contains(a.dir(QStringLiteral("ocupado/pasta"))));
}

void TstInicio::pastaUsuarioDesconhecida()
{
    // The platform names no data folder: the program does not fall back on the working folder.
    Arranjo a;
    LugaresPasta l = a.lugares();
    // Clearing pastaUsuario stands for a platform that names no data folder. With no --pasta
    // either, the error points the user to that option.
    l.pastaUsuario.clear();
    const EscolhaPasta e = ::escolhePasta(l);
    QVERIFY(e.pasta.isEmpty());
    QVERIFY(e.erro.contains(QStringLiteral("--pasta")));
}

void TstInicio::programaSomenteLeitura()
{
    // A copy on a read-only medium with its defaults: the user's folder, with those defaults.
    if (::geteuid() == 0)
        QSKIP("root writes every folder");
    Arranjo a;
    a.escreve(QStringLiteral("bin/QL_DAT.INI"), kPortatil);
    // The program folder becomes read-only for its owner, so the portable defaults beside it are
    // copied into the user's folder instead.
    QFile::setPermissions(a.dir(QStringLiteral("bin")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const EscolhaPasta e = ::escolhePasta(a.lugares());
    // Write permission is given back right after the call and before any check, so a failing check
    // still leaves a folder QTemporaryDir can remove.
    QFile::setPermissions(a.dir(QStringLiteral("bin")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(int(e.modo), int(EscolhaPasta::Modo::Usuario));
    QCOMPARE(a.le(QStringLiteral("usuario/QL_DAT.INI")), kPortatil);
}

// Installed defaults are found from the executable's folder: the parent of "bin" plus "share/qlm".
// So "/opt/qlm/bin" gives "/opt/qlm/share/qlm", whatever the root.
void TstInicio::padroesRelativosAoExecutavel_data()
{
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("share");
    QTest::newRow("/usr") << "/usr/bin"
                          << "/usr/share/qlm";
    QTest::newRow("a temporary root") << "/tmp/raiz/usr/bin"
                                      << "/tmp/raiz/usr/share/qlm";
    QTest::newRow("/opt") << "/opt/qlm/bin"
                          << "/opt/qlm/share/qlm";
}

void TstInicio::padroesRelativosAoExecutavel()
{
    QFETCH(QString, bin);
    QFETCH(QString, share);
    QCOMPARE(pastaPadroesInstalados(bin), share);
}

void TstInicio::opcoes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ajuda");
    QTest::addColumn<bool>("versao");
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<QString>("erro");

    // Each row gives the expected help flag, version flag, --pasta folder and error text; the last
    // four rows end in errors.
    QTest::newRow("nothing") << QStringList{} << false << false << ""
                             << "";
    QTest::newRow("--help") << QStringList{"--help"} << true << false << ""
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << true << false << ""
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << false << true << ""
                               << "";
    // A folder given as the next argument keeps its space, since it is one argument.
    QTest::newRow("--pasta DIR") << QStringList{"--pasta", "/tmp/x y"} << false << false << "/tmp/x y"
                                 << "";
    QTest::newRow("--pasta=DIR") << QStringList{"--pasta=/tmp/x"} << false << false << "/tmp/x"
                                 << "";
    QTest::newRow("--pasta without a folder") << QStringList{"--pasta"} << false << false << ""
                                              << "A opção --pasta precisa de uma pasta: --pasta PASTA";
    QTest::newRow("--pasta with an empty folder") << QStringList{"--pasta="} << false << false << ""
                                                  << "A opção --pasta precisa de uma pasta: --pasta PASTA";
    QTest::newRow("unknown option") << QStringList{"--porta", "1"} << false << false << ""
                                    << "Opção desconhecida: porta";
    QTest::newRow("a file name") << QStringList{"estacao.dat"} << false << false << ""
                                 << "Argumento inesperado: estacao.dat";
}

void TstInicio::opcoes()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ajuda);
    QFETCH(bool, versao);
    QFETCH(QString, pasta);
    QFETCH(QString, erro);
    // The program name is put first, as a real command line has it. When an error is expected, the
    // other fields are not compared.
    const OpcoesLinha o = leOpcoes(QStringList{QStringLiteral("qlm")} + args);
    QCOMPARE(o.erro, erro);
    if (!erro.isEmpty())
        return;
    QCOMPARE(o.ajuda, ajuda);
    QCOMPARE(o.versao, versao);
    QCOMPARE(o.pasta, pasta);
}

// The help and version texts are in Portuguese, and the help must not carry the toolkit's English
// "Usage".
void TstInicio::textosEmPortugues()
{
    const QString ajuda = textoAjuda(QStringLiteral("qlm"));
    for (const char *t : {"Uso: qlm [opções]", "--pasta PASTA", "mostra esta ajuda", "mostra a versão"})
        QVERIFY2(ajuda.contains(QString::fromUtf8(t)), t);
    QVERIFY(!ajuda.contains(QStringLiteral("Usage")));
    QVERIFY(textoVersao(QStringLiteral("1.2.3")).startsWith(QStringLiteral("QLM 1.2.3 — Monitor")));
}

void TstInicio::opcoesDoToolkit()
{
    const QStringList args{"qlm", "-platform", "offscreen", "--pasta", "/p", "-reverse", "--style=fusion", "-h"};
    // Toolkit options go together with the values they take: "-platform offscreen", "-reverse" and
    // "--style=fusion" are dropped, and "qlm --pasta /p -h" stays in order.
    QCOMPARE(semOpcoesDoToolkit(args), (QStringList{"qlm", "--pasta", "/p", "-h"}));
    // The first six arguments end with "-reverse", so leOpcoes sees only "qlm --pasta /p" and
    // reads the folder with no error.
    const OpcoesLinha o = leOpcoes(semOpcoesDoToolkit(args.mid(0, 6)));
    QCOMPARE(o.erro, QString());
    QCOMPARE(o.pasta, QStringLiteral("/p"));
}

// The list holds at most four names, newest first; a fifth pushes the oldest out.
void TstInicio::recentes_data()
{
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<QString>("aberto");
    QTest::addColumn<QStringList>("depois");
    const QStringList quatro{"/e/a.dat", "/e/b.dat", "/e/c.dat", "/e/d.dat"};
    QTest::newRow("first") << QStringList{} << "/e/a.dat" << QStringList{"/e/a.dat"};
    QTest::newRow("a fifth drops the oldest")
        << quatro << "/e/x.dat" << QStringList{"/e/x.dat", "/e/a.dat", "/e/b.dat", "/e/c.dat"};
    QTest::newRow("one already there moves to the front")
        << quatro << "/e/c.dat" << QStringList{"/e/c.dat", "/e/a.dat", "/e/b.dat", "/e/d.dat"};
    // Names are compared after cleaning, so "/e/sub/../d.dat" counts as "/e/d.dat" and moves that
    // entry to the front instead of adding a duplicate.
    QTest::newRow("the same file spelt another way")
        << quatro << "/e/sub/../d.dat" << QStringList{"/e/d.dat", "/e/a.dat", "/e/b.dat", "/e/c.dat"};
    // A bare name is made absolute against the current folder.
    QTest::newRow("a name without folder is made absolute")
        << QStringList{} << "QL_STD.DAT" << QStringList{QDir::current().filePath("QL_STD.DAT")};
}

void TstInicio::recentes()
{
    QFETCH(QStringList, antes);
    QFETCH(QString, aberto);
    // QTEST compares the result against the "depois" column of the current row.
    QTEST(adicionaRecente(antes, aberto), "depois");
}

void TstInicio::rotulosDosRecentes()
{
    // Each label is "&" plus the number, a space and the bare file name. A "&" in the name is
    // doubled, so the menu shows it instead of taking it as a mnemonic.
    QCOMPARE(rotuloRecente(1, QStringLiteral("/e/Estação 1.dat")), QStringLiteral("&1 Estação 1.dat"));
    QCOMPARE(rotuloRecente(4, QStringLiteral("/e/A&B.dat")), QStringLiteral("&4 A&&B.dat"));
    // Removal also cleans the name, so "/e/./a.dat" removes "/e/a.dat".
    QCOMPARE(removeRecente({"/e/a.dat", "/e/b.dat"}, QStringLiteral("/e/./a.dat")), QStringList{"/e/b.dat"});
}

// No window is built here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstInicio)
#include "tst_inicio.moc"
