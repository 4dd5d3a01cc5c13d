// "Registro de Trocas" offscreen over a real SQLite file: the filters as a user types and picks
// (text, station, outcome, period), following new exchanges only while the last row is in view,
// saving what is shown as text or as a spreadsheet, its columns at 1024x768 and 1280x800, and its
// calendar in Portuguese.

#include "leituras/bancoleituras.h"
#include "leituras/modelotrocas.h"
#include "leituras/ui/frmregistrotrocas.h"
#include "tests/leituras/apoioleituras.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
const ChaveEstacao kB{QStringLiteral("/campo/NORTE.DAT"), QStringLiteral("B"), QStringLiteral("0042")};
const ChaveEstacao kC{QStringLiteral("/campo/SUL.DAT"), QStringLiteral("C"), QStringLiteral("0007")};

} // namespace

class TstFrmRegistroTrocas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void filtros();
    void segueSoNoFim();
    void salvaOQueMostra();
    void salvaSemDireito();
    void filtraResultadoEPeriodo();
    void salvaPlanilha();
    void colunasCabemEm1024();
    void estacaoLegivel_data();
    void estacaoLegivel();
    void calendarioEmPortugues();

private:
    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<BancoLeituras> m_banco;
    std::unique_ptr<FrmRegistroTrocas> m_janela;
    QTableView *tabela() const { return m_janela->findChild<QTableView *>(QStringLiteral("TabTrocas")); }
};

void TstFrmRegistroTrocas::init()
{
    m_pasta = std::make_unique<QTemporaryDir>();
    m_banco = std::make_unique<BancoLeituras>();
    QVERIFY(m_banco->abre(m_pasta->filePath(kArquivoLeituras)).aberto());
    for (int n = 0; n < 600; ++n)
        QVERIFY(m_banco->gravaTroca(trocaVariaveis(n % 2 ? kB : kC, n, 650)));
    m_janela = std::make_unique<FrmRegistroTrocas>(*m_banco);
    m_janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
}

void TstFrmRegistroTrocas::cleanup()
{
    m_janela.reset();
    m_banco.reset();
    m_pasta.reset();
}

void TstFrmRegistroTrocas::filtros()
{
    auto *filtro = m_janela->findChild<QLineEdit *>(QStringLiteral("TxtFiltro"));
    auto *estacao = m_janela->findChild<QComboBox *>(QStringLiteral("CmbFiltroEstacao"));
    auto *contagem = m_janela->findChild<QLabel *>(QStringLiteral("LabContagem"));
    QVERIFY(filtro && estacao && contagem);
    QCOMPARE(m_janela->modelo()->rowCount(), 600);
    QCOMPARE(estacao->count(), 3); // "Todas" and the two stations
    QCOMPARE(estacao->itemText(1), QStringLiteral("C 0007 (SUL.DAT)"));

    QSignalSpy reset(m_janela->modelo(), &QAbstractItemModel::modelReset);
    QTest::keyClicks(filtro, QStringLiteral("/59"));
    // Applied once, after the typing pauses.
    QTRY_COMPARE(reset.count(), 1);
    QCOMPARE(m_janela->modelo()->rowCount(), 11); // 59 and 590..599
    QCOMPARE(contagem->text(), QStringLiteral("11 trocas"));

    estacao->setFocus();
    QTest::keyClick(estacao, Qt::Key_Down); // "C 0007": the even ones
    QCOMPARE(reset.count(), 2);
    QCOMPARE(m_janela->modelo()->rowCount(), 5);
    const QModelIndex ultima = m_janela->modelo()->index(4, ModeloTrocas::ColRecebido);
    QCOMPARE(ultima.data().toString(), QStringLiteral("/598/1<CR><LF>"));

    filtro->clear();
    QTRY_COMPARE(reset.count(), 3);
    QCOMPARE(m_janela->modelo()->rowCount(), 300);
}

void TstFrmRegistroTrocas::segueSoNoFim()
{
    QTableView *t = tabela();
    QScrollBar *barra = t->verticalScrollBar();
    QVERIFY(barra->maximum() > 0);
    QCOMPARE(barra->value(), barra->maximum()); // opens at the newest
    QVERIFY(m_janela->seguindo());

    QVERIFY(m_banco->gravaTroca(trocaVariaveis(kB, 600, 650)));
    QCOMPARE(m_janela->modelo()->rowCount(), 601);
    QTRY_COMPARE(barra->value(), barra->maximum());
    QVERIFY(t->rect().contains(t->visualRect(m_janela->modelo()->index(600, 0)).center()));

    // Scrolled up to read: new rows come in below, the view stays.
    barra->setValue(barra->maximum() / 2);
    const int onde = barra->value();
    QVERIFY(!m_janela->seguindo());
    QVERIFY(m_banco->gravaTroca(trocaVariaveis(kB, 601, 650)));
    QCOMPARE(m_janela->modelo()->rowCount(), 602);
    QTest::qWait(50);
    QCOMPARE(barra->value(), onde);

    // Back at the bottom, it follows again.
    barra->setValue(barra->maximum());
    QVERIFY(m_banco->gravaTroca(trocaVariaveis(kB, 602, 650)));
    QTRY_COMPARE(barra->value(), barra->maximum());
    QVERIFY(t->rect().contains(t->visualRect(m_janela->modelo()->index(602, 0)).center()));
}

