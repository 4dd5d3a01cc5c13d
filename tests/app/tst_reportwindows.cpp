// The wait box and the report window on their own, offscreen.
#include "fakeline.h"
#include "virtualclock.h"

#include "app/activityindicator.h"
#include "app/form2.h"
#include "app/frmrelatorio.h"
#include "app/relatorio.h"
#include "serial/modem.h"
#include "serial/seriallink.h"
#include "sessao/sessaoestacao.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

// Each slot builds its own widgets, clock and fake line, so no state passes between the cases;
// QTEST_MAIN is used because real widgets are shown offscreen.
class TstReportWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitBoxLayout();
    void waitBoxPulsesOutsideTheTerminalView_data();
    void waitBoxPulsesOutsideTheTerminalView();
    void reportWindowCreatedOnceAndReplaced();
    void refusedWhileTheLineIsHeld();
};

void TstReportWindows::waitBoxLayout()
{
    QWidget dono;
    dono.resize(800, 600);
    dono.show();
    // A QPointer is kept because closing the box destroys it, and the final check relies on the
    // pointer turning null; a raw pointer would dangle there.
    QPointer<Form2> caixa = Form2::mostra(&dono, QStringLiteral("Lendo Relatório"));
    QVERIFY(QTest::qWaitForWindowExposed(caixa));
    QCOMPARE(caixa->objectName(), QStringLiteral("Form2"));
    QCOMPARE(caixa->windowTitle(), QStringLiteral("Aguarde!"));
    QVERIFY(caixa->isWindow());
    QCOMPARE(caixa->windowModality(), Qt::NonModal);
    // Equal minimum and maximum sizes mean the box cannot be resized, which is why every label
    // must already fit at this size.
    QCOMPARE(caixa->minimumSize(), caixa->maximumSize());
    QVERIFY(!(caixa->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(caixa->findChild<ActivityIndicator *>(QStringLiteral("AniPushButton1")));
    const QList<QPair<QString, QString>> rotulos = {{"Label1", "Comunicação"},
                                                    {"Label4", "com o MTQ em"},
                                                    {"Label3", "andamento."},
                                                    {"LabInfo", "Lendo Relatório"}};
    // Each label is checked for visibility, horizontal centring and fit; only "LabInfo" is bold.
    for (const auto &[nome, texto] : rotulos) {
        auto *label = caixa->findChild<QLabel *>(nome);
        QVERIFY2(label && label->isVisible(), qPrintable(nome));
        QCOMPARE(label->text(), texto);
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QCOMPARE(label->font().bold(), nome == QLatin1String("LabInfo"));
        // Nothing cut off: the fixed box holds the longest caller text.
        QVERIFY(label->width() >= label->sizeHint().width());
    }
    // setInfo swaps the info text for a longer one, and the width check is repeated so the fixed
    // box still holds it.
    caixa->setInfo(QStringLiteral("Lendo Parâmetros."));
    auto *info = caixa->findChild<QLabel *>(QStringLiteral("LabInfo"));
    QVERIFY(info->width() >= info->sizeHint().width());
    caixa->close(); // unloads it
    QTRY_VERIFY(caixa.isNull());
}

void TstReportWindows::waitBoxPulsesOutsideTheTerminalView_data()
{
    QTest::addColumn<bool>("terminalAberto");
    QTest::newRow("custom page: the box shows the activity") << false;
    QTest::newRow("terminal view: the main window's indicator does") << true;
}

// The indicator is driven by traffic on the link, and the callback decides whether the box or the
// main window shows it.
void TstReportWindows::waitBoxPulsesOutsideTheTerminalView()
{
    QFETCH(bool, terminalAberto);
    VirtualClock relogio;
    FakeLine linha(relogio);
    SerialLink link(linha, relogio);
    Form2 caixa;
    // The lambda captures the row's flag by value and is asked when traffic arrives, so the box
    // animates only when it returns false.
    caixa.acompanha(link, [terminalAberto] { return terminalAberto; });
    QVERIFY(!caixa.indicador()->animando());
    // Until bytes reach the link the indicator stays still; this delivery is what starts it.
    linha.deliver("V/1/2/");
    QCOMPARE(caixa.indicador()->animando(), !terminalAberto);
}

void TstReportWindows::reportWindowCreatedOnceAndReplaced()
{
    QMdiArea mdi;
    mdi.resize(900, 700);
    mdi.show();
    // A window already open where the area would look for room first.
    QMdiSubWindow *outra = mdi.addSubWindow(new QWidget);
    outra->setGeometry(0, 0, 680, 400);
    outra->show();
    // The "\r\n" endings arrive as "\n" in the text box, as the comparison on the plain text
    // shows.
    FrmRelatorio *janela = FrmRelatorio::mostra(mdi, QStringLiteral("linha 1\r\nlinha 2\r\n"));
    QCOMPARE(janela->objectName(), QStringLiteral("FrmRelatorio"));
    QCOMPARE(janela->windowTitle(), QStringLiteral("Relatório"));
    QPlainTextEdit *text1 = janela->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QCOMPARE(text1, janela->texto());
    QCOMPARE(text1->toPlainText(), QStringLiteral("linha 1\nlinha 2\n"));
    QCOMPARE(text1->font().pointSizeF(), 8.25);
    QVERIFY(QFontInfo(text1->font()).fixedPitch());
    QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    auto *moldura = qobject_cast<QMdiSubWindow *>(janela->parentWidget());
    QVERIFY(moldura && moldura->isVisible() && !moldura->isMaximized());
    QCOMPARE(mdi.activeSubWindow(), moldura);
    QVERIFY(mdi.viewport()->rect().contains(moldura->geometry()));

    // A second call returns the same window and only replaces its text, so the area still holds
    // two subwindows: the other one and the report.
    QCOMPARE(FrmRelatorio::mostra(mdi, QStringLiteral("outro")), janela);
    QCOMPARE(mdi.subWindowList().size(), 2);
    QCOMPARE(text1->toPlainText(), QStringLiteral("outro"));
    moldura->resize(500, 300);
    // QTRY is needed because the text box follows the frame's new size only after layout events
    // run.
    QTRY_COMPARE(text1->geometry(), janela->rect());

    // Closed by the user, the next report opens a new one.
    moldura->close();
    // The subwindow is removed from the list through events, so the count is polled until it drops
    // to one.
    QTRY_COMPARE(mdi.subWindowList().size(), 1);
    QVERIFY(FrmRelatorio::mostra(mdi, QStringLiteral("de novo")));
    QCOMPARE(mdi.subWindowList().size(), 2);
}

// The link is reserved before Relatorio runs, so the call must give up: it returns Recusado,
// reports the busy message once, dials nothing, writes nothing and opens no window.
void TstReportWindows::refusedWhileTheLineIsHeld()
{
    VirtualClock relogio;
    FakeLine linha(relogio);
    linha.open();
    SessaoEstacao sessao(linha, relogio);
    sessao.setEstacao(Estacao{QStringLiteral("B.dat"), QStringLiteral("B"), QStringLiteral("0001"), QStringLiteral("1"),
                              QStringLiteral("ATDT"), QStringLiteral("00010010")}); // modem mode
    SerialLink &link = sessao.link();
    QMdiArea mdi;
    QStringList avisos;
    bool discou = false;
    // This flag is set only by a dial exchange that was not refused, so it stays false if
    // Relatorio never tries the modem.
    connect(&sessao, &SessaoEstacao::trocaConcluida, this, [&](const Troca &t) {
        if (t.tipo == TipoTroca::Discagem && !t.recusada())
            discou = true;
    });
    QVERIFY(link.reserva()); // another command holds the line
    // The last field of the request collects each warning into avisos, which is then compared with
    // the single busy message.
    const ResultadoRelatorio r =
        Relatorio(PedidoRelatorio{sessao, false, &mdi, nullptr, nullptr, [&](const QString &t) { avisos << t; }});
    QCOMPARE(r, ResultadoRelatorio::Recusado);
    QCOMPARE(avisos, QStringList{kAvisoLinhaOcupada});
    QVERIFY(!discou);
    QVERIFY(linha.writes.isEmpty());
    QVERIFY(mdi.subWindowList().isEmpty());
    // The reservation taken before the call is handed back at the end.
    link.libera();
}

QTEST_MAIN(TstReportWindows)
#include "tst_reportwindows.moc"
