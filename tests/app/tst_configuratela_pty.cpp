// Round trip of the display configuration: items built in the dialog through the main window,
// stored, the program closed and started again, and a "Leitura" against the simulated station
// on a real pseudo-terminal showing each item by its rule.

#include "apoio.h"
#include "toolprocess.h"

#include "app/mdiform1.h"
#include "display/ui/frmcfgtela.h"
#include "page/ui/frmpersonalizada.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {
// Finds a child of w by type and object name, and returns null when none matches. insere uses the
// result at once, so every name it passes must exist in the dialog under that type.
template <typename T> T *filho(QWidget *w, const QString &nome)
{
    return w->findChild<T *>(nome);
}

// Clicks 4 pixels from the left edge at half the height, not at the centre QTest would pick, so
// the press lands on the indicator side of a radio button. A button 20 pixels high is clicked at
// (4, 10).
void clica(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// One condition of a kind-2 item. codigo picks the radio button "OptCond<codigo>", limite fills
// TxtValor and texto fills TxtCond, all on the tab of the condition's own index.
struct Condicao
{
    int codigo;
    QString limite;
    QString texto;
};

// One item as a user builds it: "Novo", the title, the kind, the position, then the unit and
// format or the conditions, and "Insere".
void insere(QWidget *d, const QString &titulo, int forma, const QString &posicao, const QString &unidade,
            int formato = 0, const QList<Condicao> &condicoes = {})
{
    filho<QToolButton>(d, QStringLiteral("Novo"))->click();
    filho<QLineEdit>(d, QStringLiteral("Text1"))->setText(titulo);
    clica(filho<QRadioButton>(d, QStringLiteral("OptForma%1").arg(forma)));
    filho<QComboBox>(d, QStringLiteral("Combo1"))->setCurrentText(posicao);
    // Kind 2 items take no unit, and only kind 1 chooses a format. Kind 0 takes just the unit, as
    // "Pressão" does with " bar" below.
    if (forma != 2)
        filho<QLineEdit>(d, QStringLiteral("TxtUnidade"))->setText(unidade);
    if (forma == 1)
        clica(filho<QRadioButton>(d, QStringLiteral("OptFormato%1").arg(formato)));
    // Condition j is written on tab j of TabStrip1, so order matters. The three conditions of
    // "Tensão" land on tabs 0, 1 and 2 and are stored in that order, followed by two empty slots
    // in the saved file.
    for (int j = 0; j < condicoes.size(); ++j) {
        filho<QTabBar>(d, QStringLiteral("TabStrip1"))->setCurrentIndex(j);
        clica(filho<QRadioButton>(d, QStringLiteral("OptCond%1").arg(condicoes[j].codigo)));
        filho<QLineEdit>(d, QStringLiteral("TxtValor"))->setText(condicoes[j].limite);
        filho<QLineEdit>(d, QStringLiteral("TxtCond"))->setText(condicoes[j].texto);
    }
    filho<QToolButton>(d, QStringLiteral("Insere"))->click();
}
} // namespace

class TstConfiguraTelaPty : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With C as the default locale the values read back use '.' as the decimal point, which the
    // expected "3.4 m" and "4.2 bar" rely on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void idaEVoltaComLeitura();
};

