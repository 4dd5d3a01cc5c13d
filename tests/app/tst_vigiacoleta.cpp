// The main window on a folder a running qlm-coleta holds: it opens for watching (the title says
// so), shows a reading stored in the same file after it opened, refuses the commands of the line,
// the station file and the settings with the collector's message, says when the collector ends,
// and leaves every file of the folder but the readings database as it was.

#include "../ronda/arquivoestacao.h"
#include "apoio.h"
#include "fakeline.h"
#include "verifica.h"

#include "app/mdiform1.h"
#include "app/preferencias.h"
#include "historico/historico.h"
#include "leituras/bancoleituras.h"
#include "page/resposta.h"
#include "page/valoreslidos.h"
#include "page/ui/frmpersonalizada.h"
#include "ronda/configronda.h"
#include "serial/clock.h"
#include "store/errors.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {
// A literal item at the block's second position: the page shows the field as it came.
const QString kItem = QStringLiteral(R"("Chuva",0,2,"")");

bool ehDoBanco(const QString &nome)
{
    return nome.startsWith(QLatin1String("QLM-leituras"));
}
} // namespace

class TstVigiaColeta : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void abreSomenteLeituraEAcompanha();
    void recusaComandos_data();
    void recusaComandos();
    void avisaColetaEncerrada(); // last: it ends the collector

private:
    QMap<QString, QByteArray> arquivos() const; // every file but the database's, by name
    QString caminho(const QString &nome) const { return QDir(m_pasta.path()).filePath(nome); }

    QTemporaryDir m_pasta;
    QProcess m_coleta;
    QByteArray m_saida;
    QMap<QString, QByteArray> m_antes;
    FakeLine m_linha;
    SystemClock m_relogio; // the window looks at the file on the real clock
    std::unique_ptr<MDIForm1> m_w;
};

