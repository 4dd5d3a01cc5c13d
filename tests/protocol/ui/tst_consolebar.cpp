// The console bar driven offscreen with keys and clicks, as a user would.
#include "verifica.h"
#include "protocol/ui/consolebar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Choose a list entry with the keyboard: Home, then Down; each step is a user's Click.
void escolhe(QComboBox *combo, int indice)
{
    // Focus comes first so that the combo takes the key presses. Home goes to index 0 and each
    // Down moves one entry.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < indice; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    // A failed QCOMPARE here returns from this helper only, not from the calling test.
    QCOMPARE(combo->currentIndex(), indice);
}

void digita(QLineEdit *edit, const QString &texto)
{
    edit->setFocus();
    // Selecting all and deleting empties the field, so the typed text replaces any earlier value.
    // Empty text leaves the field empty.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, texto);
}

QToolButton *botao(ConsoleBar &barra, int posicao)
{
    // In the tests, action 0 of this toolbar is "Transmite" and action 1 is "Limpa Texto".
    auto *toolbar = barra.findChild<QToolBar *>(QStringLiteral("Toolbar3"));
    return qobject_cast<QToolButton *>(toolbar->widgetForAction(toolbar->actions().at(posicao)));
}

QString texto(ConsoleBar &barra, const char *nome)
{
    // Reads a label by object name. The "Lab" labels are hidden, but they still carry the values.
    return barra.findChild<QLabel *>(QLatin1String(nome))->text();
}

} // namespace

// Drives ConsoleBar through keys and clicks. It checks which fields show for each operation, how
// the T list follows the group, and the command text the bar builds and emits.
class TstConsoleBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void initialState();
    void operationShowsItsFields_data();
    void operationShowsItsFields();
    void groupResetsTAndOffersItsPositions_data();
    void groupResetsTAndOffersItsPositions();
    void hiddenFieldsKeepTheirValues();
    void typedTAndWGoOutUnchecked_data();
    void typedTAndWGoOutUnchecked();
    void toolbarButtons();

private:
    // A new bar is built in init and deleted in cleanup for each test function, so no state
    // carries over. The other four pointers are children found by object name and owned by the
    // bar.
    ConsoleBar *m_barra = nullptr;
    QComboBox *m_y = nullptr;
    QComboBox *m_z = nullptr;
    QComboBox *m_t = nullptr;
    QLineEdit *m_w = nullptr;
};

void TstConsoleBar::init()
{
    m_barra = new ConsoleBar;
    m_barra->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_barra));
    m_y = m_barra->findChild<QComboBox *>(QStringLiteral("CmbY"));
    m_z = m_barra->findChild<QComboBox *>(QStringLiteral("CmbZ"));
    m_t = m_barra->findChild<QComboBox *>(QStringLiteral("CmbT"));
    m_w = m_barra->findChild<QLineEdit *>(QStringLiteral("TxtW"));
    QVERIFY(m_y && m_z && m_t && m_w);
}

void TstConsoleBar::cleanup()
{
    delete m_barra;
}

void TstConsoleBar::initialState()
{
    QCOMPARE(m_barra->objectName(), QStringLiteral("PanelTerminal"));
    QCOMPARE(m_y->currentText(), QStringLiteral("Leitura"));
    QCOMPARE(m_y->count(), 4);
    QCOMPARE(m_z->currentText(), QStringLiteral("Variáveis de Ajuste"));
    QCOMPARE(m_z->count(), 5);
    QCOMPARE(m_t->currentText(), QStringLiteral("1"));
    QCOMPARE(m_t->count(), 128);
    QCOMPARE(m_t->itemText(127), QStringLiteral("128"));
    QVERIFY(m_t->isEditable());
    QVERIFY(m_w->isHidden());
    const QStringList paineis = {"PanelY", "PanelZ", "PanelT", "PanelW"};
    const QStringList legendas = {" Y: 0", " Z: 2", " T: 1", " W: 0"};
    const QStringList rotulos = {"LabY", "LabZ", "LabT", "LabW"};
    for (int i = 0; i < 4; ++i) {
        auto *painel = m_barra->findChild<QLabel *>(paineis[i]);
        QVERIFY(painel && painel->isVisible());
        QCOMPARE(painel->text(), legendas[i]);
        auto *rotulo = m_barra->findChild<QLabel *>(rotulos[i]);
        QVERIFY(rotulo && rotulo->isHidden());
    }
    // The command is Y's index, Z's index, T's text and W's text: index 0, group 2, position "1",
    // and W "0" while empty or hidden.
    QCOMPARE(m_barra->comando(), QStringLiteral("0,2,1,0"));
}

