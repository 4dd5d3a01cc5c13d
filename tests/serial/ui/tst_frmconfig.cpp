// The serial settings dialog on a scripted line: option clicks edit the string at once, OK
// configures the port and stores the string, "Cancelar" restores it, and a failing port keeps
// the dialog open.

#include "apoio.h"
#include "fakeline.h"
#include "toolprocess.h"

#include "serial/guardacfgserial.h"
#include "serial/portconfig.h"
#include "serial/seriallink.h"
#include "serial/ui/frmconfig.h"
#include "store/linestore.h"
#include "virtualclock.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// A click on the option's round indicator, where a user aims.
static void clica(QAbstractButton *b)
{
    // Without an explicit point, QTest clicks the widget's centre. An x of 7 with the height
    // halved keeps the press at the option's left edge, vertically centred, whatever the option's
    // size.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(7, b->height() / 2));
}

// Each slot gets a fresh set of fixtures from init. Each test then builds the dialog through novo
// or comDispositivos, so the checks see the dialog's own state and also whatever reached the fake
// line, the store, the error view and the program folder.
class TstFrmConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void marcaOpcoesDaString_data();
    void marcaOpcoesDaString();
    void cliqueGravaODigito();
    void modemHabilitaEchoEDiscagem();
    void cancelarRestaura();
    void okConfiguraEGrava();
    void portaQueFalhaMantemDialogo();
    void dispositivosDaPorta();
    void escolhaDoDispositivo_data();
    void escolhaDoDispositivo();
    void dispositivoDeOkQueFalhaVolta();

private:
    // Calls novo itself and then installs the device source on the new dialog, so a test that uses
    // it takes the dialog from here and does not call novo.
    void comDispositivos(); // a fake list of what is plugged in, and a "QLM.INI" with a port map
    // Texts of the device combo box's entries, in list order.
    QStringList rotulos() const;
    // Replaces any earlier dialog held in m_dlg. The returned pointer does not own it; the fixture
    // keeps ownership.
    FrmConfig *novo(const QString &cfg);
    // The option with id indice in the button group at position posicao, where positions run 1..8
    // as in the data columns.
    QAbstractButton *opcao(int posicao, int indice) { return m_dlg->grupo(posicao)->button(indice); }

    // Destruction runs in reverse of declaration, so the dialog goes before the link and the link
    // before the line and clock it holds references to.
    std::unique_ptr<PastaPrograma> m_pasta;
    std::unique_ptr<VirtualClock> m_clock;
    std::unique_ptr<LineStore> m_store;
    std::unique_ptr<FakeLine> m_line;
    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<RecordingErrorView> m_erros;
    std::unique_ptr<FrmConfig> m_dlg;
};

// Runs before every test function, so no test sees another's store, folder, line or error boxes.
void TstFrmConfig::init()
{
    m_pasta = std::make_unique<PastaPrograma>();
    m_clock = std::make_unique<VirtualClock>();
    m_store = std::make_unique<LineStore>();
    // The line runs on the virtual clock, and the link is built over both the line and the clock.
    m_line = std::make_unique<FakeLine>(*m_clock);
    m_link = std::make_unique<SerialLink>(*m_line, *m_clock);
    m_erros = std::make_unique<RecordingErrorView>();
    // Station section 1 gets the serial string as item 1 and a dialling line as item 2.
    // okConfiguraEGrava expects item 1 rewritten and item 2 carried into QL_STD.DAT unchanged.
    m_store->GravaItem(Tabela::Estacao, chaveSecao(1), kFimSecao, QStringLiteral("00010000"), 1);
    m_store->GravaItem(Tabela::Estacao, chaveSecao(1), kFimSecao, QStringLiteral(R"( 0,"0001","", 0,"ATDT")"), 2);
}

void TstFrmConfig::cleanup()
{
    // The dialog goes first because its application callback captures this and reaches m_link. The
    // link goes before the line because it holds a reference to it. The other members are replaced
    // by the next init.
    m_dlg.reset();
    m_link.reset();
    m_line.reset();
}

