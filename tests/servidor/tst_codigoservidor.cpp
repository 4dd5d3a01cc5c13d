// The server's station and item codes, the preferences, the program's identity and the status
// texts: what needs no server.

#include "servidor/codigoservidor.h"
#include "servidor/configservidor.h"
#include "servidor/encaminhador.h"
#include "servidor/identidadeprograma.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Pure functions and files only; QTEST_GUILESS_MAIN runs them without a display or a server.
class TstCodigoServidor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nomeBase_data();
    void nomeBase();
    void codigoDaEstacao();
    void codigoFixo();
    void preferencias();
    void identidade();
    void identidadeIlegivelNaoESobrescrita_data();
    void identidadeIlegivelNaoESobrescrita();
    void textoPendentes_data();
    void textoPendentes();
};

void TstCodigoServidor::nomeBase_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("nome");
    // The expected name is lowercased and loses only the last extension, with either separator
    // style. "est.norte.dat" gives "est.norte", and a leading dot with nothing after stays, as in
    // ".oculta".
    QTest::newRow("caminho do Windows") << "C:\\Dados\\Poco 3.DAT"
                                        << "poco 3";
    QTest::newRow("caminho do Linux") << "/home/tec/POCO 3.dat"
                                      << "poco 3";
    QTest::newRow("só o nome") << "QL_STD.DAT"
                               << "ql_std";
    QTest::newRow("dois pontos") << "est.norte.dat"
                                 << "est.norte";
    QTest::newRow("sem extensão") << "/x/ETA"
                                  << "eta";
    QTest::newRow("ponto inicial") << "/x/.oculta"
                                   << ".oculta";
}

void TstCodigoServidor::nomeBase()
{
    QFETCH(QString, arquivo);
    QFETCH(QString, nome);
    QCOMPARE(nomeBaseEstacao(arquivo), nome);
}

void TstCodigoServidor::codigoDaEstacao()
{
    // The code ignores the folder and the case of both file and letter. It changes when the
    // letter, the ident or the file's base name changes.
    const qint64 a =
        codigoEstacao({QStringLiteral("C:\\Dados\\POCO3.DAT"), QStringLiteral("B"), QStringLiteral("0001")});
    // The same station seen from another laptop.
    QCOMPARE(codigoEstacao({QStringLiteral("/home/tec/poco3.dat"), QStringLiteral("b"), QStringLiteral("0001")}), a);
    QVERIFY(codigoEstacao({QStringLiteral("POCO3.DAT"), QStringLiteral("C"), QStringLiteral("0001")}) != a);
    QVERIFY(codigoEstacao({QStringLiteral("POCO3.DAT"), QStringLiteral("B"), QStringLiteral("0002")}) != a);
    QVERIFY(codigoEstacao({QStringLiteral("POCO4.DAT"), QStringLiteral("B"), QStringLiteral("0001")}) != a);
    // Item codes within one station differ when their linha text differs.
    QVERIFY(codigoItem(a, QStringLiteral("\"Nível\",\"m\", 1, 1")) !=
            codigoItem(a, QStringLiteral("\"Nível\",\"m\", 2, 1")));
}

void TstCodigoServidor::codigoFixo()
{
    // Codes already on servers: a change here would split every station's history in two. The
    // figures are the first 8 bytes of SHA-1("ql_std" US "B" US "0001") and SHA-1("1" US "x"),
    // big-endian, as docs/servidor.md gives them to the office's tools.
    QCOMPARE(codigoEstacao({QStringLiteral("QL_STD.DAT"), QStringLiteral("B"), QStringLiteral("0001")}),
             Q_INT64_C(-7055029782250021674));
    // Q_INT64_C keeps each literal a 64-bit constant on every platform.
    QCOMPARE(codigoItem(1, QStringLiteral("x")), Q_INT64_C(-2045176757769219530));
}

void TstCodigoServidor::preferencias()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("QLM-preferencias.ini"));
    // A missing file reads as the default configuration, and the default is inactive.
    QCOMPARE(leConfigServidor(arquivo), ConfigServidor{});
    QVERIFY(!ConfigServidor{}.ativo);

    ConfigServidor c;
    c.ativo = true;
    c.host = QStringLiteral("banco.empresa.local");
    c.porta = 6543;
    c.banco = QStringLiteral("leituras");
    c.usuario = QStringLiteral("técnico");
    c.ssl = QStringLiteral("verify-full");
    c.servico = QStringLiteral("qlm");
    gravaConfigServidor(arquivo, c);
    // Every field written is read back equal, including a non-ASCII user.
    QCOMPARE(leConfigServidor(arquivo), c);

    // Its own group beside the window places; never a password.
    QSettings s(arquivo, QSettings::IniFormat);
    QCOMPARE(s.childGroups(), QStringList{QStringLiteral("BancoLeituras")});
    for (const QString &chave : s.allKeys())
        QVERIFY2(!chave.contains(QLatin1String("senha")) && !chave.contains(QLatin1String("password")),
                 qPrintable(chave));

    // An unrecognised ssl value is put straight into the file; sync flushes it before
    // leConfigServidor reads the file again.
    s.setValue(QStringLiteral("BancoLeituras/ssl"), QStringLiteral("talvez"));
    s.sync();
    QCOMPARE(leConfigServidor(arquivo).ssl, QStringLiteral("prefer"));
}

void TstCodigoServidor::identidade()
{
    QTemporaryDir dir;
    QString erro;
    // The second call on the same folder returns the same UUID, so the identity persists there.
    // Another folder gets a different one. On failure, erro holds the reason.
    const QUuid id = identidadePrograma(dir.path(), &erro);
    QVERIFY2(!id.isNull(), qPrintable(erro));
    QCOMPARE(identidadePrograma(dir.path()), id);

    QTemporaryDir outra;
    QVERIFY(identidadePrograma(outra.path()) != id);
}

void TstCodigoServidor::identidadeIlegivelNaoESobrescrita_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::newRow("texto qualquer") << QByteArray("não é uma identidade\n");
    QTest::newRow("vazio") << QByteArray();
}

void TstCodigoServidor::identidadeIlegivelNaoESobrescrita()
{
    QFETCH(QByteArray, conteudo);
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("QLM-identidade"));
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();

    QString erro;
    // Any unreadable content, even an empty file, gives a null UUID and an error, and the file is
    // left byte for byte as it was.
    QVERIFY(identidadePrograma(dir.path(), &erro).isNull());
    QVERIFY(!erro.isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), conteudo);
}

void TstCodigoServidor::textoPendentes_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("texto");
    // Zero reads as up to date. 1 takes the singular, and larger counts group thousands with dots.
    QTest::newRow("nenhuma") << qint64(0) << "Servidor: em dia";
    QTest::newRow("uma") << qint64(1) << "Servidor: 1 leitura a enviar";
    QTest::newRow("milhar") << qint64(1234) << "Servidor: 1.234 leituras a enviar";
    QTest::newRow("milhões") << qint64(3456789) << "Servidor: 3.456.789 leituras a enviar";
}

void TstCodigoServidor::textoPendentes()
{
    QFETCH(qint64, n);
    QFETCH(QString, texto);
    QCOMPARE(::textoPendentes(n), texto);
}

QTEST_GUILESS_MAIN(TstCodigoServidor)
#include "tst_codigoservidor.moc"
