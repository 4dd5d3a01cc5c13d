// The guide window over the program's resources, and the main window's "Ajuda": F1 opens the
// chapter of the window in use, "Sobre o QLM" shows the version and the folder, and every entry
// of the main window's menus is named in the guide.

#include "apoio.h"
#include "verifica.h"
#include "../app/janelafalsa.h"

#include "guia/ui/ajuda.h"
#include "guia/ui/frmguia.h"

#include "alarmes/ui/frmalarmes.h"
#include "alarmes/ui/frmestacoes.h"
#include "app/leiturasjanela.h"
#include "app/mdiform1.h"
#include "leituras/ui/frmgraficos.h"
#include "page/ui/frmpersonalizada.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

// Each test slot runs between criaJanela and desfazJanela from the privately inherited helper. The
// members m_pasta, m_line, m_relogio and m_w are not declared in this class, so they come from
// that base.
class TstFrmGuia : public QObject, private JanelaFalsa
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void buscaAchaSemRegistro();
    void linkLevaAOutroCapitulo();
    void figurasCarregam();
    void f1AbreOCapituloDaJanela_data();
    void f1AbreOCapituloDaJanela();
    void sobreMostraVersaoEPasta();
    void menusNomeadosNoGuia();

private:
    void abreJanela();
    FrmGuia *guiaAberto() const;
};

void TstFrmGuia::initTestCase()
{
    // The version is set once for the whole run, so the about box read in sobreMostraVersaoEPasta
    // must contain "9.8.7".
    QApplication::setApplicationVersion(QStringLiteral("9.8.7"));
}

void TstFrmGuia::init()
{
    // Qt Test calls init before every test function and cleanup after it, so no window state
    // carries from one test or data row to the next.
    criaJanela();
}

void TstFrmGuia::cleanup()
{
    desfazJanela();
}

// The demo's station file (a custom page with display items) as the current station.
void TstFrmGuia::abreJanela()
{
    // Reads the demo station file from the source tree named by the QLM_SOURCE_DIR environment
    // variable. The open check fails the test at once if the file is not there.
    QFile demo(QDir(QString::fromLocal8Bit(qgetenv("QLM_SOURCE_DIR"))).filePath(QStringLiteral("data/Demo.dat")));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("Demo.dat"), demo.readAll()));
    // The QLM.INI lines are joined with CR LF and name Demo.dat between the two control lines,
    // which stay exactly as written.
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "Demo.dat", "\x05"})));
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);
    // carrega must succeed before the window is shown; a failed load stops the test here.
    QVERIFY(m_w->carrega());
    m_w->show();
    // Waits until the window is mapped before activating it, then waits again for activation,
    // because the F1 shortcut fires only in the active window.
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get())); // a window shortcut needs its window active
    // The demo station opens a custom page, and the "pagina" row of the F1 test focuses it.
    QVERIFY(m_w->paginaPersonalizada());
}

FrmGuia *TstFrmGuia::guiaAberto() const
{
    // Returns the guide only if it is a child of the main window and is visible, so a guide that
    // was built but is hidden still counts as not opened.
    auto *guia = m_w->findChild<FrmGuia *>();
    return guia && guia->isVisible() ? guia : nullptr;
}