void TstFrmRegistroTrocas::salvaOQueMostra()
{
    auto *filtro = m_janela->findChild<QLineEdit *>(QStringLiteral("TxtFiltro"));
    const QString destino = m_pasta->filePath(QStringLiteral("registro.txt"));
    QString proposto;
    m_janela->setEscolheArquivo([&](QWidget *, const QString &p) {
        proposto = p;
        return destino;
    });
    filtro->setText(QStringLiteral("/12/"));
    // Saved before the pause: what the box shows is the filter.
    m_janela->findChild<QPushButton *>(QStringLiteral("CmdSalvar"))->click();
    QCOMPARE(proposto, QStringLiteral("Registro de Trocas.txt"));
    const QList<QByteArray> linhas = conteudoArquivo(destino).split('\n');
    QCOMPARE(linhas.size(), 3); // header, one row, the end after the last CR LF
    QVERIFY(linhas[0].startsWith("Instante\tEstação"));
    QCOMPARE(QString::fromUtf8(linhas[1]), m_janela->modelo()->linhaTexto(0) + u'\r');
    QVERIFY(linhas[1].contains("\tRespondida\t650\t<ENQ>C0007<CR>3,3,3,3<CR>\t/12/1<CR><LF>\r"));

    // Cancelled: nothing written, nothing said.
    QFile::remove(destino);
    m_janela->setEscolheArquivo([](QWidget *, const QString &) { return QString(); });
    m_janela->salva();
    QVERIFY(!QFile::exists(destino));
}

void TstFrmRegistroTrocas::salvaSemDireito()
{
    const QString destino = m_pasta->filePath(QStringLiteral("nao-existe/registro.txt"));
    m_janela->setEscolheArquivo([&](QWidget *, const QString &) { return destino; });
    QSignalSpy falha(m_janela.get(), &FrmRegistroTrocas::falhaGravacao);
    m_janela->salva();
    QCOMPARE(falha.count(), 1);
    auto *aviso = m_janela->findChild<QLabel *>(QStringLiteral("LabAviso"));
    QVERIFY(aviso->isVisible());
    QVERIFY(aviso->text().contains(QStringLiteral("Nada foi gravado")));
    QVERIFY(!QFile::exists(destino));
}

void TstFrmRegistroTrocas::filtraResultadoEPeriodo()
{
    RegistroTroca silenciosa = trocaVariaveis(kB, 600, 3000);
    silenciosa.recebido.clear();
    silenciosa.resultado = ResultadoTroca::Silenciosa;
    QVERIFY(m_banco->gravaTroca(silenciosa));
    auto *resultado = m_janela->findChild<QComboBox *>(QStringLiteral("CmbFiltroResultado"));
    auto *contagem = m_janela->findChild<QLabel *>(QStringLiteral("LabContagem"));
    QVERIFY(resultado && contagem);
    QCOMPARE(resultado->count(), 6); // "Todos" and the five outcomes
    resultado->setFocus();
    QTest::keyClick(resultado, Qt::Key_Down); // "Respondida"
    QCOMPARE(m_janela->modelo()->rowCount(), 600);
    QTest::keyClick(resultado, Qt::Key_Down); // "Sem resposta"
    QCOMPARE(resultado->currentText(), QStringLiteral("Sem resposta"));
    QCOMPARE(m_janela->modelo()->rowCount(), 1);
    QCOMPARE(contagem->text(), QStringLiteral("1 troca"));

    // The period, both ends by the minute, with the outcome back to all.
    QTest::keyClick(resultado, Qt::Key_Home);
    auto *periodo = m_janela->findChild<QCheckBox *>(QStringLiteral("ChkFiltroPeriodo"));
    auto *de = m_janela->findChild<QDateTimeEdit *>(QStringLiteral("TxtFiltroDe"));
    auto *ate = m_janela->findChild<QDateTimeEdit *>(QStringLiteral("TxtFiltroAte"));
    QVERIFY(!de->isEnabled());
    const QDateTime inicio = QDateTime::fromMSecsSinceEpoch(trocaVariaveis(kB, 0, 0).instante);
    de->setDateTime(inicio.addSecs(60));
    ate->setDateTime(inicio.addSecs(120));
    QCOMPARE(m_janela->modelo()->rowCount(), 601); // not yet in force
    periodo->click();
    QVERIFY(de->isEnabled());
    QCOMPARE(m_janela->modelo()->rowCount(), 120); // 60 to 179 s: "Até" 00:02 takes its minute
    ate->setDateTime(inicio.addSecs(60));
    QTRY_COMPARE(m_janela->modelo()->rowCount(), 60);
    periodo->click();
    QCOMPARE(m_janela->modelo()->rowCount(), 601);
}

