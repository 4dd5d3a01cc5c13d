// The main window against the simulated station on a real pseudo-terminal: the port opens from
// the station file through the COM map of "QLM.INI", the console's command goes out framed with
// the station's letter and identifier, the answer shows in the terminal, and a second command
// while the first one waits is refused with a message.

#include "verifica.h"
#include "apoio.h"
#include "toolprocess.h"

#include "app/mdiform1.h"
#include "protocol/ui/consolebar.h"
#include "protocol/ui/frmterminal.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

class TstMdiForm1Pty : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void consoleFalaComAEstacao();
};

void TstMdiForm1Pty::consoleFalaComAEstacao()
{
    ToolProcess estacao;
    QVERIFY2(estacao.start(QStringLiteral("qlm-estacao"), {QStringLiteral("--letra"), QStringLiteral("D"),
                                                           QStringLiteral("--ident"), QStringLiteral("0042")}),
             qPrintable(estacao.errorString()));
    PastaPrograma pasta;
    QLM_VERIFICA(
        pasta.escreve(QStringLiteral("D.dat"), crlf({"\x04#1#", "02010000", R"( 2,"0042","", 0,"ATDT")", "\x05"})));
    QLM_VERIFICA(pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "D.dat", "\x05", "\x04#9#"}) + "COM1=" +
                                                              estacao.path().toLocal8Bit() + "\r\n" + crlf({"\x05"})));

    QSerialLine linha;
    SystemClock relogio;
    MDIForm1 w(pasta.path(), linha, relogio);
    connect(&w, &MDIForm1::configuracaoCarregada, &w, [&] { linha.setMapaPortas(mapaPortas(w.store())); });
    w.carrega();
    QVERIFY(linha.isOpen());
    QCOMPARE(w.sessao().numErro(), qint16(0));
    QVERIFY(w.terminal());

    // "Transmite" with the console's initial 0,2,1,0: the station reads parameter 1.
    QAction *transmite = w.console()->findChild<QToolBar *>(QStringLiteral("Toolbar3"))->actions().value(0);
    QVERIFY(transmite);
    bool recusou = false;
    QTimer::singleShot(800, &w, [&] {
        // A second command while the first one waits on the line is refused, not sent.
        transmite->trigger();
        recusou =
            w.painel(QStringLiteral("Info"))->text() == QStringLiteral("Comunicação em andamento: comando recusado");
    });
    transmite->trigger();
    QVERIFY(recusou);
    QTRY_VERIFY_WITH_TIMEOUT(w.terminal()->texto()->toPlainText().contains(QStringLiteral("L/10/")), 5000);
    QCOMPARE(w.terminal()->texto()->toPlainText().count(QStringLiteral("L/")), 1);
}

QTEST_MAIN(TstMdiForm1Pty)
#include "tst_mdiform1_pty.moc"
