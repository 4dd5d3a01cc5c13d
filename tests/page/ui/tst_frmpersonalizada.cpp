// The custom page's window with real widgets, offscreen, around a scripted context: the load,
// the table and its scroll bar, the readings, "Geral" and its dial, titles, sending a parameter,
// the "Envia" rules, one exchange at a time, the names a screen reader reads, and the cell of an
// item in alarm in a light and a dark theme.

#include "contextoteste.h"

#include "page/parametros.h"
#include "page/ui/frmpersonalizada.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
// n literal lines: title "Item i", kind 0, position i, no unit.
QStringList itens(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral(R"("Item %1",0,%1,"")").arg(i);
    return l;
}

// The text of each of the 13 visible rows, through whichever label accessor is given.
QStringList textos(const std::function<QLabel *(int)> &rotulo)
{
    QStringList l;
    for (int i = 0; i < ItensPagina::kLinhasVisiveis; ++i)
        l << rotulo(i)->text();
    return l;
}

QStringList entradas(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Answers the next modal window from a timer; what it saw is kept for the test to assert.
struct Modal
{
    QString titulo;
    QString texto;
    QString colado; // the input box's text after a paste
    // Set only once a modal of the expected class appeared, so a test can check that the dialog
    // was shown at all.
    bool visto = false;
};

// The modal's exec() blocks the test, so a 10 ms timer owned by the application polls from inside
// the modal's own event loop. It keeps polling until the active modal widget inherits the given
// class, then records the modal's title and text and runs acao on it.
void responde(Modal *visto, const char *classe, const std::function<void(QWidget *)> &acao)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, visto, classe, acao] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->inherits(classe))
            return;
        // The timer stops before acao, so no second tick fires while the dialog closes. Its
        // deletion is deferred because this slot is running on that timer.
        timer->deleteLater();
        timer->stop();
        visto->visto = true;
        visto->titulo = m->windowTitle();
        // Only an input box's label or a message box's text is recorded. Any other class leaves
        // texto empty.
        if (auto *d = qobject_cast<QInputDialog *>(m))
            visto->texto = d->labelText();
        else if (auto *b = qobject_cast<QMessageBox *>(m))
            visto->texto = b->text();
        acao(m);
    });
    timer->start();
}

// Types a value into the input box and presses OK (an empty value: Cancel).
void digita(Modal *visto, const QString &valor)
{
    responde(visto, "QInputDialog", [valor](QWidget *m) {
        auto *d = static_cast<QInputDialog *>(m);
        if (valor.isEmpty()) {
            d->reject();
            return;
        }
        d->setTextValue(valor);
        d->accept();
    });
}

// Pastes a text into the input box with the paste key, as from another program, and presses OK.
void cola(Modal *visto, const QString &texto)
{
    // Uses the real clipboard and the paste key, so the line edit's own handling of pasted text
    // applies. colado holds what is left in the edit before OK.
    responde(visto, "QInputDialog", [visto, texto](QWidget *m) {
        auto *d = static_cast<QInputDialog *>(m);
        auto *edicao = d->findChild<QLineEdit *>();
        QApplication::clipboard()->setText(texto);
        QTest::keySequence(edicao, QKeySequence::Paste);
        visto->colado = edicao->text();
        d->accept();
    });
}
} // namespace

class TstFrmPersonalizada : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void carga_data();
    void carga();
    void tituloseSeletorNaCarga();
    void rolagem();
    void leitura();
    void parametros();
    void geral_data();
    void geral();
    void enviaEstados();
    void envia_data();
    void envia();
    void okVolta();
    void edita_data();
    void edita();
    void colaComControles();
    void ctrlYDeslocaTitulos();
    void umaTrocaPorVez();
    void recusada();
    void fechadaDuranteLeitura();
    void substituiItens();
    void nomesAcessiveis();
    void intervalo_data();
    void intervalo();
    void leituraAutomatica();
    void lembraUltimaLeitura();
    void celulaEmAlarme_data();
    void celulaEmAlarme();

private:
    // Each test declares its context before the page, so the context is destroyed after the page.
    // The page is shown so that isVisible checks mean something.
    std::unique_ptr<FrmPersonalizada> pagina(ContextoTeste &ctx)
    {
        auto p = std::make_unique<FrmPersonalizada>(ctx);
        p->resize(900, 560);
        p->show();
        return p;
    }
};

void TstFrmPersonalizada::initTestCase()
{
    // The tests expect pt_BR forms, such as the comma in "21,5 °C" and the dd/MM/yyyy stamp.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TstFrmPersonalizada::carga_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<int>("visiveis");
    // Same scroll rule as the item window: a maximum of max(1, n - 12), with at most 13 rows
    // filled.
    QTest::newRow("no items") << 0 << 1 << 0;
    QTest::newRow("five") << 5 << 1 << 5;
    QTest::newRow("thirteen") << 13 << 1 << 13;
    QTest::newRow("fourteen") << 14 << 2 << 13;
}

