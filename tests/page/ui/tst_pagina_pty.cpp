// The custom page through the main window against the simulated station (and modem) on a real
// pseudo-terminal: "Geral" puts a block exchange and a parameter exchange on the wire, in that
// order and apart by its wait, and the rows and the selector show what came back; "Envia" writes
// a parameter; in modem mode "Geral" dials first and "Leitura" never dials.

#include "apoio.h"
#include "toolprocess.h"

#include "app/mdiform1.h"
#include "page/ui/frmpersonalizada.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

namespace {
// What the program wrote, as the simulator's wire log shows it: one entry per chunk received,
// with its time in ms since the simulator started.
struct Trecho
{
    qint64 ms;
    QString texto;
};

QList<Trecho> escritos(const QByteArray &log)
{
    static const QRegularExpression linha(QStringLiteral(R"(^\S+ \+(\d+)\.(\d{3})  <- (.*)$)"));
    QList<Trecho> trechos;
    for (const QByteArray &l : log.split('\n')) {
        const QRegularExpressionMatch m = linha.match(QString::fromLatin1(l));
        if (m.hasMatch())
            trechos.append({m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong(), m.captured(3)});
    }
    return trechos;
}

QString junta(const QList<Trecho> &trechos)
{
    QString s;
    for (const Trecho &t : trechos)
        s += t.texto;
    return s;
}

QStringList entradas(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

QByteArray estacao(const char *cfg, const char *registro)
{
    return crlf({"\x04#1#", cfg, registro, "\x05", "\x04#2#", R"("Corrente",0,2,"A")", R"("Tensão",1,3,1,"V")",
                 R"("Contador",1,1,0,"")", R"("Falta",0,4,"")",
                 R"("Nível",2,1, 3,"5","Alto", 3,"25","Muito alto", 0,"","", 0,"","", 0,"","",)", "\x05", "\x04#3#",
                 "A", "B", "\x05"});
}
} // namespace

class TstPaginaPty : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void geralEEnvia();
    void modemDiscaSoNoGeral();
};

void TstPaginaPty::geralEEnvia()
{
    ToolProcess sim;
    QVERIFY2(sim.start(QStringLiteral("qlm-estacao"),
                       {"--variaveis", "10,20,30", "--parametros", "1,2,3", "--atraso", "50", "--verbose"}),
             qPrintable(sim.errorString()));
    PastaPrograma pasta;
    pasta.escreve(QStringLiteral("B.dat"), estacao("02010000", R"( 0,"0001","", 1,"ATDT")"));
    pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "B.dat", "\x05", "\x04#9#"}) +
                                                 "COM1=" + sim.path().toLocal8Bit() + "\r\n" + crlf({"\x05"}));
    QSerialLine linha;
    SystemClock relogio;
    MDIForm1 w(pasta.path(), linha, relogio);
    connect(&w, &MDIForm1::configuracaoCarregada, &w, [&] { linha.setMapaPortas(mapaPortas(w.store())); });
    w.carrega();
    QVERIFY(linha.isOpen());
    FrmPersonalizada *p = w.paginaPersonalizada();
    QVERIFY(p);
    QCOMPARE(p->windowTitle(), QStringLiteral("B"));

    p->botao(QStringLiteral("Geral"))->trigger();
    QTRY_VERIFY(sim.log().contains("<- 0<CR>"));
    const QList<Trecho> trechos = escritos(sim.log());
    QCOMPARE(junta(trechos), QStringLiteral("<ENQ>B0001<CR>3,3,3,3<CR><ENQ>B0001<CR>7,7,7,7<CR>0<CR>"));
    // The block command's quiet wait (500 ms), the wait of "Geral" (500 ms) and the parameter
    // exchange's own opening wait (500 ms) lie between the two exchanges.
    qint64 comando = -1, segundoEnq = -1;
    for (const Trecho &t : trechos) {
        if (t.texto.contains(QLatin1String("3,3,3,3")))
            comando = t.ms;
        else if (comando >= 0 && segundoEnq < 0 && t.texto.startsWith(QLatin1String("<ENQ>")))
            segundoEnq = t.ms;
    }
    QVERIFY2(segundoEnq - comando >= 1500, qPrintable(QString::number(segundoEnq - comando)));

    QStringList valores;
    for (int i = 0; i < 6; ++i)
        valores << p->rotuloValor(i)->text();
    QCOMPARE(valores, (QStringList{"20A", "30,V", " 10", "Sem Registro", "Alto", ""}));
    QCOMPARE(entradas(p->combo2()), (QStringList{"A = 1", "B = 2", "Parâmetro 3 = 3"}));
    QCOMPARE(entradas(p->combo1()), (QStringList{"Posição 1 = 10", "Posição 2 = 20", "Posição 3 = 30"}));
    QVERIFY(w.painel(QStringLiteral("Última Leitura"))->text().startsWith(QStringLiteral("UL: ")));

    // "Envia" of 120 on the third entry.
    p->combo2()->setCurrentIndex(2);
    Q_EMIT p->combo2()->activated(2);
    noProximoModal([](QWidget *m) {
        auto *d = qobject_cast<QInputDialog *>(m);
        if (!d)
            return;
        d->setTextValue(QStringLiteral("120"));
        d->accept();
    });
    p->botao(QStringLiteral("Envia"))->trigger();
    QCOMPARE(w.painel(QStringLiteral("Última Leitura"))->text(), QStringLiteral("OK"));
    const QList<Trecho> depois = escritos(sim.log()).mid(trechos.size());
    QCOMPARE(junta(depois), QStringLiteral("<ENQ>B0001<CR>1,2, 3,120<CR>"));
    QTRY_VERIFY_WITH_TIMEOUT(w.painel(QStringLiteral("Última Leitura"))->text().startsWith(QStringLiteral("UL: ")),
                             4000);
}

