// The recent station files in the "&Arquivo" menu: a file opened or saved under a new name comes
// first, the list survives the program, choosing an entry opens that file, and a file that has
// gone since is dropped with a word instead of opening an empty station.

#include "apoio.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/mdiform1.h"
#include "app/menurecentes.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

class TstMenuRecentes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { cancelaModaisPendentes(); }
    void abreGuardaEReabre();
};

void TstMenuRecentes::abreGuardaEReabre()
{
    PastaPrograma pasta;
    pasta.copiaPadrao();
    pasta.escreve(QStringLiteral("A.dat"), crlf({"\x04#1#", "00010000", R"( 2,"0001","", 0,"ATDT")", "\x05"}));
    pasta.escreve(QStringLiteral("B.dat"), crlf({"\x04#1#", "00010000", R"( 2,"0002","", 0,"ATDT")", "\x05"}));
    pasta.escreve(QStringLiteral("C.dat"), crlf({"\x04#1#", "00010000", R"( 2,"0003","", 0,"ATDT")", "\x05"}));
    pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "A.dat", "\x05"}));
    const QString prefs = pasta.caminho(QStringLiteral("QLM-preferencias.ini"));

    VirtualClock relogio;
    FakeLine linha(relogio);
    {
        MDIForm1 w(pasta.path(), linha, relogio);
        QVERIFY(w.carrega());
        auto *menu = new MenuRecentes(w, prefs);
        QCOMPARE(menu->lista(), QStringList());
        QVERIFY(!menu->acoes().at(0)->isVisible());

        w.abreArquivo(pasta.caminho(QStringLiteral("B.dat")));
        w.abreArquivo(pasta.caminho(QStringLiteral("C.dat")));
        QCOMPARE(menu->lista(),
                 QStringList({pasta.caminho(QStringLiteral("C.dat")), pasta.caminho(QStringLiteral("B.dat"))}));
        QCOMPARE(menu->acoes().at(0)->text(), QStringLiteral("&1 C.dat"));
        QVERIFY(menu->acoes().at(1)->isVisible());
        QVERIFY(!menu->acoes().at(2)->isVisible());

        // The entries stand between "S&alvar Como" and "&Saída".
        auto *arquivo = w.findChild<QMenu *>(QStringLiteral("MnuArquivo"));
        QVERIFY(arquivo);
        const QList<QAction *> acoes = arquivo->actions();
        const auto pos = [&](const QString &nome) {
            for (int i = 0; i < acoes.size(); ++i)
                if (acoes.at(i)->objectName() == nome)
                    return i;
            return -1;
        };
        QVERIFY(pos(QStringLiteral("MnuSalvarComo")) < pos(QStringLiteral("MnuRecente1")));
        QVERIFY(pos(QStringLiteral("MnuRecente4")) < pos(QStringLiteral("MnuSaída")));
    }

    // The next run finds the list; choosing the second entry opens B.dat.
    MDIForm1 w(pasta.path(), linha, relogio);
    QVERIFY(w.carrega());
    auto *menu = new MenuRecentes(w, prefs);
    QCOMPARE(menu->lista().size(), 2);
    menu->acoes().at(1)->trigger();
    QCOMPARE(w.sessao().arquivoAtual(), pasta.caminho(QStringLiteral("B.dat")));
    QCOMPARE(w.sessao().estacao().ident, QStringLiteral("0002"));
    QCOMPARE(menu->lista().first(), pasta.caminho(QStringLiteral("B.dat")));

    // C.dat removed meanwhile: dropped from the list, said in "Info", the station stays B.
    QVERIFY(QFile::remove(pasta.caminho(QStringLiteral("C.dat"))));
    QSignalSpy info(&w, &MDIForm1::infoMostrada);
    menu->acoes().at(1)->trigger();
    QCOMPARE(menu->lista(), QStringList({pasta.caminho(QStringLiteral("B.dat"))}));
    QCOMPARE(w.sessao().arquivoAtual(), pasta.caminho(QStringLiteral("B.dat")));
    QVERIFY(!info.isEmpty());
    QVERIFY(info.last().at(0).toString().startsWith(QStringLiteral("Arquivo não encontrado: ")));
}

QTEST_MAIN(TstMenuRecentes)
#include "tst_menurecentes.moc"
