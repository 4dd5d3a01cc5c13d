// Window places kept between runs: the main window's geometry or its maximized state, and a
// named dialog's place; a second LembraGeometria on the same file stands for the next run.

#include "app/geometria.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

class TstGeometria : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void principal_data();
    void principal();
    void dialogoVoltaOndeEstava();
};

void TstGeometria::principal_data()
{
    QTest::addColumn<bool>("maximizada");
    QTest::newRow("a normal window keeps its place and size") << false;
    QTest::newRow("a maximized window opens maximized") << true;
}

void TstGeometria::principal()
{
    QFETCH(bool, maximizada);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("QLM-preferencias.ini"));
    const QRect lugar(60, 50, 700, 480);
    {
        LembraGeometria g(arquivo);
        QMainWindow w;
        g.mostraPrincipal(w); // first run: maximized
        QVERIFY(w.isMaximized());
        w.showNormal();
        w.setGeometry(lugar);
        if (maximizada)
            w.showMaximized();
        QTest::qWait(20);
        g.guardaPrincipal(w);
    }
    LembraGeometria g(arquivo);
    QMainWindow w;
    g.mostraPrincipal(w);
    QCOMPARE(w.isMaximized(), maximizada);
    if (!maximizada)
        QCOMPARE(w.geometry(), lugar);
    QVERIFY(w.isVisible());
}

void TstGeometria::dialogoVoltaOndeEstava()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("QLM-preferencias.ini"));
    {
        LembraGeometria g(arquivo);
        qApp->installEventFilter(&g);
        QDialog d;
        d.setObjectName(QStringLiteral("FrmConfig"));
        d.resize(300, 200);
        d.show();
        d.move(140, 110);
        QTest::qWait(20);
        d.hide();
        QDialog semNome; // message boxes and the like are left where the toolkit puts them
        semNome.show();
        semNome.move(10, 10);
        semNome.hide();
    }
    LembraGeometria g(arquivo);
    qApp->installEventFilter(&g);
    QDialog d;
    d.setObjectName(QStringLiteral("FrmConfig"));
    d.resize(300, 200);
    d.show();
    QCOMPARE(d.pos(), QPoint(140, 110));
    QDialog outro;
    outro.setObjectName(QStringLiteral("FrmCfgTela"));
    outro.show();
    QVERIFY(outro.pos() != QPoint(140, 110));
}

QTEST_MAIN(TstGeometria)
#include "tst_geometria.moc"
