#pragma once
// Shared pieces of the main window's tests: a temporary program folder, modal windows driven by
// a timer, and pointer moves sent through the window system like real ones.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

inline QByteArray crlf(std::initializer_list<const char *> linhas)
{
    QByteArray b;
    for (const char *l : linhas)
        b += QByteArray(l) + "\r\n";
    return b;
}

class PastaPrograma
{
public:
    QString caminho(const QString &nome) const { return QDir(m_dir.path()).filePath(nome); }
    QString path() const { return m_dir.path(); }
    // A failure fails the test; the caller stops after it (QLM_VERIFICA).
    void escreve(const QString &nome, const QByteArray &bytes) const
    {
        QFile f(caminho(nome));
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(nome));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    QByteArray le(const QString &nome) const
    {
        QFile f(caminho(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool existe(const QString &nome) const { return QFile::exists(caminho(nome)); }
    // The shipped defaults beside the program.
    void copiaPadrao() const
    {
        QFile::copy(QDir(QString::fromLocal8Bit(qgetenv("QLM_SOURCE_DIR"))).filePath(QStringLiteral("data/QL_DAT.INI")),
                    caminho(QStringLiteral("QL_DAT.INI")));
    }

private:
    QTemporaryDir m_dir;
};

// Answers not yet given: a test's cleanup cancels them, so none outlives the test's locals.
inline QList<QPointer<QTimer>> &modaisPendentes()
{
    static QList<QPointer<QTimer>> pendentes;
    return pendentes;
}

inline void cancelaModaisPendentes()
{
    for (const QPointer<QTimer> &t : std::as_const(modaisPendentes()))
        delete t.data();
    modaisPendentes().clear();
}

// Runs acao on the next modal window other than `exceto`, from a timer, as a user would answer it.
inline void noProximoModal(std::function<void(QWidget *)> acao, QWidget *exceto = nullptr)
{
    auto *timer = new QTimer;
    modaisPendentes() << timer;
    timer->setInterval(10);
    QPointer<QWidget> excetoP(exceto);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, acao, excetoP, exceto] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || (exceto && m == excetoP.data()))
            return;
        timer->stop();
        timer->deleteLater();
        acao(m);
    });
    timer->start();
}

// A pointer move over w at pos (w's coordinates), delivered to its top-level window.
inline void movePonteiro(QWidget *w, QPoint pos = QPoint(3, 3))
{
    QWidget *janela = w->window();
    QTest::mouseMove(janela->windowHandle(), w->mapTo(janela, pos));
    QCoreApplication::processEvents();
}

// Chooses a file in the toolkit's own file dialog. selectFile leaves the name box alone while
// that box has the focus, which depends on when the dialog's window got activated: type the name
// into it as well, as a user would.
// Answers false when m is no file dialog or has no name box: the caller records it and the test
// checks it once the dialog is over.
[[nodiscard]] inline bool escolheArquivo(QWidget *m, const QString &caminho)
{
    auto *d = qobject_cast<QFileDialog *>(m);
    auto *nome = d ? d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!nome)
        return false;
    d->selectFile(caminho);
    nome->setText(QFileInfo(caminho).fileName());
    return true;
}