void TstFrmPersonalizada::carga()
{
    QFETCH(int, n);
    QFETCH(int, visiveis);
    ContextoTeste ctx;
    ctx.defineTabela(itens(n), nullptr);
    auto p = pagina(ctx);
    QCOMPARE(p->vscroll()->minimum(), 1);
    QTEST(p->vscroll()->maximum(), "maximo");
    // The window title is the base name of the context's station file, without its folder or
    // ".dat".
    QCOMPARE(p->windowTitle(), QStringLiteral("Represa Norte"));
    for (int i = 0; i < ItensPagina::kLinhasVisiveis; ++i) {
        QCOMPARE(p->rotuloTitulo(i)->text(), i < visiveis ? QStringLiteral("Item %1").arg(i + 1) : QString());
        QCOMPARE(p->rotuloValor(i)->text(), i < visiveis ? QStringLiteral("0") : QString());
    }
    // With 14 items, value 2 shifts the window by one: items 2 to 14.
    if (n == 14) {
        p->vscroll()->setValue(2);
        QCOMPARE(p->rotuloTitulo(0)->text(), QStringLiteral("Item 2"));
        QCOMPARE(p->rotuloTitulo(12)->text(), QStringLiteral("Item 14"));
    }
}

void TstFrmPersonalizada::tituloseSeletorNaCarga()
{
    ContextoTeste ctx;
    const QStringList titulos{"Vazão", R"(Set "1", alto)", "C", "D", "E"};
    ctx.defineTabela(itens(3), &titulos);
    auto p = pagina(ctx);
    // The section #3# titles are listed verbatim, quotes and comma included, and none is selected
    // at load.
    QCOMPARE(entradas(p->combo2()), titulos);
    QCOMPARE(p->combo2()->currentIndex(), -1);
    QCOMPARE(p->combo1()->count(), 86);
    QCOMPARE(p->combo1()->itemText(85), QStringLiteral("Posição 86"));
    // The 86 initial positions are loaded but stay hidden until mostraPosicaoBloco(true).
    QVERIFY(!p->combo1()->isVisible());
    QVERIFY(!p->botao(QStringLiteral("Envia"))->isEnabled());
    QVERIFY(p->botao(QStringLiteral("Edita"))->isEnabled());
    p->mostraPosicaoBloco(true);
    QVERIFY(p->combo1()->isVisible());
    QVERIFY(p->findChild<QLabel *>(QStringLiteral("Label4"))->isVisible());

    // No section #3#: an empty selector, and the load goes on.
    ContextoTeste sem;
    sem.defineTabela(itens(2), nullptr);
    auto q = pagina(sem);
    QCOMPARE(q->combo2()->count(), 0);
    QCOMPARE(q->rotuloTitulo(1)->text(), QStringLiteral("Item 2"));
}

void TstFrmPersonalizada::rolagem()
{
    ContextoTeste ctx;
    ctx.defineTabela(itens(30), nullptr);
    auto p = pagina(ctx);
    QScrollBar *barra = p->vscroll();
    QCOMPARE(barra->maximum(), 18);

    // Dragging the thumb moves nothing until it is let go.
    barra->setSliderDown(true);
    // While the thumb is held, only the slider position changes. The rows follow the value, which
    // is set on release.
    barra->setSliderPosition(10);
    QCOMPARE(p->rotuloTitulo(0)->text(), QStringLiteral("Item 1"));
    barra->setSliderDown(false);
    QCOMPARE(barra->value(), 10);
    QCOMPARE(p->rotuloTitulo(0)->text(), QStringLiteral("Item 10"));

    barra->setValue(18);
    QCOMPARE(p->rotuloTitulo(12)->text(), QStringLiteral("Item 30"));

    // Fewer items afterwards: the value moves into the new range and the rows follow.
    p->substituiItens(itens(14), QStringLiteral("x"));
    // Going from 30 items to 14 makes the maximum 2, so the value 18 is clamped to 2.
    QCOMPARE(barra->value(), 2);
    QCOMPARE(p->rotuloTitulo(12)->text(), QStringLiteral("Item 14"));

    // The wheel over the rows scrolls them.
    QWidget *tabela = p->findChild<QWidget *>(QStringLiteral("PanelTabela"));
    // An angle delta of +120 is one notch away from the user, which moves the window up one row,
    // from 2 to 1.
    QWheelEvent roda(QPointF(10, 10), tabela->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabela, &roda);
    QCOMPARE(barra->value(), 1);
}

void TstFrmPersonalizada::leitura()
{
    ContextoTeste ctx;
    ctx.defineTabela({R"("Tensão",0,2,"A")", R"("Temperatura",1,3,1,"V")", R"("Contador",1,1,0,"")",
                      R"("Falta",0,4,"")",
                      R"("Nível",2,1, 3,"10","Alto", 3,"20","Muito alto", 0,"","", 0,"","", 0,"","",)",
                      R"("Nada",2,1, 0,"","", 0,"","", 0,"","", 0,"","", 0,"","",)"},
                     nullptr);
    ctx.respostas[0] = QStringLiteral("P/10/20/30/\r\n");
    auto p = pagina(ctx);
    p->botao(QStringLiteral("Leitura"))->trigger();
    // Kind 0 with "3,3,3,3" is the block read. Its wait box shows during the exchange and is
    // closed afterwards.
    QCOMPARE(ctx.eventos, QStringList{"comunica 0 3,3,3,3"});
    QCOMPARE(ctx.esperasAbertas, QStringList{"Lendo Variáveis."});
    QCOMPARE(ctx.espera_, QString()); // closed again
    // The same six items as the block example, except that "Nível" is empty: 10 is not above 10.
    // Row 6 is past the items.
    QCOMPARE(textos([&](int i) { return p->rotuloValor(i); }).mid(0, 7),
             (QStringList{"20A", "30,V", " 10", "Sem Registro", "", "", ""}));
    QCOMPARE(entradas(p->combo1()), (QStringList{"Posição 1 = 10", "Posição 2 = 20", "Posição 3 = 30"}));
    // The panel is stamped with the context's agora(): date, two blanks, time, two trailing
    // blanks.
    QCOMPARE(ctx.painel, QStringLiteral("UL: 14/12/2026  09:05:03  "));

    // Silence: every item "Sem Registro", no positions, the stamp all the same.
    ctx.respostas[0].clear();
    ctx.painel.clear();
    p->LeVariaveis();
    QCOMPARE(p->itens().valores(), QStringList(6, QStringLiteral("Sem Registro")));
    QCOMPARE(p->combo1()->count(), 0);
    QVERIFY(ctx.painel.startsWith(QStringLiteral("UL: ")));
}