FrmConfig *TstFrmConfig::novo(const QString &cfg)
{
    // The dialog reads and writes m_store, which outlives it through cleanup's order and the
    // member order.
    m_dlg = std::make_unique<FrmConfig>(cfg, qint16(0), *m_store);
    // As the program's caller does: the port configured with the choice, a failure shown, the
    // choice kept once the dialog answers it.
    m_dlg->setAplicacao([this](const QString &escolha) {
        // The port is configured with the string the dialog offers. The result's numErro goes
        // through MostraErro into the recording view, where the failure tests count the boxes.
        const ResultadoPorta r = ConfiguraPorta(*m_link, escolha);
        MostraErro(r.numErro, *m_erros);
        return r;
    });
    // Runs only on accept, so neither Cancelar nor the title bar's close writes QL_STD.DAT or the
    // station's item.
    connect(m_dlg.get(), &QDialog::accepted, this, [this] {
        guardaCfgSerial(*m_store, m_pasta->path(), QStringLiteral("QL_STD.DAT"), m_dlg->cfgSerial(), true,
                        m_dlg->mapaMudou());
    });
    m_dlg->show(); // laid out, so clicks land on the options
    return m_dlg.get();
}

void TstFrmConfig::marcaOpcoesDaString_data()
{
    QTest::addColumn<QString>("cfg");
    QTest::addColumn<QList<int>>("marcadas"); // checked index of each group, positions 1..8
    QTest::addColumn<QString>("depois");      // CfgSerial once the dialog has loaded
    // Each digit of the 8-digit string selects the option with that id in its group. For
    // "31210111" the checked ids are the digits themselves: 3,1,2,1,0,1,1,1.
    QTest::newRow("every digit has its option")
        << QStringLiteral("31210111") << QList<int>{3, 1, 2, 1, 0, 1, 1, 1} << QStringLiteral("31210111");
    // Digit 7 at position 1 has no option, so option 1 is checked, yet "depois" still holds the 7:
    // loading marks options without rewriting digits.
    QTest::newRow("a port digit without option keeps the design COM2 and the 7")
        << QStringLiteral("72010100") << QList<int>{1, 2, 0, 1, 0, 1, 0, 0} << QStringLiteral("72010100");
    // Digit 9 at position 2 is past the speed list, so option 0 is checked and the 9 stays in the
    // string.
    QTest::newRow("a speed digit past the list keeps 1200")
        << QStringLiteral("09010100") << QList<int>{0, 0, 0, 1, 0, 1, 0, 0} << QStringLiteral("09010100");
    // "021" checks 0,2,1 and then option 0 for positions 4..8. cfgSerial becomes "02100000".
    QTest::newRow("a short string shows option 0 and is completed with zeros")
        << QStringLiteral("021") << QList<int>{0, 2, 1, 0, 0, 0, 0, 0} << QStringLiteral("02100000");
}

void TstFrmConfig::marcaOpcoesDaString()
{
    QFETCH(QString, cfg);
    QFETCH(QList<int>, marcadas);
    novo(cfg);
    for (int pos = 1; pos <= 8; ++pos)
        QCOMPARE(m_dlg->grupo(pos)->checkedId(), marcadas.at(pos - 1));
    QTEST(m_dlg->cfgSerial(), "depois");
    // cfgAnterior is the string exactly as passed, unpadded, while cfgSerial holds the completed
    // one.
    QCOMPARE(m_dlg->cfgAnterior(), cfg);
    QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Configurações"));
}

void TstFrmConfig::cliqueGravaODigito()
{
    // Each click writes the option's id into its position's digit. Starting from "00010000", ids
    // 2,4,2,0,1 at positions 1..5 give "24201000", with positions 6..8 untouched.
    novo(QStringLiteral("00010000"));
    clica(opcao(1, 2)); // COM3
    clica(opcao(2, 4)); // 19200
    clica(opcao(3, 2)); // Even
    clica(opcao(4, 0)); // 7 bits
    clica(opcao(5, 1)); // 2 stop bits
    QCOMPARE(m_dlg->cfgSerial(), QStringLiteral("24201000"));
    QVERIFY(m_line->calls.isEmpty()); // clicks never touch the port
}

