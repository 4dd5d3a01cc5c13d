// The display configuration dialog driven through its real widgets on the offscreen platform.

#include "display/ui/frmcfgtela.h"
#include "store/fields.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// A conditional item at position 1 with all five slots cleared, as the dialog builds it.
const QString kLimpas = QStringLiteral(R"(2,1, 0,"","", 0,"","", 0,"","", 0,"","", 0,"","",)");

// Types a text key by key, accents included (keyClicks takes ASCII only).
void teclas(QWidget *w, const QString &texto)
{
    for (const QChar ch : texto) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Finds a child by object name; when it is missing, qFatal aborts the whole run, so a renamed
// widget is reported by name instead of being dereferenced as null.
template <typename T> T *filho(QWidget *w, const QString &nome)
{
    T *f = w->findChild<T *>(nome);
    if (!f)
        qFatal("no child %s", qPrintable(nome));
    return f;
}

// The dialog as the page opens it, with a few items.
struct Dialogo
{
    // estadoInicial expects "Estacao", the base name of this path, as the title; the dialog is
    // shown so mouse clicks and visibility checks work.
    explicit Dialogo(const QStringList &linhas = {}) : d(QStringLiteral("/estacoes/Estacao.dat"))
    {
        d.carregaItens(linhas);
        d.show();
    }
    QLineEdit *caixa(const char *nome) { return filho<QLineEdit>(&d, QLatin1String(nome)); }
    QComboBox *combo1() { return filho<QComboBox>(&d, QStringLiteral("Combo1")); }
    QListWidget *list1() { return filho<QListWidget>(&d, QStringLiteral("List1")); }
    QTabBar *tabs() { return filho<QTabBar>(&d, QStringLiteral("TabStrip1")); }
    QRadioButton *opcao(const QString &grupo, int i) { return filho<QRadioButton>(&d, grupo + QString::number(i)); }
    QGroupBox *painel(const char *nome) { return filho<QGroupBox>(&d, QLatin1String(nome)); }
    // Clicks inside the button, 4 pixels from its left edge and half its height down, so the
    // change goes through mouse handling as a user's click would.
    void clica(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2)); }
    void forma(int k) { clica(opcao(QStringLiteral("OptForma"), k)); }
    void cond(int i) { clica(opcao(QStringLiteral("OptCond"), i)); }
    // Toolbar buttons are found by object name, the same names estadoInicial checks on the
    // actions.
    void botao(const char *chave) { filho<QToolButton>(&d, QLatin1String(chave))->click(); }
    // Selects all, then types, so typed text replaces what was there; typing an empty text changes
    // nothing, which is why insere also clears the box.
    void digita(const char *caixaNome, const QString &texto)
    {
        QLineEdit *c = caixa(caixaNome);
        c->selectAll();
        teclas(c, texto);
    }
    // Types into the combo box's own line edit, so the text passes through the same filtering as
    // typed input.
    void posicao(const QString &texto)
    {
        combo1()->lineEdit()->selectAll();
        teclas(combo1()->lineEdit(), texto);
    }
    // Clicks the centre of the row's rectangle, so the selection changes as it would for the user.
    void seleciona(int linha)
    {
        QListWidgetItem *item = list1()->item(linha);
        QTest::mouseClick(list1()->viewport(), Qt::LeftButton, {}, list1()->visualItemRect(item).center());
    }
    int selecionado()
    {
        const auto sel = list1()->selectedItems();
        // -1 when no row is selected.
        return sel.isEmpty() ? -1 : list1()->row(sel.first());
    }
    QStringList titulos()
    {
        QStringList t;
        for (int i = 0; i < list1()->count(); ++i)
            t << list1()->item(i)->text();
        return t;
    }

    FrmCfgTela d;
};

// Stored lines: a formatted decimal item, a conditional item without its final comma, and a
// literal item.
const QStringList kItens = {R"("Tensão",1,3,1,"V")",
                            R"("Estado",2,2, 3,"10","Alto", 5,"20","Muito alto", 0,"","", 0,"","", 1,"0","Zero")",
                            R"("Corrente",0,4,"A")"};
} // namespace

