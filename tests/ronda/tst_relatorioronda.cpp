// The round's report as CSV: its bytes, and the file written whole or not at all; the report
// read back from the rows the readings database keeps of it.

#include "ronda/gravacaoronda.h"
#include "ronda/relatorioronda.h"
#include "store/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Four stations cover the outcomes: read with two alarms, busy after three attempts, file missing,
// and never reached.
RelatorioRonda exemplo()
{
    const QDateTime t0(QDate(2026, 3, 2), QTime(6, 0, 0));
    RelatorioRonda r;
    r.inicio = t0;
    r.fim = t0.addSecs(120);
    EstacaoRonda lida;
    lida.arquivo = QStringLiteral("/dados/Estação Norte.dat");
    lida.estacao = QStringLiteral("Estação B 0001");
    lida.letra = QStringLiteral("B");
    lida.ident = QStringLiteral("0001");
    lida.inicio = t0;
    // 12500 ms is written as "12,5", with a comma as the decimal separator.
    lida.fim = t0.addMSecs(12500);
    lida.tentativas = 1;
    lida.desfecho = DesfechoRonda::Lida;
    lida.alarmes = {QStringLiteral("Nível: Alto"), QStringLiteral("Bomba 2: Falha")};
    EstacaoRonda ocupada;
    ocupada.arquivo = QStringLiteral("/dados/a;b \"c\".dat"); // a separator and quotes in a field
    ocupada.estacao = QStringLiteral("Estação C 0002");
    ocupada.letra = QStringLiteral("C");
    ocupada.ident = QStringLiteral("0002");
    ocupada.inicio = t0.addMSecs(12500);
    // 104 s minus 12.5 s gives the "91,5" in the second row.
    ocupada.fim = t0.addSecs(104);
    ocupada.tentativas = 3;
    ocupada.desfecho = DesfechoRonda::Ocupada;
    ocupada.detalhe = QStringLiteral("BUSY");
    // With no station name and no attempts, this row has empty name fields, 0 attempts and a
    // duration of "0,0".
    EstacaoRonda ausente;
    ausente.arquivo = QStringLiteral("/dados/sumido.dat");
    ausente.inicio = t0.addSecs(104);
    ausente.fim = t0.addSecs(104);
    ausente.desfecho = DesfechoRonda::ArquivoAusente;
    // No times are set, so start, end and duration stay empty and the result reads "não lida
    // (ronda parada)".
    EstacaoRonda naoLida;
    naoLida.arquivo = QStringLiteral("/dados/depois.dat");
    r.estacoes = {lida, ocupada, ausente, naoLida};
    return r;
}

// Fields are separated by semicolons and rows end in CR LF; a field holding a semicolon or a quote
// is wrapped in quotes with its quotes doubled, and alarms are joined by ", ".
const QByteArray kCsv = "\xEF\xBB\xBF"
                        "Arquivo;Estação;Início;Fim;Duração (s);Tentativas;Resultado;Detalhe;Alarmes\r\n"
                        "/dados/Estação Norte.dat;Estação B 0001;2026-03-02 06:00:00;2026-03-02 06:00:12;12,5;1;"
                        "lida;;Nível: Alto, Bomba 2: Falha\r\n"
                        "\"/dados/a;b \"\"c\"\".dat\";Estação C 0002;2026-03-02 06:00:12;2026-03-02 06:01:44;91,5;3;"
                        "ocupada;BUSY;\r\n"
                        "/dados/sumido.dat;;2026-03-02 06:01:44;2026-03-02 06:01:44;0,0;0;arquivo ausente;;\r\n"
                        "/dados/depois.dat;;;;;0;não lida (ronda parada);;\r\n";
} // namespace

class TstRelatorioRonda : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytes() { QCOMPARE(csvRelatorio(exemplo()), kCsv); }

    void arquivo()
    {
        QTemporaryDir dir;
        const QString caminho = QDir(dir.path()).filePath(QStringLiteral("ronda.csv"));
        // exportaCsv answers 0 when the whole file was written.
        QCOMPARE(exportaCsv(caminho, exemplo()), qint16(0));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kCsv);
    }

    // The rows kept of a round give back the report the round's window showed.
    void relatorioDasLinhasGravadas()
    {
        const RelatorioRonda r = exemplo();
        QList<LinhaRonda> linhas;
        for (int i = 0; i < r.estacoes.size(); ++i)
            linhas << linhaRonda(r.estacoes.at(i), i + 1, r.inicio);
        const RelatorioRonda lido = relatorioGravado(linhas);
        // Going through the kept rows gives back the same CSV bytes.
        QCOMPARE(csvRelatorio(lido), kCsv);
        QCOMPARE(lido.inicio, r.inicio);
        QCOMPARE(lido.fim, r.estacoes.at(2).fim); // the last station's end: the rows keep no other
        // lidas counts only stations whose outcome is Lida: one here.
        QCOMPARE(lido.lidas(), 1);
        // No rows give a report with no stations.
        QVERIFY(relatorioGravado({}).estacoes.isEmpty());
    }

    void desfechoDasLinhasGravadas_data()
    {
        QTest::addColumn<int>("desfecho");
        // One row for each outcome value from Lida to NaoLida, named by its text.
        for (int d = int(DesfechoRonda::Lida); d <= int(DesfechoRonda::NaoLida); ++d)
            QTest::newRow(qPrintable(textoDesfecho(DesfechoRonda(d)))) << d;
    }

    void desfechoDasLinhasGravadas()
    {
        QFETCH(int, desfecho);
        EstacaoRonda e;
        e.arquivo = QStringLiteral("/dados/e.dat");
        e.desfecho = DesfechoRonda(desfecho);
        const RelatorioRonda lido = relatorioGravado({linhaRonda(e, 1, exemplo().inicio)});
        // value(0) gives a default station if none came back, so the check fails instead of
        // crashing.
        QCOMPARE(int(lido.estacoes.value(0).desfecho), desfecho);
    }

    void arquivoQueNaoSeGrava()
    {
        QTemporaryDir dir;
        // A folder that does not exist: the number of a missing path, nothing left behind.
        const QString caminho = QDir(dir.path()).filePath(QStringLiteral("nenhuma/ronda.csv"));
        // The error number for a missing path.
        QCOMPARE(exportaCsv(caminho, exemplo()), Erro::CaminhoNaoEncontrado);
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstRelatorioRonda)
#include "tst_relatorioronda.moc"