QMap<QString, QByteArray> TstVigiaColeta::arquivos() const
{
    QMap<QString, QByteArray> r;
    for (const QString &nome : QDir(m_pasta.path()).entryList(QDir::Files | QDir::Hidden)) {
        // The lock goes with the collector that held it.
        if (ehDoBanco(nome) || (nome == QLatin1String("QLM.lock") && m_coleta.state() == QProcess::NotRunning))
            continue;
        QFile f(caminho(nome));
        r.insert(nome, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return r;
}

void TstVigiaColeta::initTestCase()
{
    // A station on the modem (never dialled: its round is due hours from now), the page its view.
    const QString estacao =
        escreveArquivo(m_pasta.path(), QStringLiteral("estacao1.dat"),
                       arquivoEstacao(QStringLiteral("02010111"), QStringLiteral(R"( 0,"0001","5550001", 1,"ATDT")"),
                                      {kItem}, {QStringLiteral("Alfa")}));
    QVERIFY(!estacao.isEmpty());
    QVERIFY(!escreveArquivo(m_pasta.path(), QStringLiteral("QLM.INI"),
                            "\x04#1#\r\nestacao1.dat\r\n\x05\r\n\x04#9#\r\nCOM1=/dev/qlm-ausente\r\n\x05\r\n")
                 .isEmpty());
    {
        ConfigRonda config;
        config.arquivos = {estacao};
        config.agenda.quando = Agenda::Quando::Diaria;
        config.agenda.hora = QTime::currentTime().addSecs(6 * 3600);
        QSettings preferencias(caminhoPreferencias(m_pasta.path()), QSettings::IniFormat);
        gravaConfigRonda(preferencias, config);
    }
    connect(&m_coleta, &QProcess::readyReadStandardOutput, this,
            [this] { m_saida += m_coleta.readAllStandardOutput(); });
    m_coleta.start(QStringLiteral(QLM_COLETA), {QStringLiteral("--pasta"), m_pasta.path()});
    QVERIFY(m_coleta.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(m_saida.contains("xima ronda"), m_saida.constData(), 30000);
    // The collector keeps its schedule in the preferences; after that it writes none of them.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(caminhoPreferencias(m_pasta.path())).size() > 0 &&
                                 QSettings(caminhoPreferencias(m_pasta.path()), QSettings::IniFormat)
                                     .contains(kGrupoRonda + QStringLiteral("/proximo")),
                             10000);
    m_antes = arquivos();
    QVERIFY(m_antes.contains(QStringLiteral("QLM.lock")));
}

void TstVigiaColeta::cleanupTestCase()
{
    if (m_coleta.state() != QProcess::NotRunning) {
        m_coleta.terminate();
        m_coleta.waitForFinished(10000);
    }
}

void TstVigiaColeta::init()
{
    m_w = std::make_unique<MDIForm1>(m_pasta.path(), m_linha, m_relogio);
    QVERIFY(m_w->carrega());
    QVERIFY(m_w->paginaPersonalizada());
}

void TstVigiaColeta::cleanup()
{
    cancelaModaisPendentes();
    m_w.reset();
    QMap<QString, QByteArray> esperados = m_antes;
    if (m_coleta.state() == QProcess::NotRunning)
        esperados.remove(QStringLiteral("QLM.lock"));
    QCOMPARE(arquivos(), esperados);
    QVERIFY(m_linha.writes.isEmpty()); // the collector's port was never this window's
}

void TstVigiaColeta::abreSomenteLeituraEAcompanha()
{
    // The MDI area adds its maximized child's name after it.
    QVERIFY(m_w->windowTitle().contains(QStringLiteral(" — somente leitura — coleta em andamento")));
    QLabel *valor = m_w->paginaPersonalizada()->findChild<QLabel *>(QStringLiteral("Label3_0"));
    QVERIFY(valor);
    QVERIFY(valor->text() != QLatin1String("4321"));

    // A reading of this station stored by another process on the same file, as the collector
    // stores its round's.
    ItensPagina itens = ItensPagina::deLinhas({kItem});
    const RespostaPreparada bloco = PreparaResposta(QStringLiteral("7/9/4321/"));
    itens.aplicaBloco(bloco, u'.');
    const ChaveEstacao chave{QDir::cleanPath(caminho(QStringLiteral("estacao1.dat"))), QStringLiteral("B"),
                             QStringLiteral("0001")};
    {
        BancoLeituras outro;
        outro.abre(caminho(kArquivoLeituras));
        QVERIFY(outro.aberto());
        QVERIFY(outro.gravaLeitura(
            leituraVariaveis(chave, QDateTime::currentMSecsSinceEpoch(), valoresLidos(itens, bloco, u'.'))));
    }
    QTRY_COMPARE(valor->text(), QStringLiteral("4321"));
}

void TstVigiaColeta::recusaComandos_data()
{
    QTest::addColumn<QString>("comando");
    QTest::addColumn<bool>("dialogo"); // the command opens a dialog whose "OK" is refused
    QTest::newRow("Geral") << "Geral" << false;
    QTest::newRow("Leitura") << "Leitura" << false;
    QTest::newRow("Salvar") << "MnuGravar" << false;
    QTest::newRow("Salvar Como") << "MnuSalvarComo" << false;
    QTest::newRow("Configura Serial") << "MnuCfgCOM" << false;
    QTest::newRow("Banco de Leituras") << "MnuBancoLeituras" << false;
    QTest::newRow("timed reading") << "Automática" << false;
    QTest::newRow("the display configuration's OK") << "Configura" << true;
}

void TstVigiaColeta::recusaComandos()
{
    QFETCH(QString, comando);
    QFETCH(bool, dialogo);
    // Any other dialog that opens is a command that was not refused.
    bool abriuDialogo = false;
    noProximoModal([&](QWidget *m) {
        abriuDialogo = true;
        if (auto *ok = dialogo ? m->findChild<QPushButton *>(QStringLiteral("SSComd1")) : nullptr)
            ok->click();
        else
            m->close();
    });
    QAction *acao = m_w->menu(comando);
    if (!acao)
        acao = m_w->paginaPersonalizada()->findChild<QAction *>(comando);
    QVERIFY2(acao, qPrintable(comando));
    acao->trigger();
    QTest::qWait(50); // a dialog, if any, would be up by now
    QCOMPARE(abriuDialogo, dialogo);
    QCOMPARE(m_w->painel(QStringLiteral("Info"))->text(), kAvisoColeta);
    QVERIFY(kAvisoColeta.contains(QLatin1String("qlm-coleta")));

    // Nothing went to the journal: the exchanges there are the collector's.
    QSqlDatabase db = m_w->programa().banco().conexao();
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM troca")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TstVigiaColeta::avisaColetaEncerrada()
{
    QLabel *painel = m_w->painel(QStringLiteral("Coleta"));
    QVERIFY(painel);
    QCOMPARE(painel->text(), QStringLiteral("Coleta em andamento (qlm-coleta)"));
    ::kill(pid_t(m_coleta.processId()), SIGTERM);
    QVERIFY(m_coleta.waitForFinished(20000));
    QCOMPARE(m_coleta.exitCode(), 0);
    QTRY_VERIFY(painel->text().startsWith(QStringLiteral("Coleta encerrada")));
    QVERIFY(m_w->windowTitle().contains(QStringLiteral(" — somente leitura — coleta encerrada")));
}

QTEST_MAIN(TstVigiaColeta)
#include "tst_vigiacoleta.moc"
