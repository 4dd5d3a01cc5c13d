#pragma once
// The lock file a program leaves: a real lock's own content with the number and name of another
// process (one that is gone, for a program that was killed). For the tests of the program
// folder's lock; run them with QLM_VERIFICA.

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>

// The lock of the process numbered pid, recorded under `nome` (empty: this test's own name).
inline void escreveTravaDe(const QString &caminho, qint64 pid, const QString &nome = QString())
{
    QByteArray conteudo;
    {
        QLockFile l(caminho);
        QVERIFY(l.tryLock(0));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        conteudo = f.readAll();
    }
    QList<QByteArray> linhas = conteudo.split('\n');
    QVERIFY(linhas.size() > 2);
    linhas[0] = QByteArray::number(pid);
    if (!nome.isEmpty())
        linhas[1] = nome.toUtf8();
    const QByteArray escrito = linhas.join('\n');
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(escrito), escrito.size());
}

inline void escreveTravaMorta(const QString &caminho)
{
    QProcess morto;
    morto.start(QStringLiteral("true"), {});
    QVERIFY(morto.waitForStarted());
    const qint64 pid = morto.processId();
    QVERIFY(morto.waitForFinished());
    escreveTravaDe(caminho, pid);
}