void TstPaginaPty::modemDiscaSoNoGeral()
{
    ToolProcess sim;
    QVERIFY2(sim.start(QStringLiteral("qlm-modem"), {"--atraso-discagem", "200", "--variaveis", "10,20,30",
                                                     "--parametros", "1,2,3", "--atraso", "50", "--verbose"}),
             qPrintable(sim.errorString()));
    PastaPrograma pasta;
    pasta.escreve(QStringLiteral("B.dat"), estacao("02010010", R"( 0,"0001","5551234", 1,"ATDT")"));
    pasta.escreve(QStringLiteral("QLM.INI"), crlf({"\x04#1#", "B.dat", "\x05", "\x04#9#"}) +
                                                 "COM1=" + sim.path().toLocal8Bit() + "\r\n" + crlf({"\x05"}));
    QSerialLine linha;
    SystemClock relogio;
    MDIForm1 w(pasta.path(), linha, relogio);
    connect(&w, &MDIForm1::configuracaoCarregada, &w, [&] { linha.setMapaPortas(mapaPortas(w.store())); });
    w.carrega();
    QVERIFY(linha.isOpen());
    QVERIFY(w.sessao().modoModem());
    FrmPersonalizada *p = w.paginaPersonalizada();
    QVERIFY(p);

    // "Leitura" without a call: the request goes to the modem as it is, no dial.
    p->botao(QStringLiteral("Leitura"))->trigger();
    QTRY_VERIFY(sim.log().contains("3,3,3,3<CR>"));
    QVERIFY(!junta(escritos(sim.log())).contains(QLatin1String("ATD")));
    QVERIFY(!w.sessao().conectado());
    QCOMPARE(p->rotuloValor(0)->text(), QStringLiteral("Sem Registro"));

    const qsizetype antes = escritos(sim.log()).size();
    p->botao(QStringLiteral("Geral"))->trigger();
    QVERIFY(w.sessao().conectado());
    const QString geral = junta(escritos(sim.log()).mid(antes));
    const qsizetype disca = geral.indexOf(QLatin1String("ATDT5551234<CR>"));
    QVERIFY2(disca >= 0, qPrintable(geral));
    QVERIFY(geral.indexOf(QLatin1String("<ENQ>"), disca) > disca);
    QCOMPARE(geral.mid(geral.indexOf(QLatin1String("<ENQ>"), disca)),
             QStringLiteral("<ENQ>B0001<CR>3,3,3,3<CR><ENQ>B0001<CR>7,7,7,7<CR>0<CR>"));
    QCOMPARE(p->rotuloValor(0)->text(), QStringLiteral("20A"));
    QCOMPARE(p->combo2()->count(), 3);

    // Connected now: a second "Geral" does not dial again.
    const qsizetype depois = escritos(sim.log()).size();
    p->botao(QStringLiteral("Geral"))->trigger();
    QVERIFY(!junta(escritos(sim.log()).mid(depois)).contains(QLatin1String("ATD")));
}

QTEST_MAIN(TstPaginaPty)
#include "tst_pagina_pty.moc"
