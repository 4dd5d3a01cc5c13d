// Qt's own dialogs speak Portuguese once the program has loaded Qt's translations.

#include "app/traducaoqt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class TstTraducaoQt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void botoesPadrao_data();
    void botoesPadrao();
    void dialogoArquivo();
    void caixaTexto();

private:
    // The installed translator keeps a reference to this object, so it lives as long as the test
    // object.
    QTranslator m_traducao;
};

void TstTraducaoQt::initTestCase()
{
    // Fails the whole case when the Portuguese Qt catalog cannot be installed; every later check
    // depends on it.
    QVERIFY2(instalaTraducaoQt(*qApp, m_traducao), "qtbase_pt_BR.qm not found (qt6-translations-l10n)");
}

void TstTraducaoQt::botoesPadrao_data()
{
    QTest::addColumn<int>("botao");
    QTest::addColumn<QString>("texto");
    // The "&" in "&Sim" and "&Não" marks the keyboard mnemonic, and it is part of the text
    // compared.
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "Cancelar";
    QTest::newRow("Open") << int(QMessageBox::Open) << "Abrir";
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "&Sim";
    QTest::newRow("No") << int(QMessageBox::No) << "&Não";
    QTest::newRow("Save") << int(QMessageBox::Save) << "Salvar";
}

void TstTraducaoQt::botoesPadrao()
{
    QFETCH(int, botao);
    QFETCH(QString, texto);
    // The box holds only the button under test, so button() finds it.
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("QLM"), QStringLiteral("?"),
                      QMessageBox::StandardButton(botao));
    QCOMPARE(caixa.button(QMessageBox::StandardButton(botao))->text(), texto);
}

void TstTraducaoQt::dialogoArquivo()
{
    QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), QDir::tempPath(), QStringLiteral("*.dat"));
    // Uses Qt's own widget dialog, whose labels and button box have the object names looked up
    // below.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    auto *nome = dialogo.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    auto *onde = dialogo.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(nome && onde);
    QVERIFY2(nome->text().contains(QStringLiteral("Nome do arquivo")), qPrintable(nome->text()));
    // The look-in label is checked only for the absence of the English text.
    QVERIFY2(!onde->text().contains(QStringLiteral("Look in")), qPrintable(onde->text()));
    auto *botoes = dialogo.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(botoes);
    QCOMPARE(botoes->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QCOMPARE(botoes->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Abrir"));
}

void TstTraducaoQt::caixaTexto()
{
    QInputDialog caixa;
    // The button box is looked up after show, so the dialog has built its widgets by then.
    caixa.show();
    auto *botoes = caixa.findChild<QDialogButtonBox *>();
    QVERIFY(botoes);
    QCOMPARE(botoes->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
}

QTEST_MAIN(TstTraducaoQt)
#include "tst_traducaoqt.moc"
