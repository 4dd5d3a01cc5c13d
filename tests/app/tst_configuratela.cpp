// The display configuration through the main window and the custom page, on a scripted line:
// "Configura" opens the dialog with the page's items, and its "&OK" writes the station file
// byte for byte, asks for a new file name when the page title changed, and refreshes the page.

#include "apoio.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/mdiform1.h"
#include "app/menurecentes.h"
#include "display/ui/frmcfgtela.h"
#include "page/ui/frmpersonalizada.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {
// Station D in the custom page's view, with two display items and a parameter title.
QByteArray estacao(const QByteArray &itens)
{
    return crlf({"\x04#1#", "00010000", R"( 2,"0042","", 1,"ATDT")", "A", "\x05", "\x04#2#"}) + itens +
           crlf({"\x05", "\x04#3#", "Press\xe3o", "\x05"});
}
const QByteArray kItens =
    crlf({R"("Temperatura",1,2,0," C")", R"("Porta",2,9, 1,"0","Fechada", 0,"","", 0,"","", 0,"","", 0,"","")"});

QByteArray qlmIniPara(const QString &arquivo)
{
    return crlf({"\x04#1#"}) + arquivo.toLocal8Bit() + "\r\n" + crlf({"\x05"});
}

template <typename T> T *filho(QWidget *w, const char *nome)
{
    return w->findChild<T *>(QLatin1String(nome));
}

// Builds a literal item at a position, as a user would, and appends it with "Insere".
void insereLiteral(QWidget *d, const QString &titulo, const QString &posicao, const QString &unidade)
{
    filho<QToolButton>(d, "Novo")->click();
    filho<QLineEdit>(d, "Text1")->setText(titulo);
    filho<QComboBox>(d, "Combo1")->setCurrentText(posicao);
    filho<QLineEdit>(d, "TxtUnidade")->setText(unidade);
    filho<QToolButton>(d, "Insere")->click();
}

void seleciona(QWidget *d, int linha)
{
    auto *l = filho<QListWidget>(d, "List1");
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(linha)).center());
}
} // namespace

class TstConfiguraTela : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void okGravaEAtualizaAPagina();
    void listaVaziaDeixaSoCabecalho();
    void tituloMudadoPedeNome();
    void dialogoDeArquivoCancelado();
    void falhaDeGravacaoMostraErro();

private:
    FrmPersonalizada *partida(const QByteArray &itens = kItens);
    // Runs "Configura" with acao on the open dialog; acao ends the dialog.
    void configura(const std::function<void(QWidget *)> &acao);

    std::unique_ptr<PastaPrograma> m_pasta;
    std::unique_ptr<FakeLine> m_line;
    std::unique_ptr<VirtualClock> m_relogio;
    std::unique_ptr<MDIForm1> m_w;
};

void TstConfiguraTela::init()
{
    m_pasta = std::make_unique<PastaPrograma>();
    m_line = std::make_unique<FakeLine>();
    m_relogio = std::make_unique<VirtualClock>();
}

void TstConfiguraTela::cleanup()
{
    cancelaModaisPendentes();
    m_w.reset();
    m_line.reset();
    m_relogio.reset();
    m_pasta.reset();
}

FrmPersonalizada *TstConfiguraTela::partida(const QByteArray &itens)
{
    m_pasta->escreve(QStringLiteral("A.dat"), estacao(itens));
    m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIniPara(QStringLiteral("A.dat")));
    m_w = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);
    m_w->carrega();
    // Whatever writes "QLM.INI" from here on makes it appear again.
    QFile::remove(m_pasta->caminho(QStringLiteral("QLM.INI")));
    return m_w->paginaPersonalizada();
}

void TstConfiguraTela::configura(const std::function<void(QWidget *)> &acao)
{
    bool aberto = false;
    noProximoModal([&](QWidget *m) {
        aberto = qobject_cast<FrmCfgTela *>(m) != nullptr;
        if (aberto)
            acao(m);
        else
            m->close();
    });
    m_w->paginaPersonalizada()->botao(QStringLiteral("Configura"))->trigger();
    QVERIFY(aberto);
}