void TstFrmGuia::buscaAchaSemRegistro()
{
    // The guide is built on its own, with no main window, which is enough for the search and the
    // links.
    FrmGuia guia;
    guia.show();
    auto *busca = guia.findChild<QLineEdit *>(QStringLiteral("TxtBusca"));
    auto *resultados = guia.findChild<QListWidget *>(QStringLiteral("LstResultados"));
    QTest::keyClicks(busca, QStringLiteral("sem registro"));
    QTest::keyClick(busca, Qt::Key_Return);
    QVERIFY(resultados->isVisible());
    QVERIFY(resultados->count() > 0);
    // The term was typed in lower case, yet the first result names "Sem Registro", so the search
    // ignores case.
    QVERIFY(resultados->item(0)->text().contains(QLatin1String("Sem Registro")));
    // Choosing a row opens that result's chapter and selects the term in the text browser.
    resultados->setCurrentRow(0);
    // The chapter of the result is shown with the term selected.
    const auto *texto = guia.findChild<QTextBrowser *>(QStringLiteral("TxtGuia"));
    QCOMPARE(texto->textCursor().selectedText(), QStringLiteral("Sem Registro"));
    QCOMPARE(guia.findChild<QListWidget *>(QStringLiteral("LstCapitulos"))->currentRow(), guia.capituloAtual());

    // Ctrl+A selects the old term so the typed "xyzzy" replaces it rather than being appended.
    QTest::keyClick(busca, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(busca, QStringLiteral("xyzzy"));
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(guia.busca(QStringLiteral("xyzzy")), 0);
    QCOMPARE(resultados->count(), 1); // the line that says nothing was found
}

// A click on a link to another chapter shows that chapter and moves the contents list along.
void TstFrmGuia::linkLevaAOutroCapitulo()
{
    FrmGuia guia;
    guia.resize(1000, 700);
    guia.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guia));
    auto *texto = guia.findChild<QTextBrowser *>(QStringLiteral("TxtGuia"));
    QTextDocument *doc = texto->document();
    // A position of -1 means no link has been found yet; the outer loop stops as soon as one is
    // set.
    int posicao = -1;
    QString alvo;
    for (QTextBlock b = doc->begin(); b.isValid() && posicao < 0; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Only links to a ".md" file whose target does not start with the key of chapter 0,
            // the chapter already shown, so the click really changes chapter.
            if (f.isAnchor() && f.anchorHref().endsWith(QLatin1String(".md")) &&
                !f.anchorHref().startsWith(guia.capitulos()[0].chave)) {
                // One character inside the fragment, so the point clicked falls on the link text
                // and not on its left edge.
                posicao = it.fragment().position() + 1;
                alvo = f.anchorHref();
                break;
            }
        }
    }
    QVERIFY2(posicao >= 0, "the first chapter links to no other chapter");
    QTextCursor c(doc);
    c.setPosition(posicao);
    texto->setTextCursor(c);
    // Scrolls the link into view so that cursorRect gives a point inside the viewport.
    texto->ensureCursorVisible();
    const QPoint ponto = texto->cursorRect(c).center();
    QTest::mouseClick(texto->viewport(), Qt::LeftButton, {}, ponto);
    // For example, a target "03-linha.md" gives the key "03-linha", whose index is the expected
    // chapter.
    const int esperado = indiceCapitulo(guia.capitulos(), QFileInfo(alvo).completeBaseName());
    // The index must be above 0 because chapter 0 was excluded when the link was chosen.
    QVERIFY(esperado > 0);
    // QTRY_COMPARE polls for a while, because the chapter may change only after the click has been
    // handled.
    QTRY_COMPARE(guia.capituloAtual(), esperado);
    QCOMPARE(guia.findChild<QListWidget *>(QStringLiteral("LstCapitulos"))->currentRow(), esperado);
    // The document now holds the target chapter, which begins with its title.
    QVERIFY(doc->toPlainText().startsWith(guia.capitulos()[esperado].titulo));
}

// Every picture of every chapter loads from the resources.
void TstFrmGuia::figurasCarregam()
{
    FrmGuia guia;
    auto *texto = guia.findChild<QTextBrowser *>(QStringLiteral("TxtGuia"));
    int figuras = 0;
    for (int i = 0; i < guia.capitulos().size(); ++i) {
        QVERIFY(guia.abreCapitulo(guia.capitulos()[i].chave));
        QTextDocument *doc = texto->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isImageFormat())
                    continue;
                const QString nome = f.toImageFormat().name();
                // The browser hands the file's bytes; the document decodes them when it paints.
                const QVariant dados = doc->resource(QTextDocument::ImageResource, QUrl(nome));
                const QImage imagem = dados.canConvert<QImage>() && !dados.value<QImage>().isNull()
                                          ? dados.value<QImage>()
                                          : QImage::fromData(dados.toByteArray());
                // A picture that neither form can decode fails the test, and the picture's name is
                // the message.
                QVERIFY2(!imagem.isNull(), qPrintable(nome));
                ++figuras;
            }
        }
    }
    // Guards against passing without checking anything if no chapter had a picture.
    QVERIFY(figuras > 0);
}

void TstFrmGuia::f1AbreOCapituloDaJanela_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("capitulo");
    // Each row pairs a window with the chapter key F1 must open; the stations window shares the
    // "alarmes" chapter with the alarms window.
    QTest::newRow("main window's station box") << "principal"
                                               << "primeiros-passos";
    QTest::newRow("custom page") << "pagina"
                                 << "pagina-personalizada";
    QTest::newRow("trend window") << "graficos"
                                  << "leituras";
    QTest::newRow("alarms window") << "alarmes"
                                   << "alarmes";
    QTest::newRow("stations window") << "estacoes"
                                     << "alarmes";
}