void TstConsoleBar::operationShowsItsFields_data()
{
    QTest::addColumn<int>("operacao");
    QTest::addColumn<bool>("z");
    QTest::addColumn<bool>("t");
    QTest::addColumn<bool>("w");
    QTest::newRow("Leitura") << 0 << true << true << false;
    QTest::newRow("Escrita") << 1 << true << true << true;
    // "Ajuda" and "Transf. de bloco" hide Z, T and W alike.
    QTest::newRow("Ajuda") << 2 << false << false << false;
    QTest::newRow("Transf. de bloco") << 3 << false << false << false;
}

void TstConsoleBar::operationShowsItsFields()
{
    QFETCH(int, operacao);
    QFETCH(bool, z);
    QFETCH(bool, t);
    QFETCH(bool, w);
    // From "Transf. de bloco" (everything hidden) and from "Escrita" (everything shown).
    for (int antes : {3, 1}) {
        QLM_VERIFICA(escolhe(m_y, antes));
        QLM_VERIFICA(escolhe(m_y, operacao));
        QVERIFY(m_y->isVisible());
        QCOMPARE(m_z->isVisible(), z);
        QCOMPARE(m_t->isVisible(), t);
        QCOMPARE(m_w->isVisible(), w);
        // LabY holds the operation's index as text, whether or not it is visible.
        QCOMPARE(texto(*m_barra, "LabY"), QString::number(operacao));
        QCOMPARE(texto(*m_barra, "PanelY"), QStringLiteral(" Y: %1").arg(operacao));
    }
}

void TstConsoleBar::groupResetsTAndOffersItsPositions_data()
{
    QTest::addColumn<int>("grupo");
    QTest::addColumn<int>("posicoes");
    QTest::newRow("Entr. Analógicas") << 0 << 8;
    QTest::newRow("Entr. Digitais") << 1 << 75;
    QTest::newRow("Variáveis de Ajuste (chosen again)") << 2 << 128;
    QTest::newRow("Relés de Saída") << 3 << 24;
    QTest::newRow("Saídas Analógicas") << 4 << 6;
}

void TstConsoleBar::groupResetsTAndOffersItsPositions()
{
    QFETCH(int, grupo);
    QFETCH(int, posicoes);
    // T is first moved to "5", so that the reset to "1" shows even when group 2, already current,
    // is chosen again.
    QLM_VERIFICA(escolhe(m_t, 4));
    QCOMPARE(texto(*m_barra, "LabT"), QStringLiteral("5"));
    QLM_VERIFICA(escolhe(m_z, grupo));
    QCOMPARE(texto(*m_barra, "LabZ"), QString::number(grupo));
    QCOMPARE(texto(*m_barra, "PanelZ"), QStringLiteral(" Z: %1").arg(grupo));
    QCOMPARE(m_t->currentText(), QStringLiteral("1"));
    QCOMPARE(texto(*m_barra, "LabT"), QStringLiteral("1"));
    QCOMPARE(texto(*m_barra, "PanelT"), QStringLiteral(" T: 1"));
    // The list is rebuilt for the group, numbered 1 to its count. For example, "Relés de Saída"
    // gives 1..24.
    QCOMPARE(m_t->count(), posicoes);
    QCOMPARE(m_t->itemText(0), QStringLiteral("1"));
    QCOMPARE(m_t->itemText(posicoes - 1), QString::number(posicoes));
    QCOMPARE(m_barra->comando(), QStringLiteral("0,%1,1,0").arg(grupo));
}