void TstFrmPersonalizada::parametros()
{
    ContextoTeste ctx;
    const QStringList titulos{"A", "B"};
    ctx.defineTabela(itens(1), &titulos);
    ctx.respostas[1] = QStringLiteral("P/10/20/30/\r\n");
    auto p = pagina(ctx);
    p->combo2()->setCurrentIndex(1);
    p->botao(QStringLiteral("Parâmetros"))->trigger();
    // Kind 1 with "7,7,7,7" is the parameter read.
    QCOMPARE(ctx.eventos, QStringList{"comunica 1 7,7,7,7"});
    QCOMPARE(ctx.esperasAbertas, QStringList{"Lendo Parâmetros."});
    // Each entry becomes "title = value". A value with no title gets "Parâmetro 3", and that name
    // is also written into section #3#. The selection is cleared.
    QCOMPARE(entradas(p->combo2()), (QStringList{"A = 10", "B = 20", "Parâmetro 3 = 30"}));
    QCOMPARE(p->combo2()->currentIndex(), -1);
    QCOMPARE(titulosParametros(ctx.store()), (QStringList{"A", "B", "Parâmetro 3"}));
    QCOMPARE(ctx.painel, QStringLiteral("UL: 14/12/2026  09:05:03  "));
}

void TstFrmPersonalizada::geral_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<bool>("modem");
    QTest::addColumn<bool>("discaRecusada");
    QTest::addColumn<QStringList>("eventos");
    // Geral is a block read, a 500 ms wait, then a parameter read. In modem mode it dials first,
    // and a refused dial stops it before any exchange.
    const QStringList leituras{"comunica 0 3,3,3,3", "espera 500", "comunica 1 7,7,7,7"};
    QTest::newRow("Geral, local") << "Geral" << false << false << leituras;
    QTest::newRow("Geral, modem: dials first") << "Geral" << true << false << (QStringList{"disca"} + leituras);
    QTest::newRow("Geral, dial refused") << "Geral" << true << true << QStringList{"disca"};
    QTest::newRow("Leitura never dials") << "Leitura" << true << false << QStringList{"comunica 0 3,3,3,3"};
    QTest::newRow("Parâmetros never dials") << "Parâmetros" << true << false << QStringList{"comunica 1 7,7,7,7"};
}

void TstFrmPersonalizada::geral()
{
    QFETCH(QString, chave);
    ContextoTeste ctx;
    QFETCH(bool, modem);
    QFETCH(bool, discaRecusada);
    ctx.modem = modem;
    ctx.discaRecusada = discaRecusada;
    ctx.defineTabela(itens(2), nullptr);
    ctx.respostas[0] = QStringLiteral("V/1/2/");
    ctx.respostas[1] = QStringLiteral("P/5/");
    auto p = pagina(ctx);
    p->botao(chave)->trigger();
    QTEST(ctx.eventos, "eventos");
    // The toolbar is enabled again in every row, the refused dial included.
    QVERIFY(p->toolbar()->isEnabled());
}

void TstFrmPersonalizada::enviaEstados()
{
    ContextoTeste ctx;
    const QStringList titulos{"A", "B", "C"};
    ctx.defineTabela(itens(1), &titulos);
    auto p = pagina(ctx);
    QAction *envia = p->botao(QStringLiteral("Envia"));
    QComboBox *combo = p->combo2();
    QVERIFY(!envia->isEnabled());

    // A click on an entry enables it; any character typed disables it again.
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which only comes from user interaction, so the
    // signal is emitted by hand.
    Q_EMIT combo->activated(1);
    QVERIFY(envia->isEnabled());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_X);
    QVERIFY(!envia->isEnabled());
    QCOMPARE(ctx.eventos, QStringList{});

    // Enter with the prompt left empty: nothing sent, "Envia" keeps its state.
    Q_EMIT combo->activated(combo->currentIndex());
    // The answer to the prompt must be armed before Return, because the prompt blocks until it is
    // answered.
    Modal visto;
    digita(&visto, QString());
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(visto.visto);
    QCOMPARE(visto.titulo, QStringLiteral("Envia novo Parâmetro"));
    QCOMPARE(visto.texto, QStringLiteral("Digite um novo valor para o parâmetro:"));
    QVERIFY(envia->isEnabled());
    QCOMPARE(ctx.eventos, QStringList{});

    // Enter with nothing selected: no prompt, and "Envia" goes off.
    combo->setCurrentIndex(-1);
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(!envia->isEnabled());

    // The button itself enables "Envia" and "Edita" before acting (here: no selection, nothing sent).
    envia->setEnabled(true);
    envia->trigger();
    QVERIFY(!envia->isEnabled());
    QVERIFY(p->botao(QStringLiteral("Edita"))->isEnabled());
    QCOMPARE(ctx.eventos, QStringList{});
}