void TstConfiguraTelaPty::idaEVoltaComLeitura()
{
    ToolProcess sim;
    // The simulated station answers as letter D with identifier 0042 and six variable values.
    // sim.path() is the pseudo-terminal it serves, and QLM.INI below maps it to COM1 so the
    // program's port reaches the station.
    QVERIFY2(sim.start(QStringLiteral("qlm-estacao"), {"--letra", "D", "--ident", "0042", "--variaveis",
                                                       "3.42,18.75,4.2,221,LIGADA,-0.5", "--atraso", "50"}),
             qPrintable(sim.errorString()));
    PastaPrograma pasta;
    // The station file starts with only section #1# and the letter; the display items are added
    // through the dialog. QLM.INI names this file and, in section #9#, carries the port map.
    pasta.escreve(QStringLiteral("D.dat"), crlf({"\x04#1#", "02010000", R"( 2,"0042","", 1,"ATDT")", "D", "\x05"}));
    pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "D.dat", "\x05", "\x04#9#"}) +
                                                 "COM1=" + sim.path().toLocal8Bit() + "\r\n" + crlf({"\x05"}));

    {
        QSerialLine linha;
        SystemClock relogio;
        MDIForm1 w(pasta.path(), linha, relogio);
        // Connected before carrega(), so the line's port map is rebuilt from the store each time a
        // configuration is loaded. That lets COM1 resolve to the pseudo-terminal.
        connect(&w, &MDIForm1::configuracaoCarregada, &w, [&] { linha.setMapaPortas(mapaPortas(w.store())); });
        w.carrega();
        FrmPersonalizada *p = w.paginaPersonalizada();
        QVERIFY(p);
        bool aberto = false;
        // Answers the next modal window. Anything other than FrmCfgTela is closed and leaves
        // aberto false, so QVERIFY(aberto) fails instead of the test waiting on an unexpected
        // dialog.
        noProximoModal([&](QWidget *d) {
            aberto = qobject_cast<FrmCfgTela *>(d) != nullptr;
            if (!aberto) {
                d->close();
                return;
            }
            // Seven items at positions 1 to 6 and 9. The arguments after the position are the
            // unit, then the format for kind 1 and the conditions for kind 2.
            insere(d, QStringLiteral("Nível"), 1, QStringLiteral("1"), QStringLiteral(" m"), 1);
            insere(d, QStringLiteral("Vazão"), 1, QStringLiteral("2"), QString(), 0);
            insere(d, QStringLiteral("Pressão"), 0, QStringLiteral("3"), QStringLiteral(" bar"));
            insere(d, QStringLiteral("Tensão"), 2, QStringLiteral("4"), QString(), 0,
                   {{3, "200", "Normal"}, {3, "250", "Alta"}, {2, "100", "Baixa"}});
            insere(d, QStringLiteral("Bomba"), 0, QStringLiteral("5"), QString());
            insere(d, QStringLiteral("Sinal"), 1, QStringLiteral("6"), QString(), 0);
            insere(d, QStringLiteral("Falta"), 0, QStringLiteral("9"), QString());
            // SSComd1 closes the dialog; the page then holds the seven items just inserted.
            filho<QPushButton>(d, QStringLiteral("SSComd1"))->click();
        });
        p->botao(QStringLiteral("Configura"))->trigger();
        QVERIFY(aberto);
        QCOMPARE(p->itens().tamanho(), 7);
        // Everything in this block is destroyed before the file is read, so the comparison sees
        // what the first run left on disk.
        w.close(); // the shut-down writes the station file once more
    }
    // Section #2# now comes before section #1#, with one line per item in insertion order. Kind 0
    // stores title, 0, position and unit; kind 1 adds the format before the unit; kind 2 stores
    // five condition slots, the last two empty. Accented titles are written as single Latin-1
    // bytes.
    QCOMPARE(pasta.le(QStringLiteral("D.dat")),
             crlf({"\x04#2#", "\"N\xedvel\",1,1,1,\" m\"", "\"Vaz\xe3o\",1,2,0,\"\"", "\"Press\xe3o\",0,3,\" bar\"",
                   "\"Tens\xe3o\",2,4, 3,\"200\",\"Normal\", 3,\"250\",\"Alta\", 2,\"100\",\"Baixa\", 0,\"\",\"\", "
                   "0,\"\",\"\",",
                   R"("Bomba",0,5,"")", R"("Sinal",1,6,0,"")", R"("Falta",0,9,"")", "\x05", "\x04#1#", "02010000",
                   R"( 2,"0042","", 1,"ATDT")", "D", "\x05"}));

    // Started again: the page shows the items, and a reading shows each by its rule.
    QSerialLine linha;
    SystemClock relogio;
    // A fresh window over the same folder stands for the program started again.
    MDIForm1 w(pasta.path(), linha, relogio);
    connect(&w, &MDIForm1::configuracaoCarregada, &w, [&] { linha.setMapaPortas(mapaPortas(w.store())); });
    w.carrega();
    QVERIFY(linha.isOpen());
    FrmPersonalizada *p = w.paginaPersonalizada();
    QVERIFY(p);
    QCOMPARE(p->rotuloTitulo(0)->text(), QStringLiteral("Nível"));
    // Before any reading, each value label shows "0".
    QCOMPARE(p->rotuloValor(0)->text(), QStringLiteral("0"));
    p->botao(QStringLiteral("Leitura"))->trigger();
    // The station sends six values, and the item at position 9 ends up showing "Sem Registro". The
    // wait for that text lasts up to 10000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(p->rotuloValor(6)->text(), QStringLiteral("Sem Registro"), 10000);
    QStringList valores;
    for (int i = 0; i < 7; ++i)
        valores << p->rotuloValor(i)->text();
    // Traced against the simulator's values: 3.42 with format 1 and " m" shows "3.4 m", and 18.75
    // with format 0 and no unit shows " 18". 4.2 of kind 0 keeps its text plus " bar", and 221
    // under the conditions of "Tensão" shows "Normal". "LIGADA" passes as it is, and -0.5 with
    // format 0 shows "-1".
    QCOMPARE(valores, (QStringList{"3.4 m", " 18", "4.2 bar", "Normal", "LIGADA", "-1", "Sem Registro"}));
}

// QTEST_MAIN builds a QApplication, which the main window and the dialog need.
QTEST_MAIN(TstConfiguraTelaPty)
#include "tst_configuratela_pty.moc"
