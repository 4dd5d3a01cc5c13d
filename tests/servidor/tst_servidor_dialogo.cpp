// "Banco de Leituras" offscreen: it shows and keeps the preferences (never in "QLM.INI"), and
// "Testar" answers from its own thread with the server's version or libpq's reason.

#include "pgteste.h"

#include "servidor/ui/frmservidorleituras.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

// Runs the dialog offscreen with real widgets; only testar needs a PostgreSQL server.
class TstServidorDialogo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mostraEGuarda();
    void cancelarNaoGrava();
    void testar_data();
    void testar();
};

namespace {
// Finds a control by object name; when no control has that name it warns with the name and returns
// null.
template <typename T> T *controle(QWidget &w, const char *nome)
{
    T *c = w.findChild<T *>(QString::fromLatin1(nome));
    if (!c)
        qWarning("sem %s", nome);
    return c;
}
} // namespace

void TstServidorDialogo::mostraEGuarda()
{
    QTemporaryDir pasta;
    const QString preferencias = pasta.filePath(QStringLiteral("QLM-preferencias.ini"));
    ConfigServidor c;
    c.ativo = true;
    c.host = QStringLiteral("banco.empresa.local");
    c.porta = 6432;
    c.banco = QStringLiteral("medicoes");
    c.usuario = QStringLiteral("campo");
    c.ssl = QStringLiteral("require");
    // The file is written before the dialog opens, so the dialog shows what it reads from it.
    gravaConfigServidor(preferencias, c);

    FrmServidorLeituras dlg(preferencias);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Banco de Leituras"));
    QVERIFY(controle<QRadioButton>(dlg, "OptServidor")->isChecked());
    QCOMPARE(controle<QLineEdit>(dlg, "TxtServidor")->text(), c.host);
    QCOMPARE(controle<QSpinBox>(dlg, "TxtPorta")->value(), 6432);
    // Named in Portuguese; the preferences keep libpq's value.
    QCOMPARE(controle<QComboBox>(dlg, "CmbSsl")->currentData().toString(), QStringLiteral("require"));
    // The combo's text is the Portuguese wording; its data, checked above, is libpq's sslmode.
    QCOMPARE(controle<QComboBox>(dlg, "CmbSsl")->currentText(),
             QStringLiteral("Criptografia sempre, sem verificar o certificado"));
    QVERIFY(controle<QLineEdit>(dlg, "TxtBanco")->isEnabled());
    QVERIFY(controle<QLabel>(dlg, "LabSenha")->text().contains(QStringLiteral("~/.pgpass")));
    // config() gives back exactly what was written, so nothing is lost between the file and the
    // fields.
    QCOMPARE(dlg.config(), c);

    // Back to local only: the server's fields stay for the next time, greyed out.
    controle<QRadioButton>(dlg, "OptLocal")->click();
    // Local only greys out the server's fields and Testar but keeps their contents.
    QVERIFY(!controle<QLineEdit>(dlg, "TxtBanco")->isEnabled());
    QVERIFY(!controle<QPushButton>(dlg, "CmdTestar")->isEnabled());
    // The user name is typed with spaces around it, and the saved value is trimmed.
    controle<QLineEdit>(dlg, "TxtUsuario")->setText(QStringLiteral("  outro "));
    controle<QPushButton>(dlg, "CmdOK")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    ConfigServidor esperado = c;
    esperado.ativo = false;
    esperado.usuario = QStringLiteral("outro");
    // Saved with ativo false and the trimmed user; every other field keeps what the file held.
    QCOMPARE(leConfigServidor(preferencias), esperado);
    // Only the preferences file exists in the folder, so nothing else is written there.
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("QLM-preferencias.ini")});
}

void TstServidorDialogo::cancelarNaoGrava()
{
    QTemporaryDir pasta;
    const QString preferencias = pasta.filePath(QStringLiteral("QLM-preferencias.ini"));
    FrmServidorLeituras dlg(preferencias);
    dlg.show();
    // Without a preferences file the dialog starts on local only.
    QVERIFY(controle<QRadioButton>(dlg, "OptLocal")->isChecked());
    controle<QRadioButton>(dlg, "OptServidor")->click();
    controle<QLineEdit>(dlg, "TxtServidor")->setText(QStringLiteral("x"));
    controle<QPushButton>(dlg, "CmdCancelar")->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // Cancel leaves no file behind, even after fields were changed.
    QVERIFY(!QFile::exists(preferencias));
}

void TstServidorDialogo::testar_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("texto");
    // The label is checked with startsWith, so any server version beginning with 1, such as 16,
    // matches.
    QTest::newRow("conecta") << "postgres" << true << "Conectado ao PostgreSQL 1";
    // A role the server does not know: the message is the dialog's sentence followed by libpq's
    // detail over the local socket.
    QTest::newRow("usuário recusado") << "ninguem" << false
                                      << "Não foi possível conectar ao servidor de leituras.\n"
                                         "Detalhe: connection to server on socket";
}

void TstServidorDialogo::testar()
{
    // The server is checked here rather than in init, because the other tests need no server.
    QLM_EXIGE_SERVIDOR();
    QFETCH(QString, usuario);
    QFETCH(bool, ok);
    QFETCH(QString, texto);
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QTemporaryDir pasta;
    ConfigServidor c = pg.config();
    c.usuario = usuario;
    gravaConfigServidor(pasta.filePath(QStringLiteral("QLM-preferencias.ini")), c);

    FrmServidorLeituras dlg(pasta.filePath(QStringLiteral("QLM-preferencias.ini")));
    dlg.show();
    // The spy is made before the click so a fast answer is not missed.
    QSignalSpy concluido(&dlg, &FrmServidorLeituras::testeConcluido);
    auto *testar = controle<QPushButton>(dlg, "CmdTestar");
    auto *resultado = controle<QLabel>(dlg, "LabResultado");
    testar->click();
    // The click returned before the server answered: the check runs on its own thread.
    QVERIFY(!testar->isEnabled());
    QCOMPARE(resultado->text(), QStringLiteral("Conectando…"));
    QVERIFY(concluido.wait(30000));
    // The signal's first argument tells whether the connection succeeded.
    QCOMPARE(concluido.first().first().toBool(), ok);
    QVERIFY2(resultado->text().startsWith(texto), qPrintable(resultado->text()));
    if (!ok)
        QVERIFY2(resultado->text().contains(QStringLiteral("role \"ninguem\" does not exist")),
                 qPrintable(resultado->text()));
    // Testar is enabled again once the answer has come.
    QVERIFY(testar->isEnabled());
}

// QTEST_MAIN gives the widgets the QApplication they need, which the other test files do without.
QTEST_MAIN(TstServidorDialogo)
#include "tst_servidor_dialogo.moc"
