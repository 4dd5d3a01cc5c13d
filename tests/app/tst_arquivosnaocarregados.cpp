// Files the program finds but cannot load whole are never written over: the station file named
// in "QLM.INI" or chosen with "Abrir", and "QLM.INI" itself. The user sees the error box, the
// shut-down save leaves the file alone, and "Salvar" and the display configuration's "&OK" ask
// for a new name. Two programs on one
// program folder: the second one says so and ends; a lock left by a program that died does not
// block the next start.

#include "verifica.h"
#include "apoio.h"
#include "fakeline.h"
#include "travamorta.h"
#include "virtualclock.h"

#include "app/geometria.h"
#include "app/mdiform1.h"
#include "app/menurecentes.h"
#include "app/preferencias.h"
#include "display/ui/frmcfgtela.h"
#include "page/ui/frmpersonalizada.h"
#include "serial/ui/frmconfig.h"
#include "store/linestore.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

namespace {
enum class Caso { Linhas, Tamanho, Pasta, SemDireitos, ErroLeitura };

const QByteArray kEstacao = crlf({"\x04#1#", "00010000", R"( 2,"0042","5551234", 0,"ATDT")", "\x05"});

QByteArray qlmIniPara(const QString &arquivo)
{
    return crlf({"\x04#1#"}) + arquivo.toLocal8Bit() + "\r\n" + crlf({"\x05"});
}

// Puts at caminho something that exists but does not load; inicio leads a file's bytes.
void preparaNaoCarregavel(const QString &caminho, Caso caso, const QByteArray &inicio)
{
    switch (caso) {
    case Caso::Linhas: {
        QByteArray b = inicio;
        for (int i = 0; i <= kMaxLinhas; ++i)
            b += "linha\r\n";
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
        break;
    }
    case Caso::Tamanho: {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inicio);
        QVERIFY(f.resize(kMaxBytesArquivo + 1)); // the rest is a hole: quick to make
        break;
    }
    case Caso::Pasta:
        QVERIFY(QDir().mkpath(caminho));
        QVERIFY(QFile(QDir(caminho).filePath(QStringLiteral("dentro.txt"))).open(QIODevice::WriteOnly));
        break;
    case Caso::SemDireitos: {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inicio);
        f.close();
        // Writable but not readable: a save would replace it.
        QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
        break;
    }
    case Caso::ErroLeitura:
        // Reading the process's memory from offset 0 fails with an input/output error.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), caminho));
        break;
    }
}

// What lies at caminho, for comparing before and after.
QByteArray retrato(const QString &caminho)
{
    const QFileInfo info(caminho);
    if (info.isSymLink())
        return "link " + info.symLinkTarget().toLocal8Bit();
    if (info.isDir())
        return "folder " + QDir(caminho).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u' ').toLocal8Bit();
    QFile f(caminho);
    const QFileDevice::Permissions antes = f.permissions();
    f.setPermissions(antes | QFileDevice::ReadOwner);
    QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    f.close();
    f.setPermissions(antes);
    return QByteArray::number(bytes.size()) + " bytes, " +
           QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Answers every modal window while it lives: error boxes are read and closed, the serial settings
// dialog of the first run gets "OK", a file dialog gets the name in `arquivo`.
class Respondedor
{
public:
    QStringList caixas;  // title and text of each box, in order
    QStringList janelas; // object names of every modal window answered
    QString arquivo;

    Respondedor()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { responde(); });
        m_timer.start();
    }

private:
    void responde()
    {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m == m_ultimo)
            return;
        m_ultimo = m;
        janelas << m->objectName();
        if (auto *box = qobject_cast<QMessageBox *>(m)) {
            caixas << box->windowTitle() + u'|' + box->text();
            box->accept();
        } else if (auto *cfg = qobject_cast<FrmConfig *>(m)) {
            cfg->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
        } else if (auto *d = qobject_cast<QFileDialog *>(m)) {
            janelas.last() += d->acceptMode() == QFileDialog::AcceptSave ? QStringLiteral(" save") : QString();
            if (arquivo.isEmpty()) {
                d->reject();
            } else if (escolheArquivo(d, arquivo)) {
                static_cast<QDialog *>(d)->accept();
            } else {
                janelas.last() += QStringLiteral(" sem escolha"); // the test sees it in janelas
                d->reject();
            }
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_ultimo;
};
} // namespace

Q_DECLARE_METATYPE(Caso)

