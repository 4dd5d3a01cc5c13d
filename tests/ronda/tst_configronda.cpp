// A round's settings in the preferences file: what is saved comes back, other groups stay, and
// a damaged group gives usable settings.

#include "ronda/configronda.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Before the first use below: QTest's columns hold the settings in a QVariant.
Q_DECLARE_METATYPE(ConfigRonda)

class TstConfigRonda : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString arquivo() const { return QDir(m_dir.path()).filePath(QStringLiteral("QLM-preferencias.ini")); }

private Q_SLOTS:
    void init() { QFile::remove(arquivo()); }

    void idaEVolta_data()
    {
        QTest::addColumn<ConfigRonda>("config");
        QTest::newRow("defaults") << ConfigRonda();
        ConfigRonda c;
        // Paths with blanks, commas, accents and a semicolon; one alarm text with a comma.
        c.arquivos = {QStringLiteral("/srv/estações/Norte, poço 1.dat"), QStringLiteral("/srv/b;c.dat"),
                      QStringLiteral("C:\\QLM\\SUL.DAT")};
        c.leitura = LeituraRonda::Geral;
        c.tentativas = 5;
        c.pausaSegundos = 0;
        c.agenda = Agenda{Agenda::Quando::Diaria, QTime(23, 45), 6};
        c.textosAlarme = {QStringLiteral("Alto"), QStringLiteral("Falha, bomba")};
        QTest::newRow("everything set") << c;
        ConfigRonda um;
        um.arquivos = {QStringLiteral("/srv/um.dat")};
        um.textosAlarme = {QStringLiteral("Falha")};
        um.leitura = LeituraRonda::Relatorio;
        um.agenda = Agenda{Agenda::Quando::CadaHoras, QTime(6, 0), 12};
        QTest::newRow("one file, one alarm") << um;
    }
    void idaEVolta()
    {
        QFETCH(ConfigRonda, config);
        {
            QSettings s(arquivo(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Geometria/MDIForm1"), QStringLiteral("x")); // someone else's key
            gravaConfigRonda(s, config);
        }
        QSettings s(arquivo(), QSettings::IniFormat);
        QCOMPARE(leConfigRonda(s), config);
        QCOMPARE(s.value(QStringLiteral("Geometria/MDIForm1")).toString(), QStringLiteral("x"));
    }

    void grupoDanificado()
    {
        QFile f(arquivo());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Ronda]\ntentativas=77\npausa=-5\nleitura=tudo\nquando=sempre\nhora=25:99\nhoras=0\n");
        f.close();
        QSettings s(arquivo(), QSettings::IniFormat);
        const ConfigRonda c = leConfigRonda(s);
        const ConfigRonda padrao;
        QCOMPARE(c.tentativas, ConfigRonda::kMaxTentativas);
        QCOMPARE(c.pausaSegundos, 0);
        QCOMPARE(c.leitura, padrao.leitura);
        QCOMPARE(c.agenda.quando, padrao.agenda.quando);
        QCOMPARE(c.agenda.hora, padrao.agenda.hora);
        QCOMPARE(c.agenda.horas, 1);
        QVERIFY(c.arquivos.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstConfigRonda)
#include "tst_configronda.moc"