void TstConsoleBar::hiddenFieldsKeepTheirValues()
{
    QLM_VERIFICA(escolhe(m_y, 1)); // Escrita
    QLM_VERIFICA(escolhe(m_z, 3));
    QLM_VERIFICA(escolhe(m_t, 4));
    digita(m_w, QStringLiteral("1"));
    // Index 1, group 3, T text "5" and W "1" give "1,3,5,1".
    QCOMPARE(m_barra->comando(), QStringLiteral("1,3,5,1"));
    QLM_VERIFICA(escolhe(m_y, 2)); // Ajuda hides Z, T and W
    QVERIFY(m_z->isHidden() && m_t->isHidden() && m_w->isHidden());
    // Hidden fields still count in the command and in their panels.
    QCOMPARE(m_barra->comando(), QStringLiteral("2,3,5,1"));
    QCOMPARE(texto(*m_barra, "PanelW"), QStringLiteral(" W: 1"));
    QLM_VERIFICA(escolhe(m_y, 0)); // Leitura shows Z and T again, with their values
    QCOMPARE(m_t->currentText(), QStringLiteral("5"));
    QCOMPARE(m_barra->comando(), QStringLiteral("0,3,5,1"));
}

void TstConsoleBar::typedTAndWGoOutUnchecked_data()
{
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("w");
    QTest::newRow("T beyond the group") << QStringLiteral("200") << QStringLiteral("0");
    QTest::newRow("any text") << QStringLiteral("abc") << QStringLiteral("-1.5 x");
    QTest::newRow("empty") << QString() << QString();
}

void TstConsoleBar::typedTAndWGoOutUnchecked()
{
    QFETCH(QString, t);
    QFETCH(QString, w);
    QLM_VERIFICA(escolhe(m_y, 1));
    // T is typed into the combo's own line edit, so any text goes, not only an entry of the list.
    digita(m_t->lineEdit(), t);
    digita(m_w, w);
    QCOMPARE(texto(*m_barra, "PanelT"), QStringLiteral(" T: ") + t);
    QCOMPARE(texto(*m_barra, "PanelW"), QStringLiteral(" W: ") + w);
    // Enter in the editable list must not add the typed text as an entry.
    QTest::keyClick(m_t->lineEdit(), Qt::Key_Return);
    // 128 is the size of the list for group 2, which is still current.
    QCOMPARE(m_t->count(), 128);
    QSignalSpy transmite(m_barra, &ConsoleBar::transmite);
    QTest::mouseClick(botao(*m_barra, 0), Qt::LeftButton);
    QCOMPARE(transmite.size(), 1);
    // The typed texts go out as they are. For example, "200" and "0" give "1,2,200,0".
    QCOMPARE(transmite.first().first().toString(), QStringLiteral("1,2,%1,%2").arg(t, w));
}

void TstConsoleBar::toolbarButtons()
{
    const QStringList textos = {QStringLiteral("Transmite"), QStringLiteral("Limpa Texto")};
    for (int i = 0; i < 2; ++i) {
        QToolButton *b = botao(*m_barra, i);
        QVERIFY(b && b->isVisible());
        QCOMPARE(b->toolTip(), textos[i]);
        QCOMPARE(b->accessibleName(), textos[i]);
        QVERIFY(!b->icon().isNull());
    }
    QSignalSpy transmite(m_barra, &ConsoleBar::transmite);
    QSignalSpy limpa(m_barra, &ConsoleBar::limpaTexto);
    // The clear button emits only `limpaTexto`. Transmite then sends the initial "0,2,1,0".
    QTest::mouseClick(botao(*m_barra, 1), Qt::LeftButton);
    QCOMPARE(limpa.size(), 1);
    QCOMPARE(transmite.size(), 0);
    QTest::mouseClick(botao(*m_barra, 0), Qt::LeftButton);
    QCOMPARE(transmite.size(), 1);
    QCOMPARE(transmite.first().first().toString(), QStringLiteral("0,2,1,0"));
}

// The bar is a widget, so this needs a full application.
QTEST_MAIN(TstConsoleBar)
#include "tst_consolebar.moc"