void TstFrmConfig::modemHabilitaEchoEDiscagem()
{
    // Groups 6 and 8 sit inside FrameEcho and FrameDiscagem, which are enabled only while position
    // 7 has option 1 checked.
    novo(QStringLiteral("00010000"));
    auto *echo = m_dlg->findChild<QGroupBox *>(QStringLiteral("FrameEcho"));
    auto *discagem = m_dlg->findChild<QGroupBox *>(QStringLiteral("FrameDiscagem"));
    QVERIFY(echo && discagem);
    QVERIFY(!echo->isEnabled());
    QVERIFY(!discagem->isEnabled());
    clica(opcao(7, 1));
    QVERIFY(m_dlg->modoModem());
    QVERIFY(echo->isEnabled() && opcao(6, 0)->isEnabled());
    QVERIFY(discagem->isEnabled() && opcao(8, 1)->isEnabled());
    clica(opcao(8, 1));
    // Leaving modem mode disables the frames but does not reset position 8, so its 1 set a step
    // earlier survives with position 7 back at 0.
    clica(opcao(7, 0));
    QVERIFY(!m_dlg->modoModem());
    QVERIFY(!echo->isEnabled());
    QCOMPARE(m_dlg->cfgSerial(), QStringLiteral("00010001")); // the dialling digit stays
}

void TstFrmConfig::cancelarRestaura()
{
    novo(QStringLiteral("00010000"));
    // Snapshot taken before any click, to prove that "Cancelar" writes nothing to the station
    // table.
    const QStringList antes = m_store->linhas(Tabela::Estacao);
    clica(opcao(1, 3));
    clica(opcao(7, 1));
    clica(opcao(2, 2));
    // Option 3 at position 1, option 2 at position 2 and option 1 at position 7 over "00010000"
    // give "32010010".
    QCOMPARE(m_dlg->cfgSerial(), QStringLiteral("32010010"));
    // Command1 is the "Cancelar" button. It must restore both the string and the modem mode, never
    // touch the line and store nothing.
    QTest::mouseClick(m_dlg->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    QCOMPARE(m_dlg->cfgSerial(), QStringLiteral("00010000"));
    QVERIFY(!m_dlg->modoModem());
    QVERIFY(m_line->calls.isEmpty());
    QCOMPARE(m_store->linhas(Tabela::Estacao), antes);
    QVERIFY(!m_pasta->existe(QStringLiteral("QL_STD.DAT")));
}

void TstFrmConfig::okConfiguraEGrava()
{
    // Position 7 is already 1 here, so the dialog starts in modem mode and the echo and dialling
    // groups are usable.
    novo(QStringLiteral("00010010"));
    QSignalSpy prefixo(m_dlg.get(), &FrmConfig::prefixoDefinido);
    QSignalSpy modo(m_dlg.get(), &FrmConfig::aplicaModo);
    // Turns "00010010" into "00010011".
    clica(opcao(8, 1)); // pulse dialling
    QTest::mouseClick(m_dlg->findChild<QPushButton *>(QStringLiteral("CmdOK")), Qt::LeftButton);
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QVERIFY(m_line->calls.contains(QStringLiteral("open")));
    // With the leading digits 0,0,0,1, the line receives "1200,N,8,1" after being opened.
    QVERIFY(m_line->calls.contains(QStringLiteral("setSettings 1200,N,8,1")));
    QCOMPARE(prefixo.size(), 1);
    // The prefix leaves as a signal. The stored dialling line, item 2 below, keeps its "ATDT".
    QCOMPARE(prefixo.at(0).at(0).toString(), QStringLiteral("ATDP"));
    QCOMPARE(modo.size(), 1);
    QCOMPARE(m_line->writes.value(0), QByteArray("ate1\r")); // modem mode: echo on
    // Item 1 of the station section now holds the string including the dialling digit. Section 1
    // of the configuration table names QL_STD.DAT.
    QCOMPARE(m_store->LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 1), QStringLiteral("00010011"));
    QCOMPARE(m_store->LeItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, 1), QStringLiteral("QL_STD.DAT"));
    // The file holds section 1's lines as crlf builds them: the new string first, then item 2
    // unchanged.
    QCOMPARE(m_pasta->le(QStringLiteral("QL_STD.DAT")),
             crlf({"\x04#1#", "00010011", R"( 0,"0001","", 0,"ATDT")", "\x05"}));
    QVERIFY(m_erros->boxes.isEmpty());
    QVERIFY(!m_pasta->existe(QStringLiteral("QLM.INI"))); // no new device: nothing to keep
}