void TstFrmRegistroTrocas::salvaPlanilha()
{
    const QString destino = m_pasta->filePath(QStringLiteral("registro.csv"));
    m_janela->setEscolheArquivo([&](QWidget *, const QString &) { return destino; });
    m_janela->salva();
    const QByteArray bytes = conteudoArquivo(destino);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBFInstante;Estação;Tipo;"));
    QCOMPARE(bytes.count("\r\n"), 601);
    QVERIFY(bytes.contains(";Respondida;650;<ENQ>B0042<CR>3,3,3,3<CR>;/599/1<CR><LF>\r\n"));
}

// In a window as wide as an MDI child at 1024x768, every kind and outcome fits its column and
// the table needs no horizontal scroll bar; what is longer says itself in a tool tip.
void TstFrmRegistroTrocas::colunasCabemEm1024()
{
    RegistroTroca desligamento = trocaVariaveis(kB, 600, 10);
    desligamento.tipo = TipoTroca::Desligamento;
    desligamento.comando = QStringLiteral("ATH");
    desligamento.resultado = ResultadoTroca::FalhaDiscagem;
    desligamento.codigo = QStringLiteral("NO CARRIER");
    QVERIFY(m_banco->gravaTroca(desligamento));
    m_janela->resize(1000, 600);
    QTest::qWait(20);
    QTableView *t = tabela();
    QHeaderView *cab = t->horizontalHeader();
    const QFontMetrics medida = t->fontMetrics();
    for (const QString &texto : {QStringLiteral("Desligamento"), QStringLiteral("Comando do modem")})
        QVERIFY2(cab->sectionSize(ModeloTrocas::ColTipo) > medida.horizontalAdvance(texto), qPrintable(texto));
    QVERIFY(cab->sectionSize(ModeloTrocas::ColResultado) >
            medida.horizontalAdvance(QStringLiteral("Falha na discagem")));
    QVERIFY(cab->sectionSize(ModeloTrocas::ColRecebido) >= medida.horizontalAdvance(QStringLiteral("Recebido")));
    QCOMPARE(t->horizontalScrollBar()->maximum(), 0);
    const QModelIndex resultado = m_janela->modelo()->index(600, ModeloTrocas::ColResultado);
    QCOMPARE(resultado.data(Qt::ToolTipRole).toString(), QStringLiteral("Falha na discagem (NO CARRIER)"));
    QCOMPARE(m_janela->modelo()->headerData(ModeloTrocas::ColRecebido, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Recebido"));
}

// A station's name is read whole wherever the other columns leave it room (the journal maximised
// at 1280x800, or a short name at 1024x768), and elided with its tool tip only where room really
// lacks; never a horizontal scroll bar.
void TstFrmRegistroTrocas::estacaoLegivel_data()
{
    QTest::addColumn<int>("largura");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<bool>("inteira");
    const QString longo = QStringLiteral("/campo/RESERVATORIO JARDIM DAS FLORES.DAT");
    QTest::newRow("long name at 1280x800") << 1256 << longo << true;
    QTest::newRow("short name at 1024x768") << 1000 << QStringLiteral("/campo/Demo.dat") << true;
    QTest::newRow("long name at 1024x768") << 1000 << longo << false;
}

void TstFrmRegistroTrocas::estacaoLegivel()
{
    QFETCH(int, largura);
    QFETCH(QString, arquivo);
    QFETCH(bool, inteira);
    QVERIFY(m_banco->gravaTroca(trocaVariaveis({arquivo, QStringLiteral("D"), QStringLiteral("0123")}, 600, 650)));
    m_janela->resize(largura, 600);
    m_janela->layout()->activate();
    QTableView *t = tabela();
    const QModelIndex celula = m_janela->modelo()->index(600, ModeloTrocas::ColEstacao);
    const QString nome = celula.data().toString();
    QCOMPARE(nome, QStringLiteral("D 0123 (%1)").arg(QFileInfo(arquivo).fileName()));
    QCOMPARE(t->horizontalScrollBar()->maximum(), 0);
    const int coluna = t->horizontalHeader()->sectionSize(ModeloTrocas::ColEstacao);
    QCOMPARE(coluna > t->fontMetrics().horizontalAdvance(nome), inteira);
    QCOMPARE(celula.data(Qt::ToolTipRole).toString(), nome);
}

// The period's calendar names months in Portuguese though the process has no locale.
void TstFrmRegistroTrocas::calendarioEmPortugues()
{
    const auto volta = qScopeGuard([antes = QLocale()] { QLocale::setDefault(antes); });
    QLocale::setDefault(QLocale::c());
    FrmRegistroTrocas janela(*m_banco);
    auto *de = janela.findChild<QDateTimeEdit *>(QStringLiteral("TxtFiltroDe"));
    de->setDate(QDate(2026, 12, 14));
    auto *mes = de->calendarWidget()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(mes);
    QCOMPARE(mes->text(), QStringLiteral("dezembro"));
}

QTEST_MAIN(TstFrmRegistroTrocas)
#include "tst_frmregistrotrocas.moc"
