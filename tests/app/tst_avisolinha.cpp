// The status bar while the port's adapter is away: the "Linha" panel says once that the line is
// lost and which device is waited for, "Transmite" says why nothing was sent, and both go when
// the device is back and the port reopened.

#include "apoio.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/avisolinha.h"
#include "app/mdiform1.h"
#include "protocol/ui/consolebar.h"
#include "serial/reabertura.h"
#include "store/errors.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

class TstAvisoLinha : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { cancelaModaisPendentes(); }
    void linhaPerdidaEReaberta();
};

void TstAvisoLinha::linhaPerdidaEReaberta()
{
    PastaPrograma pasta;
    pasta.copiaPadrao();
    // Station D 0042, terminal view, local mode, COM1.
    pasta.escreve(QStringLiteral("A.dat"), crlf({"\x04#1#", "00010000", R"( 2,"0042","5551234", 0,"ATDT")", "\x05"}));
    pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "A.dat", "\x05"}));
    const QString dispositivo = pasta.caminho(QStringLiteral("ttyUSB0"));
    pasta.escreve(QStringLiteral("ttyUSB0"), {});

    VirtualClock relogio;
    FakeLine linha(relogio);
    MDIForm1 w(pasta.path(), linha, relogio);
    w.carrega();
    ReaberturaPorta reabertura(w.sessao().link(), [&] { return dispositivo; });
    QLabel *painel = ligaAvisoLinha(w, reabertura);
    w.resize(1000, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(painel, w.statusBar()->findChild<QLabel *>(QStringLiteral("Linha")));
    QVERIFY(!painel->isVisible());
    QVERIFY(linha.isOpen());

    QFile::remove(dispositivo);
    linha.lose(Erro::LeituraDaCom);
    QTRY_VERIFY(painel->isVisible());
    QCOMPARE(painel->text(), QStringLiteral("Linha perdida: aguardando ") + dispositivo);
    QSignalSpy info(&w, &MDIForm1::infoMostrada);

    // "Transmite" while the adapter is away.
    QAction *transmite = w.findChild<QAction *>(QStringLiteral("Transmite"));
    QVERIFY(transmite);
    transmite->trigger();
    QTRY_VERIFY(!info.isEmpty());
    QCOMPARE(info.last().at(0).toString(), QStringLiteral("Comando não enviado: linha perdida"));
    QVERIFY(painel->isVisible());
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("qlm-linha-perdida.png"))));

    // Still away half a second later.
    relogio.advance(ReaberturaPorta::kIntervalo);
    QVERIFY(painel->isVisible());
    QVERIFY(!linha.isOpen());

    // Plugged back in: the next look reopens it.
    pasta.escreve(QStringLiteral("ttyUSB0"), {});
    relogio.advance(ReaberturaPorta::kIntervalo);
    QVERIFY(!painel->isVisible());
    QVERIFY(linha.isOpen());
    QCOMPARE(w.painel(QStringLiteral("Info"))->text(), QStringLiteral("Porta serial reaberta: ") + dispositivo);
    QCOMPARE(w.sessao().numErro(), qint16(0));
}

QTEST_MAIN(TstAvisoLinha)
#include "tst_avisolinha.moc"