void TstFrmPersonalizada::envia_data()
{
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<bool>("confirmada");
    // A reply containing "ok" in any case counts as confirmed. An empty reply or "ERRO" does not.
    QTest::newRow("confirmed") << "P3=120 OK\r\n" << true;
    QTest::newRow("small letters") << "ok" << true;
    QTest::newRow("no answer") << "" << false;
    QTest::newRow("error") << "ERRO\r\n" << false;
}

void TstFrmPersonalizada::envia()
{
    QFETCH(QString, resposta);
    QFETCH(bool, confirmada);
    ContextoTeste ctx;
    const QStringList titulos{"A", "B", "C"};
    ctx.defineTabela(itens(1), &titulos);
    ctx.respostas[0] = resposta;
    ctx.painel = QStringLiteral("UL: antes");
    auto p = pagina(ctx);
    p->combo2()->setCurrentIndex(2);
    Q_EMIT p->combo2()->activated(2);
    Modal valor;
    Modal aviso;
    digita(&valor, QStringLiteral("120"));
    // The message box is answered only in the unconfirmed rows, since a confirmed send opens none.
    if (!confirmada)
        responde(&aviso, "QMessageBox", [](QWidget *m) { m->close(); });
    p->botao(QStringLiteral("Envia"))->trigger();
    // Selected index 2 goes out as parameter number 3, after "1,2," and a blank, followed by the
    // typed value.
    QCOMPARE(ctx.eventos, QStringList{"comunica 0 1,2, 3,120"});
    QCOMPARE(ctx.esperasAbertas, QStringList{QString()}); // no wait box for a send
    QVERIFY(!p->botao(QStringLiteral("Envia"))->isEnabled());
    QCOMPARE(entradas(p->combo2()), titulos); // the entry keeps its text
    if (confirmada) {
        // A confirmed send replaces the panel with "OK". An unconfirmed one leaves the earlier
        // text.
        QCOMPARE(ctx.painel, QStringLiteral("OK"));
        QVERIFY(!aviso.visto);
    } else {
        QVERIFY(aviso.visto);
        QCOMPARE(aviso.titulo, QStringLiteral("Erro de comunicação"));
        QCOMPARE(aviso.texto, QStringLiteral("Possível erro ao gravar"));
        QCOMPARE(ctx.painel, QStringLiteral("UL: antes"));
    }
}

void TstFrmPersonalizada::okVolta()
{
    ContextoTeste ctx;
    const QStringList titulos{"A"};
    ctx.defineTabela(itens(1), &titulos);
    ctx.respostas[0] = QStringLiteral("OK");
    ctx.painel = QStringLiteral("UL: 13/12/2026  08:00:00  ");
    auto p = pagina(ctx);
    p->combo2()->setCurrentIndex(0);
    Modal valor;
    digita(&valor, QStringLiteral("7"));
    p->EnviaParametro();
    QCOMPARE(ctx.painel, QStringLiteral("OK"));
    // On the virtual clock "OK" lasts exactly 2000 ms: still there at 1999, the previous text back
    // at 2000.
    ctx.relogioVirtual.advance(1999);
    QCOMPARE(ctx.painel, QStringLiteral("OK"));
    ctx.relogioVirtual.advance(1);
    QCOMPARE(ctx.painel, QStringLiteral("UL: 13/12/2026  08:00:00  "));

    // A reading during the two seconds stamps the panel, and the old text does not come back over it.
    digita(&valor, QStringLiteral("8"));
    p->EnviaParametro();
    QCOMPARE(ctx.painel, QStringLiteral("OK"));
    ctx.respostas[0] = QStringLiteral("V/1/");
    p->LeVariaveis();
    const QString marca = ctx.painel;
    QVERIFY(marca.startsWith(QStringLiteral("UL: ")));
    // Past 2000 ms since the second "OK", the reading's stamp is kept.
    ctx.relogioVirtual.advance(2300);
    QCOMPARE(ctx.painel, marca);
}

void TstFrmPersonalizada::edita_data()
{
    QTest::addColumn<int>("selecionada");
    QTest::addColumn<QStringList>("combo");
    QTest::addColumn<QStringList>("secao");
    // The edited entry shows the bare new title, losing its "= 20", while the others keep their
    // values. With no selection the title is appended. Section #3# follows the same change.
    QTest::newRow("second entry") << 1 << QStringList{"A = 10", "Novo", "C = 30"} << QStringList{"A", "Novo", "C"};
    QTest::newRow("none selected: appended")
        << -1 << QStringList{"A = 10", "B = 20", "C = 30", "Novo"} << QStringList{"A", "B", "C", "Novo"};
}

