// The program folder's guard without windows: the folder lock and the files not ours to write.

#include "app/protecaoarquivos.h"
#include "travamorta.h"
#include "verifica.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A running process whose executable is named `nome` (a copy of sleep), as the program a lock
// names is told by its executable's name.
void iniciaComo(QProcess &processo, const QString &pasta, const QString &nome)
{
    const QString copia = QDir(pasta).filePath(nome);
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), copia));
    processo.start(copia, {QStringLiteral("60")});
    QVERIFY(processo.waitForStarted());
}
} // namespace

Q_DECLARE_METATYPE(ProtecaoArquivos::Trava)

class TstProtecaoArquivos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void travaUmaVezPorPasta();
    void travaLiberadaAoFim();
    void pastaSemEscrita();
    void travaDeProgramaQueMorreu();
    void titularDaTrava_data();
    void titularDaTrava();
    void arquivoNaoCarregado_data();
    void arquivoNaoCarregado();
    void escolhidoAoSalvarLibera();
    void iniNaoCarregado();
};

void TstProtecaoArquivos::travaUmaVezPorPasta()
{
    QTemporaryDir pasta;
    ProtecaoArquivos primeiro(pasta.path());
    QCOMPARE(primeiro.trava(), ProtecaoArquivos::Trava::Obtida);
    QCOMPARE(primeiro.trava(), ProtecaoArquivos::Trava::Obtida); // kept, not taken twice
    // The same folder spelt another way is still the same folder.
    ProtecaoArquivos segundo(pasta.path() + QStringLiteral("/./"));
    QCOMPARE(segundo.trava(), ProtecaoArquivos::Trava::EmUso);
    QVERIFY(!segundo.travada());
    QVERIFY(primeiro.travada());
}

void TstProtecaoArquivos::travaLiberadaAoFim()
{
    QTemporaryDir pasta;
    {
        ProtecaoArquivos primeiro(pasta.path());
        QCOMPARE(primeiro.trava(), ProtecaoArquivos::Trava::Obtida);
    }
    QVERIFY(!QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("QLM.lock"))));
    ProtecaoArquivos segundo(pasta.path());
    QCOMPARE(segundo.trava(), ProtecaoArquivos::Trava::Obtida);
}

void TstProtecaoArquivos::pastaSemEscrita()
{
    // A folder that is not there takes no lock file, even as root.
    QTemporaryDir raiz;
    ProtecaoArquivos protecao(QDir(raiz.path()).filePath(QStringLiteral("sumiu")));
    QCOMPARE(protecao.trava(), ProtecaoArquivos::Trava::SemTrava);
    QVERIFY(!protecao.travada());
}

void TstProtecaoArquivos::travaDeProgramaQueMorreu()
{
    QTemporaryDir pasta;
    QLM_VERIFICA(escreveTravaMorta(QDir(pasta.path()).filePath(QStringLiteral("QLM.lock"))));
    ProtecaoArquivos protecao(pasta.path());
    QCOMPARE(protecao.trava(), ProtecaoArquivos::Trava::Obtida);
}

// Who holds the folder, by the program its lock names and whether that program still runs.
void TstProtecaoArquivos::titularDaTrava_data()
{
    QTest::addColumn<QString>("executavel"); // the running holder's executable
    QTest::addColumn<QString>("registrado"); // the name its lock records
    QTest::addColumn<bool>("vivo");
    QTest::addColumn<ProtecaoArquivos::Trava>("trava");
    QTest::newRow("the collector: watched") << "qlm-coleta"
                                            << "qlm-coleta" << true << ProtecaoArquivos::Trava::Coleta;
    QTest::newRow("another window: refused") << "qlm"
                                             << "qlm" << true << ProtecaoArquivos::Trava::EmUso;
    QTest::newRow("a collector that ended: taken over") << "qlm-coleta"
                                                        << "qlm-coleta" << false << ProtecaoArquivos::Trava::Obtida;
    QTest::newRow("the collector's number now runs another program: taken over")
        << "outro"
        << "qlm-coleta" << true << ProtecaoArquivos::Trava::Obtida;
}