class TstArquivosNaoCarregados : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void naoCarregadoNaoEGravado_data();
    void naoCarregadoNaoEGravado();
    void abrirNaoCarregavelESalvar();
    void configuracaoDaTelaPedeNome();
    void segundoProgramaNaMesmaPasta();
    void travaDeProgramaQueMorreu();

private:
    std::unique_ptr<PastaPrograma> m_pasta;
    std::unique_ptr<VirtualClock> m_relogio;
    std::unique_ptr<FakeLine> m_line;
};

void TstArquivosNaoCarregados::init()
{
    m_pasta = std::make_unique<PastaPrograma>();
    m_pasta->copiaPadrao();
    m_relogio = std::make_unique<VirtualClock>();
    m_line = std::make_unique<FakeLine>();
}

void TstArquivosNaoCarregados::cleanup()
{
    cancelaModaisPendentes();
    m_line.reset();
    m_relogio.reset();
    m_pasta.reset();
}

void TstArquivosNaoCarregados::naoCarregadoNaoEGravado_data()
{
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<Caso>("caso");
    QTest::addColumn<QString>("caixa");
    const QString estouro = QStringLiteral(" ERRO|Estouro de capacidade");
    const QString memoria = QStringLiteral(" ERRO|Memória insuficiente");
    const QString pasta = QStringLiteral("Erro de Disco|Caminho ou arquivo especificado inválido");
    const QString direitos = QStringLiteral("Erro de Disco|Permisão negada");
    const QString leitura = QStringLiteral("Erro de Disco|Erro de entrada/saída no dispositivo");
    const QString a = QStringLiteral("A.dat");
    const QString ini = QStringLiteral("QLM.INI");
    QTest::newRow("station file over the line limit") << a << Caso::Linhas << estouro;
    QTest::newRow("station file over the size limit") << a << Caso::Tamanho << memoria;
    QTest::newRow("station file is a folder") << a << Caso::Pasta << pasta;
    QTest::newRow("station file not readable by the user") << a << Caso::SemDireitos << direitos;
    QTest::newRow("station file with a read error") << a << Caso::ErroLeitura << leitura;
    QTest::newRow("QLM.INI over the line limit") << ini << Caso::Linhas << estouro;
    QTest::newRow("QLM.INI over the size limit") << ini << Caso::Tamanho << memoria;
    QTest::newRow("QLM.INI is a folder") << ini << Caso::Pasta << pasta;
    QTest::newRow("QLM.INI not readable by the user") << ini << Caso::SemDireitos << direitos;
}

void TstArquivosNaoCarregados::naoCarregadoNaoEGravado()
{
    QFETCH(QString, alvo);
    QFETCH(Caso, caso);
    QFETCH(QString, caixa);
    if (caso == Caso::SemDireitos && geteuid() == 0)
        QSKIP("the superuser reads every file");
    if (caso == Caso::ErroLeitura && !QFile::exists(QStringLiteral("/proc/self/mem")))
        QSKIP("no /proc on this system");
    const bool ehIni = alvo == QLatin1String("QLM.INI");
    if (ehIni) {
        QLM_VERIFICA(m_pasta->escreve(QStringLiteral("A.dat"), kEstacao));
        QLM_VERIFICA(preparaNaoCarregavel(m_pasta->caminho(alvo), caso, qlmIniPara(QStringLiteral("A.dat"))));
    } else {
        QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIniPara(alvo)));
        QLM_VERIFICA(preparaNaoCarregavel(m_pasta->caminho(alvo), caso, kEstacao));
    }
    if (QTest::currentTestFailed())
        return;
    const QByteArray antes = retrato(m_pasta->caminho(alvo));

    Respondedor respostas;
    {
        MDIForm1 w(m_pasta->path(), *m_line, *m_relogio);
        QSignalSpy infos(&w, &MDIForm1::infoMostrada);
        QVERIFY(w.carrega());
        QCOMPARE(respostas.caixas.value(0), caixa);
        QVERIFY(!infos.isEmpty());
        QVERIFY(infos.first().first().toString().contains(QStringLiteral("não carregado")));
        // The session goes on with the defaults.
        QCOMPARE(w.sessao().estacao().ident, QStringLiteral("0001"));
        if (ehIni) {
            // The first run's serial settings dialog, and its new station file; the settings
            // file that was there is not replaced.
            QVERIFY(respostas.janelas.contains(QStringLiteral("FrmConfig")));
            QCOMPARE(w.sessao().arquivoAtual(), QStringLiteral("QL_STD.DAT"));
            QVERIFY(m_pasta->existe(QStringLiteral("QL_STD.DAT")));
        }
        w.findChild<QLineEdit *>(QStringLiteral("TxtIdent"))->setText(QStringLiteral("7777"));
        w.close();
    }
    QCOMPARE(retrato(m_pasta->caminho(alvo)), antes);
    if (ehIni)
        QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), kEstacao);
}