void TstFrmPersonalizada::edita()
{
    QFETCH(int, selecionada);
    ContextoTeste ctx;
    const QStringList titulos{"A", "B", "C"};
    ctx.defineTabela(itens(1), &titulos);
    ctx.respostas[1] = QStringLiteral("P/10/20/30/");
    auto p = pagina(ctx);
    // Read first so that the entries carry values and the edit's effect on them shows.
    p->LeParametros();
    p->combo2()->setCurrentIndex(selecionada);
    Modal visto;
    digita(&visto, QStringLiteral("Novo"));
    p->botao(QStringLiteral("Edita"))->trigger();
    QCOMPARE(visto.titulo, QStringLiteral("Título"));
    QCOMPARE(visto.texto, QStringLiteral("Digite um novo título para o parâmetro:"));
    QTEST(entradas(p->combo2()), "combo");
    QTEST(titulosParametros(ctx.store()), "secao");
    // The selection is cleared after an edit.
    QCOMPARE(p->combo2()->currentIndex(), -1);

    // Cancelled: nothing changes.
    const QStringList antes = entradas(p->combo2());
    p->combo2()->setCurrentIndex(0);
    digita(&visto, QString());
    p->EditaTitulo();
    QCOMPARE(entradas(p->combo2()), antes);
    QTEST(titulosParametros(ctx.store()), "secao");
}

// Text copied from elsewhere with a line break and an end mark in it: neither reaches the
// station table nor the wire.
void TstFrmPersonalizada::colaComControles()
{
    ContextoTeste ctx;
    const QStringList titulos{"A", "B", "C"};
    ctx.defineTabela(itens(1), &titulos);
    ctx.respostas[0] = QStringLiteral("OK");
    auto p = pagina(ctx);

    p->combo2()->setCurrentIndex(0);
    Modal titulo;
    cola(&titulo, QStringLiteral("Nova\r\nlinha\x05"));
    p->botao(QStringLiteral("Edita"))->trigger();
    // CR, LF and the end mark are dropped from the pasted title, both in the selector and in
    // section #3#.
    QCOMPARE(titulo.colado, QStringLiteral("Novalinha"));
    QCOMPARE(entradas(p->combo2()), (QStringList{"Novalinha", "B", "C"}));
    QCOMPARE(titulosParametros(ctx.store()), (QStringList{"Novalinha", "B", "C"}));

    p->combo2()->setCurrentIndex(2);
    Modal valor;
    // The CR is dropped but commas are kept, so "1209,9,9,9" goes out as the value.
    cola(&valor, QStringLiteral("120\r9,9,9,9"));
    QCOMPARE(p->EnviaParametro(), FrmPersonalizada::Envio::Enviado);
    QCOMPARE(valor.colado, QStringLiteral("1209,9,9,9"));
    QCOMPARE(ctx.eventos, QStringList{"comunica 0 1,2, 3,1209,9,9,9"});
}

void TstFrmPersonalizada::ctrlYDeslocaTitulos()
{
    ContextoTeste ctx;
    const QStringList titulos{"A", "B", "C"};
    ctx.defineTabela(itens(1), &titulos);
    auto p = pagina(ctx);
    QComboBox *combo = p->combo2();
    combo->setFocus();
    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);
    QTest::keyClick(combo, Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+Y removes the selected title from the selector and from section #3#, and the later
    // titles move up. "Envia" goes off.
    QCOMPARE(titulosParametros(ctx.store()), (QStringList{"B", "C"}));
    QCOMPARE(entradas(combo), (QStringList{"B", "C"}));
    QVERIFY(!p->botao(QStringLiteral("Envia"))->isEnabled());
    // With nothing selected, Ctrl+Y removes nothing.
    combo->setCurrentIndex(-1);
    QTest::keyClick(combo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(titulosParametros(ctx.store()), (QStringList{"B", "C"}));
}

// While a reading waits on the line the toolbar and the selector take no second command.
void TstFrmPersonalizada::umaTrocaPorVez()
{
    ContextoTeste ctx;
    const QStringList titulos{"A"};
    ctx.defineTabela(itens(2), &titulos);
    ctx.respostas[0] = QStringLiteral("V/1/2/");
    auto p = pagina(ctx);
    bool toolbarLivre = true;
    bool comboLivre = true;
    bool primeira = true;
    // The hook runs inside the exchange. std::exchange lets it act only on the first call, so the
    // second commands it tries would not recurse if one of them did reach the line.
    ctx.duranteComunica = [&] {
        if (!std::exchange(primeira, false))
            return;
        toolbarLivre = p->toolbar()->isEnabled();
        comboLivre = p->combo2()->isEnabled();
        p->botao(QStringLiteral("Geral"))->trigger();
        p->LeParametros();
        p->combo2()->setCurrentIndex(0);
        QTest::keyClick(p->combo2(), Qt::Key_Return);
    };
    // The window is made active and the selector focused, so the test can check that focus comes
    // back to the selector after the exchange.
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.get()));
    p->combo2()->setFocus();
    p->LeVariaveis();
    QVERIFY(!toolbarLivre);
    QVERIFY(!comboLivre);
    // None of the commands tried during the exchange produced a second one.
    QCOMPARE(ctx.eventos, QStringList{"comunica 0 3,3,3,3"});
    QVERIFY(p->toolbar()->isEnabled());
    QVERIFY(p->combo2()->isEnabled());
    QVERIFY(p->combo2()->hasFocus());
}