class TstFrmCfgTela : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // insere expects this name as the title of the message box.
    void init() { QApplication::setApplicationName(QStringLiteral("QLM")); }
    void estadoInicial();
    void controlesMontamLinha_data();
    void controlesMontamLinha();
    void caracteresRecusados();
    void trocaDeFormaLimpaCondicoes();
    void abasMostramSuaCondicao();
    void mostraItem_data();
    void mostraItem();
    void formaDesconhecida();
    void insere();
    void deleta();
    void troca();
    void novo();
    void linhasDanificadasVoltamIguais();
    void naoInseridoNaoGrava();
    void okECancelar();
    void tecladoENomes();
};

void TstFrmCfgTela::estadoInicial()
{
    Dialogo t;
    QCOMPARE(t.d.windowTitle(), QStringLiteral("Configura Relatório Personalizado"));
    QVERIFY(t.d.isModal());
    QVERIFY(!(t.d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes: the dialog cannot be resized.
    QCOMPARE(t.d.minimumSize(), t.d.maximumSize());
    QCOMPARE(t.caixa("TxtTitulo")->text(), QStringLiteral("Estacao"));
    QCOMPARE(t.d.linhaItem(), QStringLiteral(R"(0,1,"")"));
    // condAtual counts from 1, so tab 0 is condition 1.
    QCOMPARE(t.d.condAtual(), 1);
    // Positions offered run from 1 to 100.
    QCOMPARE(t.combo1()->count(), 100);
    QCOMPARE(t.combo1()->itemText(0), QStringLiteral("1"));
    QCOMPARE(t.combo1()->itemText(99), QStringLiteral("100"));
    QCOMPARE(t.combo1()->currentText(), QStringLiteral("1"));
    QVERIFY(t.opcao("OptForma", 0)->isChecked());
    QVERIFY(t.opcao("OptFormato", 0)->isChecked());
    QVERIFY(t.opcao("OptCond", 0)->isChecked());
    QVERIFY(!t.painel("PanFormato")->isEnabled());
    QVERIFY(!t.painel("PanCond")->isEnabled());
    QVERIFY(t.painel("PanelUnidade")->isEnabled());
    for (const char *nome : {"TxtValor", "TxtCond"}) {
        QLineEdit *c = t.caixa(nome);
        // The disabled limit and text boxes show a grey base.
        QCOMPARE(c->palette().color(QPalette::Disabled, QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
        QVERIFY(!c->isEnabled());
    }
    QCOMPARE(t.tabs()->count(), 5);
    QCOMPARE(t.tabs()->tabText(4), QStringLiteral("Condição 5"));
    // Six comparison options; index 0 is "N.U.", and the remaining entries follow the listed
    // order.
    const QStringList legendas = {"N.U.", "=", "<", ">", "< = ", "> ="};
    for (int i = 0; i < legendas.size(); ++i)
        QCOMPARE(t.opcao("OptCond", i)->text(), legendas[i]);
    QCOMPARE(t.opcao("OptFormato", 0)->text(), QStringLiteral("#     ( Inteiro )"));
    QCOMPARE(t.painel("SSPanel7")->title(), QStringLiteral(" Posição no Bloco"));
    QCOMPARE(filho<QPushButton>(&t.d, "SSComd1")->text(), QStringLiteral("&OK"));
    QCOMPARE(filho<QPushButton>(&t.d, "SSCommand2")->text(), QStringLiteral("&Cancelar"));
    const QStringList chaves = {"Insere", "Deleta", "Troca", "Novo"};
    const QStringList dicas = {"Insere", "Deleta", "Troca", "Adicionar Novo"};
    const QList<QAction *> acoes = filho<QToolBar>(&t.d, "Toolbar1")->actions();
    QCOMPARE(acoes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(acoes[i]->objectName(), chaves[i]);
        QCOMPARE(acoes[i]->toolTip(), dicas[i]);
        QVERIFY(!acoes[i]->icon().isNull());
    }
}

void TstFrmCfgTela::controlesMontamLinha_data()
{
    // Each row is a sequence of user actions run on a fresh dialog, followed by the line expected
    // from it.
    QTest::addColumn<std::function<void(Dialogo &)>>("acao");
    QTest::addColumn<QString>("linha");

    QTest::newRow("literal with unit and typed position") << std::function<void(Dialogo &)>([](Dialogo &t) {
        t.posicao("250");
        t.digita("TxtUnidade", "kW");
    }) << R"(0,250,"kW")";
    QTest::newRow("position picked from the list")
        << std::function<void(Dialogo &)>([](Dialogo &t) { t.combo1()->setCurrentIndex(41); }) << R"(0,42,"")";
    QTest::newRow("formatted decimal") << std::function<void(Dialogo &)>([](Dialogo &t) {
        t.forma(1);
        t.clica(t.opcao("OptFormato", 1));
        t.digita("TxtUnidade", "V");
    }) << R"(1,1,1,"V")";
    QTest::newRow("formatted back to integer") << std::function<void(Dialogo &)>([](Dialogo &t) {
        t.forma(1);
        t.clica(t.opcao("OptFormato", 1));
        t.clica(t.opcao("OptFormato", 0));
    }) << R"(1,1,0,"")";
    // The unit typed while literal is left out once the kind is conditional.
    QTest::newRow("conditional, unit left out of the line") << std::function<void(Dialogo &)>([](Dialogo &t) {
        t.digita("TxtUnidade", "V");
        t.forma(2);
    }) << kLimpas;
    // The first slot is set on the default tab; tab index 2 is slot 3. The chosen option's index
    // becomes the code, so options 3 and 4 give codes 3 and 4.
    QTest::newRow("conditional slots 1 and 3") << std::function<void(Dialogo &)>([](Dialogo &t) {
        t.forma(2);
        t.posicao("7");
        t.cond(3);
        t.digita("TxtValor", "10");
        t.digita("TxtCond", "Alto, muito");
        t.tabs()->setCurrentIndex(2);
        t.cond(4);
        t.digita("TxtValor", "-1.5");
        t.digita("TxtCond", "Baixo");
    }) << R"(2,7, 3,"10","Alto, muito", 0,"","", 4,"-1.5","Baixo", 0,"","", 0,"","",)";
}

void TstFrmCfgTela::controlesMontamLinha()
{
    QFETCH(std::function<void(Dialogo &)>, acao);
    QFETCH(QString, linha);
    Dialogo t;
    acao(t);
    QCOMPARE(t.d.linhaItem(), linha);
}

void TstFrmCfgTela::caracteresRecusados()
{
    // A quote never reaches a title, unit, limit or text, nor a comma the position.
    Dialogo t;
    t.digita("Text1", R"(Sala "A", fase 1)");
    QCOMPARE(t.caixa("Text1")->text(), QStringLiteral("Sala A, fase 1"));
    t.digita("TxtTitulo", R"(Nova "estação")");
    QCOMPARE(t.caixa("TxtTitulo")->text(), QStringLiteral("Nova estação"));
    // Both the comma and the quote are refused in the position.
    t.posicao(R"(1,2")");
    QCOMPARE(t.combo1()->currentText(), QStringLiteral("12"));
    // A unit made of only a quote stays empty.
    t.digita("TxtUnidade", R"(")");
    QCOMPARE(t.d.linhaItem(), QStringLiteral(R"(0,12,"")"));
    t.forma(2);
    t.digita("TxtValor", R"("5")");
    t.digita("TxtCond", R"(a"b)");
    QCOMPARE(t.d.linhaItem(), QStringLiteral(R"(2,12, 0,"5","ab", 0,"","", 0,"","", 0,"","", 0,"","",)"));
    // Pasted text arrives without them too.
    QLineEdit *c = t.caixa("TxtCond");
    c->selectAll();
    // insert() adds text without key events, as a paste does, yet the quotes are still refused.
    c->insert(QStringLiteral(R"(x"y"z)"));
    QCOMPARE(c->text(), QStringLiteral("xyz"));
    t.botao("Insere");
    // Insere stores the Text1 title, quoted, ahead of the item line.
    QCOMPARE(t.d.linhasArmazenadas(),
             QStringList{QStringLiteral(R"("Sala A, fase 1",2,12, 0,"5","xyz", 0,"","", 0,"","", 0,"","", 0,"","",)")});
}

void TstFrmCfgTela::trocaDeFormaLimpaCondicoes()
{
    Dialogo t;
    t.forma(2);
    t.tabs()->setCurrentIndex(3);
    t.cond(5);
    t.digita("TxtValor", "3");
    t.digita("TxtCond", "x");
    QCOMPARE(t.d.condicoes()[3], (Condicao{5, "3", "x"}));
    // Every change of kind, including a return to conditional, clears all slots and goes back to
    // tab 1 and option 0.
    for (int k : {1, 2, 0, 2}) {
        t.forma(k);
        QCOMPARE(t.tabs()->currentIndex(), 0);
        QCOMPARE(t.d.condAtual(), 1);
        QCOMPARE(t.d.condicoes(), Condicoes{});
        QVERIFY(t.opcao("OptCond", 0)->isChecked());
        QVERIFY(t.caixa("TxtValor")->text().isEmpty());
        QVERIFY(t.caixa("TxtCond")->text().isEmpty());
        QCOMPARE(t.painel("PanCond")->isEnabled(), k == 2);
        QCOMPARE(t.painel("PanFormato")->isEnabled(), k == 1);
        QCOMPARE(t.painel("PanelUnidade")->isEnabled(), k != 2);
        // The unit box is grey only under "Condicional", and the text box is grey under every
        // other kind.
        QCOMPARE(t.caixa("TxtUnidade")->palette().color(QPalette::Base) == QColor(0xC0, 0xC0, 0xC0), k == 2);
        QCOMPARE(t.caixa("TxtCond")->palette().color(QPalette::Base) == QColor(0xC0, 0xC0, 0xC0), k != 2);
    }
    QCOMPARE(t.d.linhaItem(), kLimpas);
}

void TstFrmCfgTela::abasMostramSuaCondicao()
{
    Dialogo t;
    t.forma(2);
    // n % 6 gives codes 1 to 5 for tabs 1 to 5.
    for (int n = 1; n <= 5; ++n) {
        t.tabs()->setCurrentIndex(n - 1);
        t.cond(n % 6);
        t.digita("TxtValor", QString::number(n * 10));
        t.digita("TxtCond", QStringLiteral("T%1").arg(n));
    }
    const QString linha = t.d.linhaItem();
    for (int n : {3, 1, 5, 2, 4}) {
        // Clicking the tabs in mixed order, each shows its own slot, and viewing a slot never
        // changes the built line.
        QTest::mouseClick(t.tabs(), Qt::LeftButton, {}, t.tabs()->tabRect(n - 1).center());
        QCOMPARE(t.d.condAtual(), n);
        QCOMPARE(t.caixa("TxtValor")->text(), QString::number(n * 10));
        QCOMPARE(t.caixa("TxtCond")->text(), QStringLiteral("T%1").arg(n));
        QVERIFY(t.opcao("OptCond", n % 6)->isChecked());
        QCOMPARE(t.d.linhaItem(), linha);
    }
}

void TstFrmCfgTela::mostraItem_data()
{
    QTest::addColumn<QString>("armazenada");
    QTest::addColumn<int>("forma");
    QTest::addColumn<QString>("posicao");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<int>("formato");
    QTest::addColumn<QString>("linha");
    // Empty means the default item set in mostraItem.
    QTest::addColumn<QString>("anterior"); // the item shown before it

    QTest::newRow("literal") << R"("A",0,4,"kW")" << 0 << "4"
                             << "kW" << 0 << R"(0,4,"kW")" << QString();
    QTest::newRow("formatted decimal") << R"("B",1,250,1,"V")" << 1 << "250"
                                       << "V" << 1 << R"(1,250,1,"V")" << QString();
    QTest::newRow("conditional gets its final comma back")
        << R"("C",2,9, 3,"10","Alto", 0,"","", 0,"","", 0,"","", 2,"0","Neg")" << 2 << "9"
        << "" << 0 << R"(2,9, 3,"10","Alto", 0,"","", 0,"","", 0,"","", 2,"0","Neg",)" << QString();
    QTest::newRow("conditional with missing fields")
        << R"("D",2,3, 1,"5")" << 2 << "3"
        << "" << 0 << R"(2,3, 1,"5","", 0,"","", 0,"","", 0,"","", 0,"","",)" << QString();
    QTest::newRow("formatted with a format other than 0 or 1 shows integer") << R"("E",1,2,5,"u")" << 1 << "2"
                                                                             << "u" << 0 << R"(1,2,0,"u")" << QString();
    // After an item with one decimal, the option must not stay on the previous item's choice:
    // "Troca" would then change what the row shows.
    QTest::newRow("format 5 after a decimal item shows integer")
        << R"("F",1,2,5,"u")" << 1 << "2"
        << "u" << 0 << R"(1,2,0,"u")" << QStringLiteral(R"("Anterior",1,1,1,"V")");
    QTest::newRow("format 1 after an integer item shows decimal")
        << R"("H",1,2,1,"")" << 1 << "2"
        << "" << 1 << R"(1,2,1,"")" << QStringLiteral(R"("Anterior",1,1,0,"V")");
}

void TstFrmCfgTela::mostraItem()
{
    QFETCH(QString, armazenada);
    QFETCH(int, forma);
    QFETCH(QString, posicao);
    QFETCH(QString, unidade);
    QFETCH(int, formato);
    QFETCH(QString, linha);
    QFETCH(QString, anterior);
    // The default previous item has all five slots filled with code 4, so any value left over from
    // it would show.
    if (anterior.isEmpty())
        anterior = QStringLiteral(R"("Outro",2,1, 4,"1","x", 4,"2","y", 4,"3","z", 4,"4","w", 4,"5","v",)");

    // Shows the previous item and moves to the fifth tab before showing the item under test, which
    // must come up on tab 0.
    Dialogo t({anterior, armazenada});
    t.seleciona(0);
    t.tabs()->setCurrentIndex(4);
    t.seleciona(1);
    QCOMPARE(t.caixa("Text1")->text(), LeCampo(armazenada, 1));
    QVERIFY(t.opcao("OptForma", forma)->isChecked());
    QCOMPARE(t.combo1()->currentText(), posicao);
    QCOMPARE(t.caixa("TxtUnidade")->text(), unidade);
    QVERIFY(t.opcao("OptFormato", formato)->isChecked());
    QCOMPARE(t.tabs()->currentIndex(), 0);
    QCOMPARE(t.d.linhaItem(), linha);
    if (forma == 2) {
        const ItemTela p = LeLinhaItem(linha);
        QCOMPARE(t.d.condicoes(), p.condicoes);
        QCOMPARE(t.caixa("TxtValor")->text(), p.condicoes[0].limite);
        QCOMPARE(t.caixa("TxtCond")->text(), p.condicoes[0].texto);
    }
}

void TstFrmCfgTela::formaDesconhecida()
{
    // A kind the dialog never writes: title and position shown, no kind selected, and the line
    // kept as read until the user picks a kind.
    const QString estranha = QStringLiteral(R"("Estranho",7,5,"x","y")");
    Dialogo t({estranha, R"("Bom",0,1,"")"});
    t.seleciona(0);
    QCOMPARE(t.caixa("Text1")->text(), QStringLiteral("Estranho"));
    QCOMPARE(t.combo1()->currentText(), QStringLiteral("5"));
    for (int k = 0; k < 3; ++k)
        QVERIFY(!t.opcao("OptForma", k)->isChecked());
    QCOMPARE(t.d.linhaItem(), QStringLiteral(R"(7,5,"x","y")"));
    // While the kind is unknown, a change of position leaves the line as read.
    t.posicao("6");
    QCOMPARE(t.d.linhaItem(), QStringLiteral(R"(7,5,"x","y")"));
    // Troca stores the line as read, not the position typed.
    t.botao("Troca");
    QCOMPARE(t.d.linhasArmazenadas().at(0), QStringLiteral(R"("Estranho",7,5,"x","y")"));
    // Selecting the row again reloads position 5; picking a kind then builds a fresh line from it.
    t.seleciona(0);
    t.forma(0);
    QCOMPARE(t.d.linhaItem(), QStringLiteral(R"(0,5,"")"));
    // A code outside 0-5 in a conditional line: no comparison option is checked.
    Dialogo c({R"("C",2,1, 9,"1","x")"});
    c.seleciona(0);
    for (int i = 0; i < 6; ++i)
        QVERIFY(!c.opcao("OptCond", i)->isChecked());
    // The code read, 9, is kept in the slot and written back.
    QCOMPARE(c.d.condicoes()[0].codigo, qint16(9));
    QCOMPARE(c.d.linhaItem(), QStringLiteral(R"(2,1, 9,"1","x", 0,"","", 0,"","", 0,"","", 0,"","",)"));
}

void TstFrmCfgTela::insere()
{
    Dialogo t(kItens);
    t.seleciona(1);
    // An empty title is refused with a message.
    t.digita("Text1", "");
    t.caixa("Text1")->clear();
    QString texto, titulo;
    int botoes = 0;
    // A zero timer fires inside the message box's modal loop, reads the box and accepts it;
    // without it the click would block.
    QTimer::singleShot(0, [&] {
        if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texto = m->text();
            titulo = m->windowTitle();
            botoes = int(m->buttons().size());
            m->accept();
        }
    });
    t.botao("Insere");
    QCOMPARE(texto, QStringLiteral("Entre com texto"));
    QCOMPARE(titulo, QStringLiteral("QLM"));
    QCOMPARE(botoes, 1);
    QCOMPARE(t.list1()->count(), 3);

    t.digita("Text1", "Frequência");
    t.forma(1);
    t.digita("TxtUnidade", "Hz");
    t.botao("Insere");
    QCOMPARE(t.titulos(), (QStringList{"Tensão", "Estado", "Corrente", "Frequência"}));
    // list2 holds the item lines without titles; the new one takes position 2 from the entry
    // shown, "Estado".
    QCOMPARE(t.d.list2().last(), QStringLiteral(R"(1,2,0,"Hz")")); // the position of the entry shown
    QCOMPARE(t.selecionado(), 1);                                  // the selection does not change
}

void TstFrmCfgTela::deleta()
{
    {
        Dialogo t;
        // The list is empty, so nothing is removed and nothing is selected.
        t.botao("Deleta"); // empty list: nothing happens
        QCOMPARE(t.list1()->count(), 0);
    }
    {
        // With a selection: it goes, and the entry before it is selected and shown.
        Dialogo t(kItens);
        t.seleciona(2);
        t.botao("Deleta");
        QCOMPARE(t.titulos(), (QStringList{"Tensão", "Estado"}));
        QCOMPARE(t.d.list2().size(), 2);
        QCOMPARE(t.selecionado(), 1);
        QCOMPARE(t.caixa("Text1")->text(), QStringLiteral("Estado"));
        QVERIFY(t.opcao("OptForma", 2)->isChecked());
        // Deleting the first entry leaves none selected.
        t.seleciona(0);
        t.botao("Deleta");
        QCOMPARE(t.titulos(), QStringList{"Estado"});
        QCOMPARE(t.selecionado(), -1);
        QCOMPARE(t.d.linhasArmazenadas(), QStringList{kItens[1]});
    }
    {
        // Entries but none selected: nothing removed, the entry before the one last shown is
        // selected; before any was shown, none.
        Dialogo t(kItens);
        t.botao("Deleta");
        QCOMPARE(t.list1()->count(), 3);
        QCOMPARE(t.selecionado(), -1);
        // Troca clears the selection; a following Deleta removes nothing but selects the entry
        // before the last one shown, row 1 after row 2.
        t.seleciona(2);
        t.botao("Troca");
        QCOMPARE(t.selecionado(), -1);
        t.botao("Deleta");
        QCOMPARE(t.list1()->count(), 3);
        QCOMPARE(t.selecionado(), 1);
        QCOMPARE(t.caixa("Text1")->text(), QStringLiteral("Estado"));
    }
}

void TstFrmCfgTela::troca()
{
    Dialogo t(kItens);
    t.botao("Troca"); // no selection: nothing happens
    QCOMPARE(t.d.linhasArmazenadas(), kItens);
    t.seleciona(0);
    // An empty title is refused by Insere, yet Troca accepts it.
    t.caixa("Text1")->clear(); // an empty title is accepted here
    t.forma(0);                // the unit stays in its box
    t.posicao("9");
    t.botao("Troca");
    // After Troca no row is selected.
    QCOMPARE(t.selecionado(), -1);
    QCOMPARE(t.titulos(), (QStringList{"", "Estado", "Corrente"}));
    // The literal keeps the "V" left in the unit box from "Tensão".
    QCOMPARE(t.d.linhasArmazenadas(), (QStringList{R"("",0,9,"V")", kItens[1], kItens[2]}));
}

void TstFrmCfgTela::novo()
{
    Dialogo t(kItens);
    t.seleciona(1);
    t.tabs()->setCurrentIndex(2);
    // The box is disabled under "Condicional", so typing does nothing and setText puts the text in
    // directly.
    t.digita("TxtUnidade", "x"); // disabled under "Condicional": the text is set directly
    t.caixa("TxtUnidade")->setText(QStringLiteral("mA"));
    t.botao("Novo");
    QCOMPARE(t.caixa("Text1")->text(), QString());
    QCOMPARE(t.combo1()->currentText(), QStringLiteral("1"));
    QVERIFY(t.opcao("OptForma", 0)->isChecked());
    QVERIFY(t.opcao("OptFormato", 0)->isChecked());
    QVERIFY(t.opcao("OptCond", 0)->isChecked());
    QCOMPARE(t.d.condicoes(), Condicoes{});
    QCOMPARE(t.tabs()->currentIndex(), 0);
    // Novo resets kind, position, format and slots but keeps the unit and the list selection.
    QCOMPARE(t.caixa("TxtUnidade")->text(), QStringLiteral("mA"));
    QCOMPARE(t.d.linhaItem(), QStringLiteral(R"(0,1,"mA")"));
    QCOMPARE(t.selecionado(), 1);
    QCOMPARE(t.list1()->count(), 3);
}

void TstFrmCfgTela::linhasDanificadasVoltamIguais()
{
    // Damaged lines open, show what they can, and go back unchanged unless put back by "Troca".
    const QStringList danificadas = {
        R"("Sem campos")",      R"("Aspas,2,1, 1,"5)",
        R"(Sem aspas,0,3,"V")", R"("Código",2,1, 9,"1","x",-4,"","")",
        R"("Tipo 7",7,1,"a")",  QStringLiteral("\"Longa\",0,1,\"") + QString(100000, u'u') + u'"',
        QString(100000, u'"'),  "",
    };
    Dialogo t(danificadas);
    QCOMPARE(t.list1()->count(), danificadas.size());
    // Each damaged line is shown in turn, and only row 2 is put back with Troca.
    for (int i = 0; i < danificadas.size(); ++i)
        t.seleciona(i);
    t.seleciona(2);
    t.botao("Troca");
    QStringList esperadas = danificadas;
    // Only the row put back changes: its title gains quotes; the other lines, including both
    // 100,000-character ones, return unchanged.
    esperadas[2] = QStringLiteral(R"("Sem aspas",0,3,"V")");
    QCOMPARE(t.d.linhasArmazenadas(), esperadas);
}

void TstFrmCfgTela::naoInseridoNaoGrava()
{
    Dialogo t(kItens);
    t.seleciona(0);
    t.digita("Text1", "Mudado");
    t.posicao("99");
    QStringList gravadas;
    // The callback receives the lines and title to save; returning true lets the dialog close.
    t.d.setConfirmacao([&](const GravacaoTela &g) {
        gravadas = g.linhas;
        return true;
    });
    filho<QPushButton>(&t.d, "SSComd1")->click();
    // Edits in the controls that were not put in with Insere or Troca do not reach the lines
    // saved.
    QCOMPARE(gravadas, kItens);
}

void TstFrmCfgTela::okECancelar()
{
    {
        // The file dialog cancelled: the dialog stays open with its list; a second OK closes it.
        Dialogo t(kItens);
        t.digita("TxtTitulo", "Outro");
        QList<GravacaoTela> chamadas;
        bool aceita = false;
        t.d.setConfirmacao([&](const GravacaoTela &g) {
            chamadas << g;
            return aceita;
        });
        filho<QPushButton>(&t.d, "SSComd1")->click();
        QCOMPARE(chamadas.size(), 1);
        QCOMPARE(chamadas[0].titulo, QStringLiteral("Outro"));
        QCOMPARE(chamadas[0].linhas, kItens);
        QVERIFY(t.d.isVisible());
        // The dialog stays open, and its result is still Rejected.
        QCOMPARE(t.d.result(), int(QDialog::Rejected));
        aceita = true;
        filho<QPushButton>(&t.d, "SSComd1")->click();
        QVERIFY(!t.d.isVisible());
        QCOMPARE(t.d.result(), int(QDialog::Accepted));
    }
    {
        // Enter in a box does not store; "&Cancelar" and the close box store nothing.
        Dialogo t(kItens);
        int chamadas = 0;
        t.d.setConfirmacao([&](const GravacaoTela &) {
            ++chamadas;
            return true;
        });
        // Return in the title box neither saves nor closes the dialog.
        QTest::keyClick(t.caixa("Text1"), Qt::Key_Return);
        QVERIFY(t.d.isVisible());
        filho<QPushButton>(&t.d, "SSCommand2")->click();
        QVERIFY(!t.d.isVisible());
        t.d.show();
        t.d.close();
        QVERIFY(!t.d.isVisible());
        // Neither "&Cancelar" nor close called the callback.
        QCOMPARE(chamadas, 0);
        QCOMPARE(t.d.result(), int(QDialog::Rejected));
    }
}

void TstFrmCfgTela::tecladoENomes()
{
    // Tab walks every control in reading order, and each one carries a name for screen readers.
    Dialogo t;
    t.forma(2);
    // The window is made active so focus and Tab keys are handled on the offscreen platform.
    QApplication::setActiveWindow(&t.d);
    t.caixa("TxtTitulo")->setFocus();
    QStringList visitados;
    QWidget *w = t.caixa("TxtTitulo");
    // Stops when a name repeats, which means the Tab cycle is complete; 40 is a cap in case it
    // never closes.
    for (int i = 0; i < 40 && !visitados.contains(w->objectName()); ++i) {
        visitados << w->objectName();
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // Each control needs an accessible name that is non-empty once the & marks and blanks are
        // removed.
        QVERIFY2(a && !a->text(QAccessible::Name).remove(u'&').trimmed().isEmpty(), qPrintable(w->objectName()));
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
        QVERIFY(w);
        // Focus lands on the combo box's inner line edit; it is counted under the combo box's
        // name.
        if (w->parentWidget() && qobject_cast<QComboBox *>(w->parentWidget()))
            w = w->parentWidget();
    }
    // Radio groups take one stop each (arrows move inside them).
    const QStringList ordem = {"TxtTitulo", "Text1",    "Combo1",  "OptForma",   "TabStrip1",
                               "OptCond",   "TxtValor", "TxtCond", "SSCommand2", "SSComd1",
                               "Insere",    "Deleta",   "Troca",   "Novo",       "List1"};
    QStringList semIndice;
    for (const QString &n : visitados) {
        QString s = n;
        // Removes the trailing digits from option names, so OptForma0 and OptForma2 both read as
        // OptForma.
        while (s.startsWith(QLatin1String("Opt")) && s.back().isDigit())
            s.chop(1);
        // Merges adjacent repeats, so each radio group counts once.
        if (semIndice.isEmpty() || semIndice.last() != s)
            semIndice << s;
    }
    QCOMPARE(semIndice, ordem);
}

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(TstFrmCfgTela)
#include "tst_frmcfgtela.moc"