void TstArquivosNaoCarregados::abrirNaoCarregavelESalvar()
{
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("A.dat"), kEstacao));
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIniPara(QStringLiteral("A.dat"))));
    const QString grande = m_pasta->caminho(QStringLiteral("grande.dat"));
    QLM_VERIFICA(preparaNaoCarregavel(grande, Caso::Linhas, kEstacao));
    const QByteArray antes = retrato(grande);

    Respondedor respostas;
    MDIForm1 w(m_pasta->path(), *m_line, *m_relogio);
    QVERIFY(w.carrega());
    QVERIFY(respostas.caixas.isEmpty());

    respostas.arquivo = grande;
    w.menu(QStringLiteral("MnuCarregar"))->trigger();
    QCOMPARE(respostas.caixas, QStringList{QStringLiteral(" ERRO|Estouro de capacidade")});
    QCOMPARE(w.sessao().arquivoAtual(), grande);
    QCOMPARE(w.sessao().estacao().ident, QStringLiteral("0001"));

    // Neither a box's change nor the serial settings' "OK" writes it.
    w.findChild<QLineEdit *>(QStringLiteral("TxtIdent"))->setText(QStringLiteral("5555"));
    w.menu(QStringLiteral("MnuCfgCOM"))->trigger();
    QVERIFY(respostas.janelas.contains(QStringLiteral("FrmConfig")));
    QCOMPARE(retrato(grande), antes);

    // "Salvar" asks for a name; cancelled, nothing is written.
    respostas.arquivo.clear();
    respostas.janelas.clear();
    w.botaoToolbar1(4)->trigger();
    QCOMPARE(respostas.janelas, QStringList{QStringLiteral("CommonDialog1 save")});
    QCOMPARE(retrato(grande), antes);
    QCOMPARE(w.sessao().arquivoAtual(), grande);

    // Given a new name, the station goes there and becomes the current file.
    respostas.arquivo = m_pasta->caminho(QStringLiteral("novo"));
    w.menu(QStringLiteral("MnuGravar"))->trigger();
    const QString novo = m_pasta->caminho(QStringLiteral("novo.dat"));
    QCOMPARE(w.sessao().arquivoAtual(), novo);
    QVERIFY(m_pasta->le(QStringLiteral("novo.dat")).contains(R"("5555")"));
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")), qlmIniPara(novo));
    w.close();
    QCOMPARE(retrato(grande), antes);
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), kEstacao);
}

// "&OK" of the display configuration on a file that was not loaded whole: the file dialog, as
// "Salvar"; cancelled, nothing is written and the dialog keeps its items; given a name, the
// station goes there.
void TstArquivosNaoCarregados::configuracaoDaTelaPedeNome()
{
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIniPara(QStringLiteral("grande.dat"))));
    const QString grande = m_pasta->caminho(QStringLiteral("grande.dat"));
    QLM_VERIFICA(preparaNaoCarregavel(grande, Caso::Linhas, kEstacao));
    const QByteArray antes = retrato(grande);

    Respondedor respostas;
    MDIForm1 w(m_pasta->path(), *m_line, *m_relogio);
    QVERIFY(w.carrega());
    QCOMPARE(respostas.caixas, QStringList{QStringLiteral(" ERRO|Estouro de capacidade")});
    w.AbreTelaPersonalizada();
    QPointer<FrmPersonalizada> pagina = w.paginaPersonalizada();
    QVERIFY(pagina);

    const QString novo = m_pasta->caminho(QStringLiteral("novo.dat"));
    bool abertoAposCancelar = false;
    QByteArray aposCancelar;
    noProximoModal([&](QWidget *d) {
        if (!qobject_cast<FrmCfgTela *>(d)) {
            d->close();
            return;
        }
        d->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("Vazão"));
        d->findChild<QToolButton *>(QStringLiteral("Insere"))->click();
        respostas.janelas.clear();
        d->findChild<QPushButton *>(QStringLiteral("SSComd1"))->click(); // the file dialog is cancelled
        abertoAposCancelar = d->isVisible();
        aposCancelar = retrato(grande);
        respostas.arquivo = novo;
        d->findChild<QPushButton *>(QStringLiteral("SSComd1"))->click();
    });
    pagina->botao(QStringLiteral("Configura"))->trigger();
    QVERIFY(abertoAposCancelar);
    QCOMPARE(aposCancelar, antes);
    QVERIFY(respostas.janelas.contains(QStringLiteral("CommonDialog1 save")));
    QCOMPARE(w.sessao().arquivoAtual(), novo);
    QVERIFY(m_pasta->le(QStringLiteral("novo.dat")).contains("\x04#2#\r\n\"Vaz\xe3o\",0,1,\"\"\r\n\x05\r\n"));
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")), qlmIniPara(novo));
    QCOMPARE(pagina->windowTitle(), QStringLiteral("novo"));
    QCOMPARE(retrato(grande), antes);
}

