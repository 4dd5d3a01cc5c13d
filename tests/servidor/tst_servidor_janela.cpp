// The main window with the readings server: the forwarder starts with the local database, its state
// shows in the status bar panel "Servidor", "Banco de Leituras..." applies new settings at once,
// and closing the window stops it.

#include "pgteste.h"

#include "apoio.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/leiturasjanela.h"
#include "app/mdiform1.h"
#include "leituras/bancoleituras.h"
#include "leituras/ui/frmgraficos.h"
#include "servidor/encaminhador.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

class TstServidorJanela : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { cancelaModaisPendentes(); }
    void painelEmDiaAposEnvio();
    void semServidor();
    void menuAplicaNaHora();
};

namespace {
const ChaveEstacao kPoco{QStringLiteral("/dados/POCO3.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
constexpr qint64 kInicio = 1796083200000; // 2026-12-01 00:00 UTC
const QString kEmDia = QStringLiteral("Servidor: em dia");

struct Janela
{
    PastaPrograma pasta;
    VirtualClock relogio;
    FakeLine linha{relogio};
    std::unique_ptr<MDIForm1> w;
    BancoLeituras *banco = nullptr;

    QString preferencias() const { return pasta.caminho(QStringLiteral("QLM-preferencias.ini")); }
    // The window with its local database open, as at start.
    void abre()
    {
        w = std::make_unique<MDIForm1>(pasta.path(), linha, relogio);
        banco = new BancoLeituras(w.get());
        QVERIFY(banco->abre(pasta.caminho(kArquivoLeituras)).aberto());
        w->programa().ligaServidor(*banco);
    }
    QLabel *painel() const { return w->painel(QStringLiteral("Servidor")); }
};
} // namespace

void TstServidorJanela::initTestCase()
{
    QLM_EXIGE_SERVIDOR();
}

void TstServidorJanela::painelEmDiaAposEnvio()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Janela j;
    gravaConfigServidor(j.preferencias(), pg.config());
    j.abre();
    QVERIFY(j.painel());
    // No look of its own for an hour: only the database's signal brings the reading over.
    OpcoesEncaminhador opcoes;
    opcoes.intervaloMs = 3600 * 1000;
    j.w->programa().servidor()->setOpcoes(opcoes);
    j.w->programa().servidor()->aplica();
    QTRY_COMPARE_WITH_TIMEOUT(j.painel()->text(), kEmDia, 30000);
    QVERIFY(j.painel()->isVisibleTo(j.w.get()));

    QSignalSpy enviado(j.w->programa().servidor(), &ServidorLeituras::loteEnviado);
    QVERIFY(j.banco->gravaLeitura(leituraDe(kPoco, kInicio, 3, 1)));
    // The reading is on the server, and the panel says there is nothing left to send.
    QTRY_VERIFY_WITH_TIMEOUT(!enviado.isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(j.painel()->text(), kEmDia, 30000);
    QCOMPARE(pg.conta(QStringLiteral("SELECT count(*) FROM qlm.leitura")), 1);
    QCOMPARE(pg.conta(QStringLiteral("SELECT count(*) FROM qlm.valor")), 3);

    // The trend window gets the server as an origin.
    FrmGraficos graficos(*j.banco);
    ofereceServidor(graficos, j.w->programa().preferencias().caminho());
    graficos.show();
    QVERIFY(graficos.findChild<QComboBox *>(QStringLiteral("CmbOrigem"))->isVisible());

    // Closing stops the forwarder, without waiting for the server.
    QVERIFY(j.w->close());
    QVERIFY(!j.w->programa().servidor()->ativo());
}

void TstServidorJanela::semServidor()
{
    Janela j;
    j.abre();
    QVERIFY(j.painel());
    QVERIFY(!j.painel()->isVisibleTo(j.w.get()));
    QVERIFY(!j.w->programa().servidor()->ativo());
    FrmGraficos graficos(*j.banco);
    ofereceServidor(graficos, j.w->programa().preferencias().caminho());
    graficos.show();
    QVERIFY(!graficos.findChild<QComboBox *>(QStringLiteral("CmbOrigem"))->isVisible());
}

void TstServidorJanela::menuAplicaNaHora()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Janela j;
    j.abre();
    QVERIFY(j.banco->gravaLeitura(leituraDe(kPoco, kInicio, 2, 1)));
    QAction *menu = j.w->menu(QStringLiteral("MnuBancoLeituras"));
    QVERIFY(menu);
    QCOMPARE(menu->text(), QStringLiteral("Banco de Leituras..."));
    QCOMPARE(menu->parent()->objectName(), QStringLiteral("MnuConfig"));
    bool visto = false;
    noProximoModal([&](QWidget *m) {
        visto = m->objectName() == QLatin1String("FrmBancoLeituras");
        m->findChild<QRadioButton *>(QStringLiteral("OptServidor"))->click();
        m->findChild<QLineEdit *>(QStringLiteral("TxtServidor"))->setText(pg.config().host);
        m->findChild<QLineEdit *>(QStringLiteral("TxtBanco"))->setText(pg.nome());
        m->findChild<QLineEdit *>(QStringLiteral("TxtUsuario"))->setText(QStringLiteral("postgres"));
        m->findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
    });
    menu->trigger();
    QVERIFY(visto);
    // No restart: the reading stored before goes to the server.
    QVERIFY(j.w->programa().servidor()->ativo());
    QTRY_COMPARE_WITH_TIMEOUT(j.painel()->text(), kEmDia, 30000);
    QVERIFY(j.painel()->isVisibleTo(j.w.get()));
    QCOMPARE(pg.conta(QStringLiteral("SELECT count(*) FROM qlm.leitura")), 1);
}

QTEST_MAIN(TstServidorJanela)
#include "tst_servidor_janela.moc"