void TstConfiguraTela::okGravaEAtualizaAPagina()
{
    FrmPersonalizada *p = partida();
    QVERIFY(p);
    QStringList titulos;
    QString linhaPorta;
    configura([&](QWidget *d) {
        auto *dialogo = static_cast<FrmCfgTela *>(d);
        auto *l = filho<QListWidget>(d, "List1");
        for (int i = 0; i < l->count(); ++i)
            titulos << l->item(i)->text();
        linhaPorta = dialogo->list2().value(1);
        seleciona(d, 0);
        filho<QToolButton>(d, "Deleta")->click();
        insereLiteral(d, QStringLiteral("Bomba"), QStringLiteral("250"), QStringLiteral("x"));
        // Edited but neither inserted nor put in place: not stored.
        filho<QLineEdit>(d, "Text1")->setText(QStringLiteral("Esquecido"));
        filho<QPushButton>(d, "SSComd1")->click();
    });
    QCOMPARE(titulos, (QStringList{"Temperatura", "Porta"}));
    // The page hands over the stored line without its title (and so without the final comma).
    QCOMPARE(linhaPorta, QStringLiteral(R"(2,9, 1,"0","Fechada", 0,"","", 0,"","", 0,"","", 0,"","")"));

    const QByteArray novos =
        crlf({R"("Porta",2,9, 1,"0","Fechada", 0,"","", 0,"","", 0,"","", 0,"","")", R"("Bomba",0,250,"x")"});
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacao(novos));
    QVERIFY(!m_pasta->existe(QStringLiteral("QLM.INI"))); // the title did not change
    QCOMPARE(p->itens().linhas(), (QStringList{R"("Porta",2,9, 1,"0","Fechada", 0,"","", 0,"","", 0,"","", 0,"","")",
                                               R"("Bomba",0,250,"x")"}));
    QCOMPARE(p->itens().valores(), (QStringList{"0", "0"}));
    QCOMPARE(p->rotuloTitulo(1)->text(), QStringLiteral("Bomba"));
    QCOMPARE(p->rotuloValor(1)->text(), QStringLiteral("0"));
    QCOMPARE(p->windowTitle(), QStringLiteral("A"));

    // "&Cancelar" stores nothing, whatever was done in the dialog.
    configura([&](QWidget *d) {
        seleciona(d, 0);
        filho<QToolButton>(d, "Deleta")->click();
        filho<QPushButton>(d, "SSCommand2")->click();
    });
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacao(novos));
    QCOMPARE(p->itens().tamanho(), 2);
}

void TstConfiguraTela::listaVaziaDeixaSoCabecalho()
{
    FrmPersonalizada *p = partida();
    configura([&](QWidget *d) {
        for (int i = 0; i < 2; ++i) {
            seleciona(d, 0);
            filho<QToolButton>(d, "Deleta")->click();
        }
        filho<QPushButton>(d, "SSComd1")->click();
    });
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacao({}));
    QCOMPARE(p->itens().tamanho(), 0);
    QCOMPARE(p->rotuloTitulo(0)->text(), QString());
}