void TstFrmConfig::portaQueFalhaMantemDialogo()
{
    novo(QStringLiteral("00010000"));
    // Every open of the line now fails with code 8005, so OK can never succeed in this test.
    m_line->failOn(QStringLiteral("open"), 8005);
    m_dlg->show();
    auto *ok = m_dlg->findChild<QPushButton *>(QStringLiteral("CmdOK"));
    auto *cancelar = m_dlg->findChild<QPushButton *>(QStringLiteral("Command1"));
    clica(opcao(1, 1));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_erros->boxes.size(), 1);
    QCOMPARE(m_erros->boxes.at(0).titulo, QStringLiteral("ERRO de comunicação"));
    QCOMPARE(m_dlg->numErro(), qint16(8005));
    // After the failed OK, position 1 holds option 1's digit, and the string is not rolled back.
    QCOMPARE(m_dlg->cfgSerial(), QStringLiteral("10010000")); // the user's choice stays
    QVERIFY(!m_pasta->existe(QStringLiteral("QL_STD.DAT")));

    // "Cancelar" and Esc do nothing while the error stands.
    QTest::mouseClick(cancelar, Qt::LeftButton);
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->cfgSerial(), QStringLiteral("10010000"));

    // The title bar's close is the way out: the earlier string comes back, nothing is stored.
    QVERIFY(m_dlg->close());
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->cfgSerial(), QStringLiteral("00010000"));
    QCOMPARE(m_store->LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 1), QStringLiteral("00010000"));
}

namespace {
// A stable device path used both as a plugged-in device and as the expected COM1 entry after it is
// chosen.
const QString kPorId = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
} // namespace