// A line held by another command: nothing changes, and the refusal is reported.
void TstFrmPersonalizada::recusada()
{
    ContextoTeste ctx;
    const QStringList titulos{"A"};
    ctx.defineTabela(itens(2), &titulos);
    ctx.recusa = true;
    auto p = pagina(ctx);
    p->LeVariaveis();
    p->LeParametros();
    // One refusal notice per refused command: the block read and the parameter read.
    QCOMPARE(ctx.avisos, 2);
    QCOMPARE(ctx.painel, QStringLiteral("antes"));
    QCOMPARE(p->itens().valores(), (QStringList{"0", "0"}));
    QCOMPARE(entradas(p->combo2()), titulos);
    // The wait box is closed again after a refusal.
    QCOMPARE(ctx.espera_, QString());

    // A refused send shows no "possible error" box.
    p->combo2()->setCurrentIndex(0);
    Modal valor;
    digita(&valor, QStringLiteral("1"));
    p->EnviaParametro();
    // The refused send adds a third notice, and no modal is left open.
    QCOMPARE(ctx.avisos, 3);
    QVERIFY(!QApplication::activeModalWidget());
}

// The page may be closed (the terminal view chosen) while its reading waits.
void TstFrmPersonalizada::fechadaDuranteLeitura()
{
    ContextoTeste ctx;
    ctx.defineTabela(itens(2), nullptr);
    ctx.respostas[0] = QStringLiteral("V/1/2/");
    ctx.modem = true;
    // Created with new so the hook can delete it mid-exchange. QPointer becomes null when the page
    // is destroyed.
    auto *p = new FrmPersonalizada(ctx);
    p->show();
    QPointer<FrmPersonalizada> vivo(p);
    ctx.duranteComunica = [&] { delete p; };
    p->botao(QStringLiteral("Geral"))->trigger();
    QVERIFY(!vivo);
    // After the page is deleted during the block read, neither the 500 ms wait nor the parameter
    // read of Geral follows, and the wait box is closed.
    QCOMPARE(ctx.eventos, (QStringList{"disca", "comunica 0 3,3,3,3"}));
    QCOMPARE(ctx.espera_, QString());
}

void TstFrmPersonalizada::substituiItens()
{
    ContextoTeste ctx;
    ctx.defineTabela(itens(2), nullptr);
    ctx.respostas[0] = QStringLiteral("V/1/2/");
    auto p = pagina(ctx);
    p->LeVariaveis();
    QCOMPARE(p->itens().valores(), (QStringList{"1", "2"}));
    p->substituiItens({R"("Novo",1,1,1,"m")"}, QStringLiteral("Outra"));
    QCOMPARE(p->windowTitle(), QStringLiteral("Outra"));
    // New items start at "0", and the rows past them are blank.
    QCOMPARE(p->itens().valores(), QStringList{"0"});
    QCOMPARE(p->rotuloTitulo(0)->text(), QStringLiteral("Novo"));
    QCOMPARE(p->rotuloTitulo(1)->text(), QString());

    QSignalSpy configura(p.get(), &FrmPersonalizada::configuraPedida);
    p->botao(QStringLiteral("Configura"))->trigger();
    // "Configura" only emits configuraPedida, once per trigger.
    QCOMPARE(configura.count(), 1);
}

void TstFrmPersonalizada::nomesAcessiveis()
{
    ContextoTeste ctx;
    ctx.defineTabela({R"("Temperatura",1,1,1," °C")", R"("Bomba",0,2,"")"}, nullptr);
    ctx.respostas[0] = QStringLiteral("V/21.5/LIGADA/");
    auto p = pagina(ctx);
    p->LeVariaveis();
    QCOMPARE(p->rotuloTitulo(0)->accessibleName(), QStringLiteral("Temperatura"));
    // A value's accessible name is "title: shown text". A row without an item has an empty name.
    QCOMPARE(p->rotuloValor(0)->accessibleName(), QStringLiteral("Temperatura: 21,5 °C"));
    QCOMPARE(p->rotuloValor(1)->accessibleName(), QStringLiteral("Bomba: LIGADA"));
    QCOMPARE(p->rotuloValor(2)->accessibleName(), QString());
    QStringList nomes;
    // Separators have no widget or name, so they are skipped. For each button, the accessible name
    // must equal the action's objectName, and the order and tooltips are checked.
    for (QAction *a : p->toolbar()->actions()) {
        if (a->isSeparator())
            continue;
        QWidget *w = p->toolbar()->widgetForAction(a);
        QVERIFY(w);
        QCOMPARE(w->accessibleName(), a->objectName());
        nomes << a->objectName() + QLatin1Char('|') + a->toolTip();
    }
    QCOMPARE(nomes,
             (QStringList{"Configura|Configura", "Parâmetros|Leitura dos Parâmetros", "Leitura|Leitura das Variáveis",
                          "Geral|Leitura Geral", "Edita|Edita Parâmetro", "Envia|Envia novo parâmetro"}));
}