void TstConfiguraTela::tituloMudadoPedeNome()
{
    FrmPersonalizada *p = partida();
    auto *recentes = new MenuRecentes(*m_w, m_pasta->caminho(QStringLiteral("QLM-preferencias.ini")));
    QString proposto;
    bool modoGravar = false;
    bool escolhido = false;
    configura([&](QWidget *d) {
        filho<QLineEdit>(d, "TxtTitulo")->setText(QStringLiteral("Nova Estação"));
        noProximoModal(
            [&](QWidget *m) {
                auto *fd = qobject_cast<QFileDialog *>(m);
                if (!fd) {
                    m->close();
                    return;
                }
                modoGravar = fd->acceptMode() == QFileDialog::AcceptSave;
                proposto = filho<QLineEdit>(fd, "fileNameEdit")->text();
                escolhido = escolheArquivo(fd, m_pasta->caminho(QStringLiteral("Outra")));
                static_cast<QDialog *>(fd)->accept();
            },
            d);
        filho<QPushButton>(d, "SSComd1")->click();
    });
    QVERIFY(modoGravar);
    QVERIFY(escolhido);
    QCOMPARE(proposto, QStringLiteral("Nova Estação"));
    const QString outra = m_pasta->caminho(QStringLiteral("Outra.dat"));
    QCOMPARE(m_w->sessao().arquivoAtual(), outra);
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")), qlmIniPara(outra));
    QCOMPARE(recentes->lista(), QStringList{outra}); // as "Salvar Como" does
    // The title is the chosen file's base name, whatever was typed.
    QCOMPARE(p->windowTitle(), QStringLiteral("Outra"));
    QCOMPARE(m_pasta->le(QStringLiteral("Outra.dat")), estacao(kItens).replace("\r\nA\r\n", "\r\nOutra\r\n"));
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacao(kItens));
}

void TstConfiguraTela::dialogoDeArquivoCancelado()
{
    // Nothing is stored and the dialog stays open with what was built; back to the old title,
    // OK stores under the current file without asking.
    FrmPersonalizada *p = partida();
    auto *recentes = new MenuRecentes(*m_w, m_pasta->caminho(QStringLiteral("QLM-preferencias.ini")));
    bool abertoAposCancelar = false;
    int itensAposCancelar = 0;
    configura([&](QWidget *d) {
        insereLiteral(d, QStringLiteral("Novo"), QStringLiteral("3"), QString());
        filho<QLineEdit>(d, "TxtTitulo")->setText(QStringLiteral("Outra"));
        noProximoModal([](QWidget *m) { m->close(); }, d);
        filho<QPushButton>(d, "SSComd1")->click();
        abertoAposCancelar = d->isVisible();
        itensAposCancelar = filho<QListWidget>(d, "List1")->count();
        filho<QLineEdit>(d, "TxtTitulo")->setText(QStringLiteral("A"));
        filho<QPushButton>(d, "SSComd1")->click();
    });
    QVERIFY(abertoAposCancelar);
    QCOMPARE(itensAposCancelar, 3);
    QCOMPARE(m_w->sessao().arquivoAtual(), QStringLiteral("A.dat"));
    QVERIFY(!m_pasta->existe(QStringLiteral("QLM.INI")));
    QCOMPARE(recentes->lista(), QStringList()); // no new name
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), estacao(kItens + crlf({R"("Novo",0,3,"")"})));
    QCOMPARE(p->itens().tamanho(), 3);
}

void TstConfiguraTela::falhaDeGravacaoMostraErro()
{
    // The station file became a folder: the error box says so, the dialog closes, and the items
    // stay in the station table and on the page for a later save.
    FrmPersonalizada *p = partida();
    QFile::remove(m_pasta->caminho(QStringLiteral("A.dat")));
    QVERIFY(QDir(m_pasta->path()).mkdir(QStringLiteral("A.dat")));
    QString titulo, texto;
    configura([&](QWidget *d) {
        insereLiteral(d, QStringLiteral("Novo"), QStringLiteral("3"), QString());
        noProximoModal(
            [&](QWidget *m) {
                if (auto *b = qobject_cast<QMessageBox *>(m)) {
                    titulo = b->windowTitle();
                    texto = b->text();
                }
                m->close();
            },
            d);
        filho<QPushButton>(d, "SSComd1")->click();
    });
    QCOMPARE(titulo, QStringLiteral("Erro de Disco"));
    QCOMPARE(texto, QStringLiteral("Caminho ou arquivo especificado inválido"));
    QCOMPARE(p->itens().tamanho(), 3);
    QCOMPARE(m_w->store().LeItem(Tabela::Estacao, chaveSecao(2), kFimSecao, 3), QStringLiteral(R"("Novo",0,3,"")"));
}

QTEST_MAIN(TstConfiguraTela)
#include "tst_configuratela.moc"