void TstProtecaoArquivos::titularDaTrava()
{
    QFETCH(QString, executavel);
    QFETCH(QString, registrado);
    QFETCH(bool, vivo);
    QFETCH(ProtecaoArquivos::Trava, trava);
    QTemporaryDir pasta;
    QTemporaryDir programas;
    QProcess titular;
    QLM_VERIFICA(iniciaComo(titular, programas.path(), executavel));
    const qint64 pid = titular.processId();
    if (!vivo) {
        titular.kill();
        QVERIFY(titular.waitForFinished());
    }
    QLM_VERIFICA(escreveTravaDe(QDir(pasta.path()).filePath(QStringLiteral("QLM.lock")), pid, registrado));

    ProtecaoArquivos protecao(pasta.path());
    QCOMPARE(protecao.trava(), trava);
    QCOMPARE(protecao.somenteLeitura(), trava == ProtecaoArquivos::Trava::Coleta);
    QCOMPARE(protecao.recusada(), trava == ProtecaoArquivos::Trava::EmUso);
    QCOMPARE(protecao.escreveNaPasta(), trava == ProtecaoArquivos::Trava::Obtida);
    QCOMPARE(protecao.coletaAtiva(), trava == ProtecaoArquivos::Trava::Coleta);
    if (trava == ProtecaoArquivos::Trava::Coleta) {
        // The collector ends while this program watches: its lock names a process that is gone.
        titular.kill();
        QVERIFY(titular.waitForFinished());
        QVERIFY(!protecao.coletaAtiva());
    }
    titular.kill();
    titular.waitForFinished();
}

void TstProtecaoArquivos::arquivoNaoCarregado_data()
{
    QTest::addColumn<QString>("naoCarregado");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<bool>("gravavel");
    QTest::newRow("the same name") << "A.dat"
                                   << "A.dat" << false;
    QTest::newRow("relative and absolute spellings") << "A.dat"
                                                     << "@/A.dat" << false;
    QTest::newRow("dot and dot-dot in the path") << "@/sub/../A.dat"
                                                 << "./A.dat" << false;
    QTest::newRow("another file") << "A.dat"
                                  << "B.dat" << true;
    QTest::newRow("same name in another folder") << "A.dat"
                                                 << "@/sub/A.dat" << true;
    QTest::newRow("no station file yet") << "A.dat"
                                         << "" << true;
}

void TstProtecaoArquivos::arquivoNaoCarregado()
{
    QFETCH(QString, naoCarregado);
    QFETCH(QString, pedido);
    QFETCH(bool, gravavel);
    QTemporaryDir pasta;
    naoCarregado.replace(QLatin1Char('@'), pasta.path());
    pedido.replace(QLatin1Char('@'), pasta.path());
    ProtecaoArquivos protecao(pasta.path());
    QVERIFY(protecao.gravavel(pedido));
    protecao.naoCarregado(naoCarregado);
    QCOMPARE(protecao.gravavel(pedido), gravavel);
    QVERIFY(protecao.iniGravavel()); // a station file says nothing about "QLM.INI"
}

void TstProtecaoArquivos::escolhidoAoSalvarLibera()
{
    QTemporaryDir pasta;
    ProtecaoArquivos protecao(pasta.path());
    protecao.naoCarregado(QStringLiteral("A.dat"));
    protecao.escolhidoParaGravar(QStringLiteral("B.dat")); // another file frees nothing
    protecao.escolhidoParaGravar(QString());               // the dialog cancelled
    QVERIFY(!protecao.gravavel(QStringLiteral("A.dat")));
    protecao.escolhidoParaGravar(QDir(pasta.path()).filePath(QStringLiteral("A.dat")));
    QVERIFY(protecao.gravavel(QStringLiteral("A.dat")));
    // Only the latest file that failed to load is held.
    protecao.naoCarregado(QStringLiteral("B.dat"));
    protecao.naoCarregado(QStringLiteral("C.dat"));
    QVERIFY(protecao.gravavel(QStringLiteral("B.dat")));
    QVERIFY(!protecao.gravavel(QStringLiteral("C.dat")));
}

void TstProtecaoArquivos::iniNaoCarregado()
{
    QTemporaryDir pasta;
    ProtecaoArquivos protecao(pasta.path());
    QVERIFY(protecao.iniGravavel());
    protecao.iniNaoCarregado();
    protecao.escolhidoParaGravar(QStringLiteral("QLM.INI")); // no dialog frees it for the run
    QVERIFY(!protecao.iniGravavel());
    QVERIFY(protecao.gravavel(QStringLiteral("A.dat")));
}

QTEST_GUILESS_MAIN(TstProtecaoArquivos)
#include "tst_protecaoarquivos.moc"
