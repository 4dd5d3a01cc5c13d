#pragma once
// The lock file a program leaves when it is killed: its own content, naming a process that is
// gone. For the tests of the program folder's lock; run it with QLM_VERIFICA.

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>

inline void escreveTravaMorta(const QString &caminho)
{
    QByteArray conteudo;
    {
        QLockFile l(caminho);
        QVERIFY(l.tryLock(0));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        conteudo = f.readAll();
    }
    QProcess morto;
    morto.start(QStringLiteral("true"), {});
    QVERIFY(morto.waitForStarted());
    const qint64 pid = morto.processId();
    QVERIFY(morto.waitForFinished());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray morta = QByteArray::number(pid) + conteudo.mid(conteudo.indexOf('\n'));
    QCOMPARE(f.write(morta), morta.size());
}