void TstFrmGuia::f1AbreOCapituloDaJanela()
{
    QFETCH(QString, janela);
    QFETCH(QString, capitulo);
    abreJanela();
    QWidget *alvo = nullptr;
    if (janela == QLatin1String("principal")) {
        alvo = m_w->findChild<QComboBox *>(QStringLiteral("CmbEstacao"));
    } else if (janela == QLatin1String("pagina")) {
        alvo = m_w->paginaPersonalizada();
    } else if (janela == QLatin1String("graficos")) {
        // Triggering the menu action opens the window as an MDI child, which is then found inside
        // the MDI area.
        m_w->menu(QStringLiteral("MnuGraficos"))->trigger();
        alvo = m_w->areaMdi()->findChild<FrmGraficos *>();
    } else if (janela == QLatin1String("alarmes")) {
        m_w->menu(QStringLiteral("MnuAlarmes"))->trigger();
        alvo = m_w->areaMdi()->findChild<FrmAlarmes *>();
    } else {
        m_w->menu(QStringLiteral("MnuEstacoes"))->trigger();
        alvo = m_w->areaMdi()->findChild<FrmEstacoes *>();
    }
    QVERIFY(alvo);
    m_w->activateWindow();
    alvo->setFocus();
    // F1 goes to whichever widget really holds the focus, or to the target if none does, so the
    // shortcut resolves from the focused window.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : alvo, Qt::Key_F1);
    FrmGuia *guia = guiaAberto();
    QVERIFY(guia);
    QCOMPARE(guia->capituloAtual(), indiceCapitulo(guia->capitulos(), capitulo));
}

void TstFrmGuia::sobreMostraVersaoEPasta()
{
    abreJanela();
    QString texto;
    QString titulo;
    // Registered before the trigger so that the handler is already waiting when the modal box
    // opens; it reads the box and then closes it.
    noProximoModal([&](QWidget *w) {
        if (auto *caixa = qobject_cast<QMessageBox *>(w)) {
            texto = caixa->text();
            titulo = caixa->windowTitle();
        }
        w->close();
    });
    m_w->findChild<QAction *>(QStringLiteral("MnuSobre"))->trigger();
    QCOMPARE(titulo, QStringLiteral("Sobre o QLM"));
    QVERIFY2(texto.contains(QLatin1String("9.8.7")), qPrintable(texto));
    // The folder is HTML-escaped in the box's text, so the escaped form is what is looked for.
    QVERIFY2(texto.contains(m_pasta->path().toHtmlEscaped()), qPrintable(texto));
    // QT_VERSION_STR is the version of Qt this test was built against.
    QVERIFY2(texto.contains(QLatin1String(QT_VERSION_STR)), qPrintable(texto));
}

// Every entry a user can see in the main window's menus is named somewhere in the guide.
void TstFrmGuia::menusNomeadosNoGuia()
{
    abreJanela();
    QString guia;
    // Joins the text of all the guide's chapters so one search covers the whole guide.
    for (const Capitulo &c : leCapitulos(kPastaGuia))
        guia += c.texto;
    QStringList faltam;
    int vistos = 0;
    for (QAction *menu : m_w->menuBar()->actions()) {
        // Skips hidden top-level entries and any that have no submenu.
        if (!menu->isVisible() || !menu->menu())
            continue;
        for (QAction *a : menu->menu()->actions()) {
            // The recent files are the user's, not the program's.
            if (a->isSeparator() || !a->isVisible() || a->objectName().startsWith(QLatin1String("MnuRecente")))
                continue;
            // Mnemonic ampersands are removed, so a caption "&Sair" is looked for as "Sair".
            const QString legenda = QString(a->text()).remove(u'&');
            ++vistos;
            if (!guia.contains(legenda))
                faltam << legenda;
        }
    }
    // At least 11 entries must have been checked, so an empty or unloaded menu bar cannot pass.
    QVERIFY(vistos > 10);
    QVERIFY2(faltam.isEmpty(), qPrintable(faltam.join(QStringLiteral(", "))));
}

QTEST_MAIN(TstFrmGuia)
#include "tst_frmguia.moc"