void TstFrmPersonalizada::intervalo_data()
{
    QTest::addColumn<int>("segundos");
    QTest::addColumn<int>("valor");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<int>("escolhido");
    // In these rows, 120 s shows as 2 min and 86400 s as 24 h, while 90 s stays in seconds. The
    // chosen interval is clamped to between 5 s and 86400 s.
    QTest::newRow("the default, 30 s") << 30 << 30 << "s" << 30;
    QTest::newRow("90 s stays in seconds") << 90 << 90 << "s" << 90;
    QTest::newRow("120 s reads 2 min") << 120 << 2 << "min" << 120;
    QTest::newRow("a day in hours") << 86400 << 24 << "h" << 86400;
    QTest::newRow("below the minimum") << 2 << 5 << "s" << 5;
    QTest::newRow("above the maximum") << 100000 << 24 << "h" << 86400;
}

void TstFrmPersonalizada::intervalo()
{
    QFETCH(int, segundos);
    QFETCH(int, valor);
    QFETCH(QString, unidade);
    QFETCH(int, escolhido);
    ContextoTeste ctx;
    auto p = pagina(ctx);
    QSignalSpy pedidos(p.get(), &FrmPersonalizada::intervaloPedido);
    p->mostraAutomatica(true, segundos);
    QCOMPARE(p->intervaloValor()->value(), valor);
    QCOMPARE(p->intervaloUnidade()->currentText(), unidade);
    QCOMPARE(p->intervaloEscolhido(), escolhido);
    QVERIFY(p->botaoAutomatica()->isChecked());
    // mostraAutomatica only shows the state and does not emit intervaloPedido.
    QCOMPARE(pedidos.count(), 0); // shown, not asked for

    // A new unit keeps the number within its limits and asks for it.
    p->intervaloUnidade()->setCurrentIndex(1);
    Q_EMIT p->intervaloUnidade()->activated(1);
    QCOMPARE(pedidos.count(), 1);
    // With index 1 (minutes), the requested interval is the shown number times 60 seconds.
    QCOMPARE(pedidos.last().at(0).toInt(), p->intervaloValor()->value() * 60);
}

void TstFrmPersonalizada::leituraAutomatica()
{
    ContextoTeste ctx;
    ctx.defineTabela({QStringLiteral(R"("Corrente",0,2,"A")")}, nullptr);
    ctx.respostas[0] = QStringLiteral("V/10/20/");
    auto p = pagina(ctx);
    bool chaveLivre = false, barraPresa = false, segundaRecusada = false;
    ctx.duranteComunica = [&] {
        // The key that stops the run stays usable; the rest of the toolbar waits.
        chaveLivre = p->botaoAutomatica()->isEnabled() && p->intervaloValor()->isEnabled();
        barraPresa = !p->toolbar()->isEnabled();
        // A second call made during the exchange is refused as LinhaOcupada, not nested.
        segundaRecusada = p->leituraAutomatica() == LeituraAutomatica::Resultado::LinhaOcupada;
    };
    QCOMPARE(p->leituraAutomatica(), LeituraAutomatica::Resultado::Lida);
    QCOMPARE(ctx.eventos, QStringList{"comunica 0 3,3,3,3"});
    // The timed reading opens no wait box, unlike the manual one.
    QCOMPARE(ctx.esperasAbertas, QStringList{QString()}); // no wait box
    QVERIFY(chaveLivre);
    QVERIFY(barraPresa);
    QVERIFY(segundaRecusada);
    QCOMPARE(p->rotuloValor(0)->text(), QStringLiteral("20A"));
    // Each successful timed reading is reported to leituraFeita with its shown values.
    QCOMPARE(ctx.feitas, QList<QStringList>{QStringList{"20A"}});
    QVERIFY(ctx.painel.startsWith(QStringLiteral("UL: ")));

    // The line held elsewhere: nothing goes out.
    ctx.duranteComunica = nullptr;
    ctx.ocupada = true;
    // With the line held, no exchange goes out: the event list still has its one entry.
    QCOMPARE(p->leituraAutomatica(), LeituraAutomatica::Resultado::LinhaOcupada);
    QCOMPARE(ctx.eventos.size(), 1);

    // In modem mode it dials first; a refused dial is a held line.
    ctx.ocupada = false;
    ctx.modem = true;
    QCOMPARE(p->leituraAutomatica(), LeituraAutomatica::Resultado::Lida);
    QCOMPARE(ctx.eventos.mid(1), (QStringList{"disca", "comunica 0 3,3,3,3"}));
    ctx.discaRecusada = true;
    QCOMPARE(p->leituraAutomatica(), LeituraAutomatica::Resultado::LinhaOcupada);
    QCOMPARE(ctx.eventos.last(), QStringLiteral("disca"));
    // A dial that did not connect: no request to the modem, nothing kept.
    ctx.discaRecusada = false;
    ctx.conecta = false;
    const qsizetype feitas = ctx.feitas.size();
    // A dial that does not connect gives SemConexao: "disca" is logged but no request follows and
    // no reading is reported.
    QCOMPARE(p->leituraAutomatica(), LeituraAutomatica::Resultado::SemConexao);
    QCOMPARE(ctx.eventos.last(), QStringLiteral("disca"));
    QCOMPARE(ctx.eventos.count(QStringLiteral("comunica 0 3,3,3,3")), 2);
    QCOMPARE(ctx.feitas.size(), feitas);
}