void TstFrmConfig::comDispositivos()
{
    // Section 1 names QL_STD.DAT, section 9 maps COM1 and COM2 to device paths, and section 3
    // holds one unrelated line. escolhaDoDispositivo checks that sections 1 and 3 come back
    // untouched around a rewritten section 9.
    m_store->substitui(Tabela::Configuracao, {chaveSecao(1), QStringLiteral("QL_STD.DAT"), kFimSecao, chaveSecao(9),
                                              QStringLiteral("COM1=/dev/ttyUSB0"), QStringLiteral("COM2=/dev/ttyACM7"),
                                              kFimSecao, chaveSecao(3), QStringLiteral("outra"), kFimSecao});
    novo(QStringLiteral("00010000"));
    // /dev/ttyUSB0, mapped to COM1, is present; /dev/ttyACM7, mapped to COM2, is absent, so it is
    // labelled "não encontrado".
    m_dlg->setFonteDispositivos([] {
        return QList<DispositivoSerial>{
            {kPorId, QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI")},
            {QStringLiteral("/dev/ttyACM0"), QStringLiteral("Modem USB"), QString()},
            {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI")},
        };
    });
}

QStringList TstFrmConfig::rotulos() const
{
    QStringList r;
    for (int i = 0; i < m_dlg->dispositivos()->count(); ++i)
        r << m_dlg->dispositivos()->itemText(i);
    return r;
}

void TstFrmConfig::dispositivosDaPorta()
{
    comDispositivos();
    auto *rotulo = m_dlg->findChild<QLabel *>(QStringLiteral("LabDispositivo"));
    QVERIFY(rotulo);
    QCOMPARE(rotulo->text(), QStringLiteral("&Dispositivo da COM1:"));
    // The device COM1 opens now first, then the default, then what else is plugged in.
    QCOMPARE(rotulos(), (QStringList{"/dev/ttyUSB0 — FT232R USB UART (FTDI)", "/dev/ttyS0 (padrão) — não encontrado",
                                     kPorId + " — FT232R USB UART (FTDI)", "/dev/ttyACM0 — Modem USB"}));
    QCOMPARE(m_dlg->dispositivos()->currentIndex(), 0);

    // COM2's device is mapped but not plugged in.
    clica(opcao(1, 1));
    QCOMPARE(rotulo->text(), QStringLiteral("&Dispositivo da COM2:"));
    QCOMPARE(rotulos().first(), QStringLiteral("/dev/ttyACM7 — não encontrado"));
    // COM2's list has 5 entries: its absent mapped device, its default, then all three plugged-in
    // devices.
    QCOMPARE(rotulos().size(), 5);
    // COM3 has no entry: its default leads.
    clica(opcao(1, 2));
    QCOMPARE(rotulos().first(), QStringLiteral("/dev/ttyS2 (padrão) — não encontrado"));
    // COM3's list has 4 entries: the default plus the three plugged-in devices. No port is touched
    // while browsing.
    QCOMPARE(rotulos().size(), 4);
    QVERIFY(m_line->calls.isEmpty());
    // Leaves an image in the temporary folder for a person to inspect; the check only asks that
    // saving succeeded.
    QVERIFY(m_dlg->grab().save(QDir::temp().filePath(QStringLiteral("qlm-frmconfig-dispositivos.png"))));
}

void TstFrmConfig::escolhaDoDispositivo_data()
{
    // Counted from index 0 in COM1's list order. Zero presses keep /dev/ttyUSB0, one reaches the
    // default /dev/ttyS0, and two reach kPorId.
    QTest::addColumn<int>("descidas"); // Down presses in the device list of COM1
    QTest::addColumn<QByteArray>("secao9");
    QTest::newRow("the adapter by its stable name")
        << 2
        << crlf({"\x04#9#", "COM1=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "COM2=/dev/ttyACM7",
                 "\x05"});
    // Choosing the default removes COM1's line and keeps COM2's.
    QTest::newRow("the default device drops COM1's line") << 1 << crlf({"\x04#9#", "COM2=/dev/ttyACM7", "\x05"});
    // Choosing the device already mapped leaves QLM.INI unwritten.
    QTest::newRow("the same device writes nothing") << 0 << QByteArray();
}

void TstFrmConfig::escolhaDoDispositivo()
{
    QFETCH(int, descidas);
    QFETCH(QByteArray, secao9);
    comDispositivos();
    m_dlg->dispositivos()->setFocus();
    // Each Down moves the combo's current entry by one, as a user picking from the list would.
    for (int i = 0; i < descidas; ++i)
        QTest::keyClick(m_dlg->dispositivos(), Qt::Key_Down);
    QTest::mouseClick(m_dlg->findChild<QPushButton *>(QStringLiteral("CmdOK")), Qt::LeftButton);
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    // An empty expected section stands for no file at all.
    if (secao9.isEmpty()) {
        QVERIFY(!m_pasta->existe(QStringLiteral("QLM.INI")));
        return;
    }
    // Written at once, the port map in its place and the other sections as they were.
    QCOMPARE(m_pasta->le(QStringLiteral("QLM.INI")),
             crlf({"\x04#1#", "QL_STD.DAT", "\x05"}) + secao9 + crlf({"\x04#3#", "outra", "\x05"}));
}

void TstFrmConfig::dispositivoDeOkQueFalhaVolta()
{
    // The device chosen for an OK whose port fails is given up with the title bar's close.
    comDispositivos();
    const QStringList antes = m_store->linhas(Tabela::Configuracao);
    // Opening fails with 8006, so the OK below stays in the dialog after trying kPorId.
    m_line->failOn(QStringLiteral("open"), 8006);
    m_dlg->dispositivos()->setFocus();
    QTest::keyClick(m_dlg->dispositivos(), Qt::Key_Down);
    QTest::keyClick(m_dlg->dispositivos(), Qt::Key_Down);
    QTest::mouseClick(m_dlg->findChild<QPushButton *>(QStringLiteral("CmdOK")), Qt::LeftButton);
    QVERIFY(m_dlg->isVisible());
    // The map in the store already names the new device while the dialog is still open. The port
    // was configured with it.
    QCOMPARE(mapaPortas(*m_store).value(1), kPorId); // the port configuration tried this one
    QVERIFY(m_dlg->close());
    // Closing puts the configuration table back as snapshotted, and no QLM.INI is written.
    QCOMPARE(m_store->linhas(Tabela::Configuracao), antes);
    QVERIFY(!m_pasta->existe(QStringLiteral("QLM.INI")));
}

QTEST_MAIN(TstFrmConfig)
#include "tst_frmconfig.moc"
