// "Ronda de Coleta" offscreen: the list of station files (add, remove, reorder), the settings
// kept in the preferences file, a round started and stopped from the window, the report shown
// and exported.

#include "../arquivoestacao.h"
#include "../executorroteiro.h"
#include "ronda/ronda.h"
#include "ronda/ui/frmronda.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// Each test builds its own virtual clock, scripted executor, Ronda and window over one preferences
// file in the temporary directory; init deletes that file first, so no test starts from settings
// another test saved.
class TstFrmRonda : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full paths of b.dat, c.dat and d.dat, in the order initTestCase writes them; the expected
    // lists and configs are compared against this order.
    QStringList m_arquivos;

    QString preferencias() const { return QDir(m_dir.path()).filePath(QStringLiteral("QLM-preferencias.ini")); }

    // Reads each row's full path from its Qt::UserRole data and keeps only the file name, so the
    // expected lists do not depend on where the temporary directory is.
    static QStringList lista(FrmRonda &janela)
    {
        QStringList nomes;
        auto *l = janela.findChild<QListWidget *>(QStringLiteral("LstArquivos"));
        for (int i = 0; i < l->count(); ++i)
            nomes << QFileInfo(l->item(i)->data(Qt::UserRole).toString()).fileName();
        return nomes;
    }
    // Fails with the button's name when the button is missing or disabled, so a click that would
    // do nothing is never mistaken for one that worked; the QVERIFY2 returns from this helper
    // only, and the calling test goes on marked as failed.
    static void clica(FrmRonda &janela, const char *nome)
    {
        auto *b = janela.findChild<QPushButton *>(QLatin1String(nome));
        QVERIFY2(b && b->isEnabled(), nome);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Each row of TabRelatorio must have an item in column c, since the item is dereferenced
    // without a check.
    static QStringList coluna(FrmRonda &janela, int c)
    {
        auto *t = janela.findChild<QTableWidget *>(QStringLiteral("TabRelatorio"));
        QStringList textos;
        for (int i = 0; i < t->rowCount(); ++i)
            textos << t->item(i, c)->text();
        return textos;
    }

private Q_SLOTS:
    // Writes three stations with registers 0 to 2 and numbers 5550001 to 5550003, each with the
    // same "Nível" item whose text is "Alto"; an empty path from escreveArquivo means the write
    // failed.
    void initTestCase()
    {
        const QList<QPair<QString, QString>> estacoes = {{"b.dat", R"( 0,"0001","5550001", 1,"ATDT")"},
                                                         {"c.dat", R"( 1,"0002","5550002", 1,"ATDT")"},
                                                         {"d.dat", R"( 2,"0003","5550003", 1,"ATDT")"}};
        for (const auto &[nome, registro] : estacoes) {
            m_arquivos << escreveArquivo(m_dir.path(), nome,
                                         arquivoEstacao("02010111", registro, {R"("Nível",2,4, 3,"20","Alto")"}));
            QVERIFY(!m_arquivos.last().isEmpty());
        }
    }
    // Removing the preferences before each test makes every window start from the defaults.
    void init() { QFile::remove(preferencias()); }

    void listaDeArquivos()
    {
        VirtualClock clock;
        ExecutorRoteiro executor(clock);
        Ronda ronda(executor, clock);
        FrmRonda janela(ronda, preferencias());
        janela.show();
        QStringList escolha = m_arquivos;
        // The lambda captures escolha by reference, so each later reassignment changes what the
        // next "Adicionar" receives.
        janela.setEscolheArquivos([&escolha](QWidget *) { return escolha; });
        clica(janela, "CmdAdicionar");
        QCOMPARE(lista(janela), QStringList({"b.dat", "c.dat", "d.dat"}));
        // The last added is current: "Descer" has nowhere to go.
        QVERIFY(!janela.findChild<QPushButton *>(QStringLiteral("CmdDescer"))->isEnabled());
        // Worked order: d is current at index 2, and two moves up take it to index 1 and then to
        // 0, giving d, b, c, with "Subir" disabled at the top.
        clica(janela, "CmdSubir");
        clica(janela, "CmdSubir");
        QCOMPARE(lista(janela), QStringList({"d.dat", "b.dat", "c.dat"}));
        QVERIFY(!janela.findChild<QPushButton *>(QStringLiteral("CmdSubir"))->isEnabled());
        clica(janela, "CmdDescer");
        QCOMPARE(lista(janela), QStringList({"b.dat", "d.dat", "c.dat"}));
        // "Remover" takes out the current row, which is d after the move down.
        clica(janela, "CmdRemover");
        QCOMPARE(lista(janela), QStringList({"b.dat", "c.dat"}));
        // A file already in the round is not added twice; a cancelled dialog adds nothing.
        escolha = {m_arquivos[2], m_arquivos[0]};
        clica(janela, "CmdAdicionar");
        QCOMPARE(lista(janela), QStringList({"b.dat", "c.dat", "d.dat"}));
        escolha.clear();
        clica(janela, "CmdAdicionar");
        QCOMPARE(lista(janela).size(), 3);
    }

    void configuracaoGuardada()
    {
        VirtualClock clock;
        ExecutorRoteiro executor(clock);
        Ronda ronda(executor, clock);
        ConfigRonda esperada;
        {
            FrmRonda janela(ronda, preferencias());
            janela.show();
            janela.setEscolheArquivos([this](QWidget *) { return m_arquivos; });
            clica(janela, "CmdAdicionar");
            // Index 1 of CmbLeitura is the entry that yields LeituraRonda::Geral, as the check
            // below shows.
            janela.findChild<QComboBox *>(QStringLiteral("CmbLeitura"))->setCurrentIndex(1);
            janela.findChild<QSpinBox *>(QStringLiteral("SpnTentativas"))->setValue(2);
            janela.findChild<QSpinBox *>(QStringLiteral("SpnPausa"))->setValue(45);
            QTest::mouseClick(janela.findChild<QRadioButton *>(QStringLiteral("OptDiaria")), Qt::LeftButton);
            QVERIFY(janela.findChild<QWidget *>(QStringLiteral("TimHora"))->isEnabled());
            QVERIFY(!janela.findChild<QWidget *>(QStringLiteral("SpnHoras"))->isEnabled());
            auto *alarmes = janela.findChild<QLineEdit *>(QStringLiteral("TxtAlarmes"));
            alarmes->setFocus();
            // Worked split: "Alto; Falha, bomba ;" is cut at each ';', trimmed and stripped of
            // empty pieces, giving "Alto" and "Falha, bomba"; a comma does not separate alarm
            // texts.
            QTest::keyClicks(alarmes, QStringLiteral("Alto; Falha, bomba ;"));
            esperada = janela.config();
            janela.close();
        }
        QCOMPARE(esperada.arquivos, m_arquivos);
        QCOMPARE(esperada.leitura, LeituraRonda::Geral);
        QCOMPARE(esperada.agenda.quando, Agenda::Quando::Diaria);
        QCOMPARE(esperada.textosAlarme, QStringList({"Alto", "Falha, bomba"}));
        QSettings s(preferencias(), QSettings::IniFormat);
        // The same config must come back both through leConfigRonda on the file and through a new
        // window that loads it.
        QCOMPARE(leConfigRonda(s), esperada);
        FrmRonda outra(ronda, preferencias());
        QCOMPARE(outra.config(), esperada);
    }

    void rondaPelaJanela()
    {
        VirtualClock clock;
        ExecutorRoteiro executor(clock);
        // Station C (5550002) answers BUSY once, and with tentativas at 1 it is not dialled again.
        executor.discagens[QStringLiteral("5550002")] = {"BUSY"};
        Ronda ronda(executor, clock);
        ConfigRonda config;
        config.arquivos = m_arquivos;
        config.tentativas = 1;
        config.textosAlarme = {QStringLiteral("Alto")};
        FrmRonda janela(ronda, preferencias());
        janela.setConfig(config);
        janela.show();
        clica(janela, "CmdIniciar");
        clock.advance(2000); // station B dials
        auto *estado = janela.findChild<QLabel *>(QStringLiteral("LabEstado"));
        QCOMPARE(estado->text(), QStringLiteral("Ronda: 1 de 3 — Estação B 0001 — discando"));
        QVERIFY(!janela.findChild<QPushButton *>(QStringLiteral("CmdIniciar"))->isEnabled());
        QVERIFY(!janela.findChild<QListWidget *>(QStringLiteral("LstArquivos"))->isEnabled());
        // Ten virtual minutes are enough for all three stations to finish, so the report is
        // complete at this point.
        clock.advance(600000);
        QCOMPARE(coluna(janela, 1), QStringList({"Estação B 0001", "Estação C 0002", "Estação D 0003"}));
        // Column 5 holds the outcome and its tooltip the raw modem result; column 6 holds the
        // alarms, which stay empty for the station that was not read.
        QCOMPARE(coluna(janela, 5), QStringList({"lida", "ocupada", "lida"}));
        QCOMPARE(janela.findChild<QTableWidget *>(QStringLiteral("TabRelatorio"))->item(1, 5)->toolTip(),
                 QStringLiteral("BUSY"));
        QCOMPARE(coluna(janela, 6), QStringList({"Nível: Alto", "", "Nível: Alto"}));
        QVERIFY2(estado->text().endsWith(QStringLiteral(": 2 de 3 estações lidas")), qPrintable(estado->text()));
        QVERIFY(janela.findChild<QPushButton *>(QStringLiteral("CmdIniciar"))->isEnabled());

        const QString csv = QDir(m_dir.path()).filePath(QStringLiteral("ronda.csv"));
        janela.setEscolheDestino([&csv](QWidget *) { return csv; });
        clica(janela, "CmdExportar");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The exported file must match csvRelatorio of the round's report byte for byte.
        QCOMPARE(f.readAll(), csvRelatorio(ronda.relatorio()));
    }

    void pararPelaJanela()
    {
        VirtualClock clock;
        ExecutorRoteiro executor(clock);
        Ronda ronda(executor, clock);
        ConfigRonda config;
        config.arquivos = m_arquivos;
        FrmRonda janela(ronda, preferencias());
        janela.setConfig(config);
        janela.show();
        clica(janela, "CmdIniciar");
        // Parar is pressed while the second station is underway. That station still finishes as
        // "lida" and only the third is marked as not read.
        clock.advance(14000); // station C dials
        clica(janela, "CmdParar");
        QVERIFY(!janela.findChild<QPushButton *>(QStringLiteral("CmdParar"))->isEnabled());
        clock.advance(600000);
        QCOMPARE(coluna(janela, 5), QStringList({"lida", "lida", "não lida (ronda parada)"}));
        QVERIFY(
            janela.findChild<QLabel *>(QStringLiteral("LabEstado"))->text().startsWith(QLatin1String("Ronda parada")));
        // The executor's last recorded step is the release at 24000 ms, so the line is given back
        // after the station in progress ends.
        QCOMPARE(executor.passos.last(), QStringLiteral("24000 libera"));
    }

    void rondaAgendadaPelaJanela()
    {
        VirtualClock clock; // 2026-06-15 12:00
        ExecutorRoteiro executor(clock);
        Ronda ronda(executor, clock);
        ConfigRonda config;
        config.arquivos = m_arquivos;
        config.agenda = Agenda{Agenda::Quando::Diaria, QTime(6, 0), 1};
        FrmRonda janela(ronda, preferencias());
        janela.setConfig(config);
        janela.show();
        // On the clock's starting day 06:00 has already passed, so the next run shown is 06:00 on
        // the following day.
        clica(janela, "CmdIniciar");
        QCOMPARE(janela.findChild<QLabel *>(QStringLiteral("LabEstado"))->text(),
                 QStringLiteral("Próxima ronda: 16/06/2026 06:00:00"));
        QVERIFY(!janela.findChild<QPushButton *>(QStringLiteral("CmdIniciar"))->isEnabled());
        // "Parar" disarms it and gives the settings back.
        clica(janela, "CmdParar");
        QVERIFY(janela.findChild<QPushButton *>(QStringLiteral("CmdIniciar"))->isEnabled());
        QVERIFY(janela.findChild<QListWidget *>(QStringLiteral("LstArquivos"))->isEnabled());
        // A full virtual day after "Parar" must not run anything: the executor records no step at
        // all.
        clock.advance(24 * 3600 * 1000);
        QCOMPARE(executor.passos, QStringList());
    }

    // "Executar ao iniciar se perdida" goes with a scheduled round's settings, into the preferences.
    void executarSePerdida()
    {
        VirtualClock clock;
        ExecutorRoteiro executor(clock);
        Ronda ronda(executor, clock);
        ConfigRonda config;
        config.arquivos = m_arquivos;
        // The fourth Agenda field is executarPerdida, which the check below reads back from the
        // preferences.
        config.agenda = Agenda{Agenda::Quando::Diaria, QTime(6, 0), 1, true};
        FrmRonda janela(ronda, preferencias());
        janela.setConfig(config);
        auto *caixa = janela.findChild<QCheckBox *>(QStringLiteral("ChkPerdida"));
        QVERIFY(caixa);
        QCOMPARE(caixa->text(), QStringLiteral("Executar ao iniciar se perdida"));
        QVERIFY(caixa->isChecked() && caixa->isEnabled());
        // The window returns the config it was given, unchanged, including executarPerdida.
        QCOMPARE(janela.config(), config);
        janela.findChild<QRadioButton *>(QStringLiteral("OptAgora"))->click();
        QVERIFY(!caixa->isEnabled()); // nothing to miss without a time
        janela.findChild<QRadioButton *>(QStringLiteral("OptDiaria"))->click();
        // Starting the round writes the settings to the preferences, which is why the QSettings
        // read below sees the flag.
        clica(janela, "CmdIniciar");
        QSettings lidas(preferencias(), QSettings::IniFormat);
        QVERIFY(leConfigRonda(lidas).agenda.executarPerdida);
        QVERIFY(!caixa->isEnabled()); // armed: the settings wait for "Parar"
    }
};

QTEST_MAIN(TstFrmRonda)
#include "tst_frmronda.moc"