void TstFrmPersonalizada::lembraUltimaLeitura()
{
    ContextoTeste ctx;
    ctx.defineTabela({QStringLiteral(R"("Corrente",0,2,"A")"), QStringLiteral(R"("Tensão",1,3,1,"V")")}, nullptr);
    // The remembered time is given in UTC and compared through its local time, so the expected
    // stamp holds in any time zone.
    const QDateTime quando(QDate(2026, 12, 13), QTime(22, 40, 7), Qt::UTC);
    ctx.lembrada = LeituraLembrada{{QStringLiteral("20A"), QStringLiteral("0")},
                                   {QStringLiteral("Posição 1"), QStringLiteral("Posição 2 = 20")},
                                   quando};
    auto p = pagina(ctx);
    // At load, the remembered values and positions are shown and the panel is stamped with the
    // remembered time.
    QCOMPARE(p->rotuloValor(0)->text(), QStringLiteral("20A"));
    QCOMPARE(p->rotuloValor(1)->text(), QStringLiteral("0"));
    QCOMPARE(p->combo1()->count(), 2);
    QCOMPARE(p->combo1()->itemText(1), QStringLiteral("Posição 2 = 20"));
    QCOMPARE(ctx.painel, MarcaUltimaLeitura(quando.toLocalTime(), QLocale()));
    QVERIFY(ctx.feitas.isEmpty()); // shown again, not read again

    // A station never read keeps the zeros and the panel as it was.
    ContextoTeste nunca;
    nunca.defineTabela({QStringLiteral(R"("Corrente",0,2,"A")")}, nullptr);
    auto q = pagina(nunca);
    QCOMPARE(q->rotuloValor(0)->text(), QStringLiteral("0"));
    QCOMPARE(nunca.painel, QStringLiteral("antes"));
}

void TstFrmPersonalizada::celulaEmAlarme_data()
{
    QTest::addColumn<bool>("escuro");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
}

void TstFrmPersonalizada::celulaEmAlarme()
{
    QFETCH(bool, escuro);
    const QPalette antes = QApplication::palette();
    // The dark case uses a near-black base and white text. The earlier palette is restored at the
    // end.
    if (escuro) {
        QPalette p = antes;
        p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        p.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(p);
    }
    ContextoTeste ctx;
    // Only a conditional item is ever in alarm: the literal showing the same text is not.
    ctx.defineTabela({R"("Nível",2,1, 3,"10","Alto", 0,"","", 0,"","", 0,"","", 0,"","",)", R"("Aviso",0,2,"")"},
                     nullptr);
    ctx.respostas[0] = QStringLiteral("V/15/Alto/");
    auto p = pagina(ctx);
    // The alarm rule given to the page: conditional items (kind 2) whose text is "Alto".
    p->setAlarme([](int forma, const QString &texto) { return forma == 2 && texto == QLatin1String("Alto"); });
    p->LeVariaveis();
    QLabel *nivel = p->rotuloValor(0);
    QLabel *aviso = p->rotuloValor(1);
    // A cell in alarm gets a warning sign before its text, and ", em alarme" after its accessible
    // name.
    QCOMPARE(nivel->text(), QStringLiteral("\u26A0 Alto"));
    QCOMPARE(nivel->accessibleName(), QStringLiteral("Nível: Alto, em alarme"));
    QCOMPARE(aviso->text(), QStringLiteral("Alto"));
    QCOMPARE(aviso->accessibleName(), QStringLiteral("Aviso: Alto"));

    // The cell's middle, left of its text: the alarm's tint, with the palette's text readable on it.
    auto fundo = [](QLabel *l) { return l->grab().toImage().pixelColor(3, l->height() / 2); };
    const QColor tinta = fundo(nivel);
    // The tint must be clearly red: red above both green and blue by more than 40.
    QVERIFY2(tinta.red() > tinta.green() + 40 && tinta.red() > tinta.blue() + 40, qPrintable(tinta.name()));
    const int luz = qGray(tinta.rgb());
    QVERIFY2(escuro ? luz < 110 : luz > 120, qPrintable(tinta.name())); // the text's contrast kept
    // A cell not in alarm keeps the same plain background, #fbfbfb, in both themes.
    QCOMPARE(fundo(aviso), QColor(0xfb, 0xfb, 0xfb));
    // A screenshot is saved only when QLM_CAPTURAS names a folder. The file name ends in 0 or 1
    // for the theme.
    if (const QString pasta = qEnvironmentVariable("QLM_CAPTURAS"); !pasta.isEmpty())
        p->grab().save(QDir(pasta).filePath(QStringLiteral("pagina-alarme-%1.png").arg(escuro)));

    // The next reading no longer shows it: the cell as any other.
    ctx.respostas[0] = QStringLiteral("V/5/Alto/");
    p->LeVariaveis();
    // 5 is not above 10, so the text is empty and the tint goes away.
    QCOMPARE(nivel->text(), QString());
    QCOMPARE(nivel->accessibleName(), QStringLiteral("Nível: "));
    QCOMPARE(fundo(nivel), QColor(0xfb, 0xfb, 0xfb));
    // The next row and later tests start from the original palette.
    QApplication::setPalette(antes);
}

// Widgets need an application object, which QTEST_MAIN creates.
QTEST_MAIN(TstFrmPersonalizada)
#include "tst_frmpersonalizada.moc"