void TstArquivosNaoCarregados::segundoProgramaNaMesmaPasta()
{
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("A.dat"), kEstacao));
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIniPara(QStringLiteral("A.dat"))));
    Respondedor respostas;
    auto primeiro = std::make_unique<MDIForm1>(m_pasta->path(), *m_line, *m_relogio);
    QVERIFY(primeiro->carrega());
    primeiro->findChild<QLineEdit *>(QStringLiteral("TxtIdent"))->setText(QStringLiteral("1111"));

    // Preferences as a user's editor left them (quoted list, no window places).
    QLM_VERIFICA(m_pasta->escreve(kArquivoPreferencias,
                                  "[recentes]\r\narquivos=\"/x/A.dat\", \"/x/B, C.dat\"\r\n\r\n[Automatica]\r\n"));
    const auto retratoPasta = [this] {
        QStringList r;
        const QDir pasta(m_pasta->path());
        for (const QString &nome : pasta.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            r << nome + u' ' + QString::fromLatin1(retrato(pasta.filePath(nome)));
        return r;
    };
    const QStringList antes = retratoPasta();

    FakeLine outraLinha;
    {
        MDIForm1 segundo(m_pasta->path(), outraLinha, *m_relogio);
        // As the program wires them: window places and the recent files share the preferences.
        LembraGeometria geometria(caminhoPreferencias(m_pasta->path()));
        geometria.setGravavel([&segundo] { return !segundo.programa().protecao().recusada(); });
        qApp->installEventFilter(&geometria);
        new MenuRecentes(segundo, segundo.programa().preferencias().caminho());
        QVERIFY(!segundo.carrega());
        qApp->removeEventFilter(&geometria);
        QCOMPARE(respostas.caixas.size(), 1);
        QVERIFY(respostas.caixas.first().contains(QStringLiteral("em uso por outro QLM")));
        // It loaded nothing, opened no port and writes nothing when it ends.
        QVERIFY(segundo.sessao().arquivoAtual().isEmpty());
        QVERIFY(outraLinha.calls.isEmpty());
        segundo.close();
    }
    // Not a byte of the folder changed: station file, database, lock and preferences alike.
    QCOMPARE(retratoPasta(), antes);
    QCOMPARE(m_pasta->le(QStringLiteral("A.dat")), kEstacao);

    // The first one's changes are what the file keeps; then the folder is free again.
    primeiro->close();
    primeiro.reset();
    QVERIFY(m_pasta->le(QStringLiteral("A.dat")).contains(R"("1111")"));
    MDIForm1 terceiro(m_pasta->path(), outraLinha, *m_relogio);
    QVERIFY(terceiro.carrega());
    QCOMPARE(respostas.caixas.size(), 1);
}

void TstArquivosNaoCarregados::travaDeProgramaQueMorreu()
{
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("A.dat"), kEstacao));
    QLM_VERIFICA(m_pasta->escreve(QStringLiteral("QLM.INI"), qlmIniPara(QStringLiteral("A.dat"))));
    QLM_VERIFICA(escreveTravaMorta(m_pasta->caminho(QStringLiteral("QLM.lock"))));

    Respondedor respostas;
    MDIForm1 w(m_pasta->path(), *m_line, *m_relogio);
    QVERIFY(w.carrega());
    QVERIFY(respostas.caixas.isEmpty());
    QCOMPARE(w.sessao().estacao().ident, QStringLiteral("0042"));
}

QTEST_MAIN(TstArquivosNaoCarregados)
#include "tst_arquivosnaocarregados.moc"
