// The server's answers for the trend window and the export, after two laptops forwarded the same
// station: its items, a series with both ends of the range and its missing numbers, and the
// last reading whichever laptop made it.

#include "pgteste.h"

#include "leituras/bancoleituras.h"
#include "servidor/codigoservidor.h"
#include "servidor/consultaservidor.h"
#include "servidor/encaminhador.h"

#include <QSignalSpy>

// All tests but mesmasRespostasQueOBancoLocal read the readings that initTestCase forwards once to
// m_pg's server; servidorAusente only borrows its configuration to aim elsewhere.
class TstServidorConsulta : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void estacoesEItens();
    void serie_data();
    void serie();
    void ultimaLeitura();
    void servidorAusente();
    void mesmasRespostasQueOBancoLocal();

private:
    // Owned here: created in initTestCase, deleted in cleanupTestCase, and shared by every test
    // slot in between.
    BancoPgTeste *m_pg = nullptr;
};

namespace {
const ChaveEstacao kPoco{QStringLiteral("C:\\Dados\\POCO3.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
constexpr qint64 kInicio = 1796083200000; // 2026-12-01 00:00 UTC
} // namespace

void TstServidorConsulta::initTestCase()
{
    QLM_EXIGE_SERVIDOR();
    m_pg = new BancoPgTeste;
    QVERIFY2(m_pg->ok(), qPrintable(m_pg->erro()));
    // Laptop A: readings 0..9 every minute; the third item reads no number at reading 4.
    QTemporaryDir a, b;
    {
        // Each BancoLocalTeste lives only in its block, so it is gone before encaminha reads the
        // folder. The expected numbers below read as ten times the reading plus the item's index,
        // e.g. reading 5, third item: 52.
        BancoLocalTeste local(a.path());
        for (int i = 0; i < 10; ++i) {
            LeituraVariaveis l = leituraDe(kPoco, kInicio + i * 60000, 3, i);
            if (i == 4)
                l.valores[2].texto = QStringLiteral("Sem Registro");
            local.gravaLeitura(l);
        }
    }
    // Laptop B, the same station from another copy of its file, later.
    {
        BancoLocalTeste local(b.path());
        // Only the path differs from laptop A's key; the server keeps one station for both, as
        // estacoesEItens checks.
        ChaveEstacao poco = kPoco;
        poco.arquivo = QStringLiteral("/home/tec/poco3.dat");
        // Reading 77, an hour after laptop A's first, is the station's latest, and it is laptop
        // B's reading number 1.
        local.gravaLeitura(leituraDe(poco, kInicio + 3600000, 3, 77));
    }
    // Both folders reach the same server before their temporary directories are removed at the end
    // of this function.
    QVERIFY(encaminha(a.path(), m_pg->config()));
    QVERIFY(encaminha(b.path(), m_pg->config()));
}

void TstServidorConsulta::cleanupTestCase()
{
    delete m_pg;
}

void TstServidorConsulta::estacoesEItens()
{
    ConsultaServidor c(m_pg->config());
    QVERIFY2(c.abre(), qPrintable(c.erro()));
    const QList<ChaveEstacao> estacoes = c.estacoes();
    QCOMPARE(estacoes.size(), 1);
    // The server keeps only the file's name, whichever path each laptop had.
    QCOMPARE(estacoes.first().arquivo, QStringLiteral("POCO3.DAT"));
    QCOMPARE(codigoEstacao(estacoes.first()), codigoEstacao(kPoco));

    const QList<ItemRegistrado> itens = c.itens(kPoco);
    QCOMPARE(itens.size(), 3);
    QCOMPARE(itens[0].titulo, QStringLiteral("Item 1"));
    QCOMPARE(itens[2].posicao, 3);
    QCOMPARE(itens[1].unidade, QStringLiteral("m"));
    // The first and last instants span both laptops: A's first reading and B's reading an hour
    // later.
    QCOMPARE(itens[0].primeiro, kInicio);
    QCOMPARE(itens[0].ultimo, kInicio + 3600000);
    // An item's id comes from the station's code and the item's line, not from either laptop's
    // local database.
    QCOMPARE(itens[0].id, codigoItem(codigoEstacao(kPoco), itens[0].linha));
}

void TstServidorConsulta::serie_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<qint64>("de");
    QTest::addColumn<qint64>("ate");
    QTest::addColumn<QList<qint64>>("instantes");
    QTest::addColumn<QList<double>>("valores"); // -1: no number
    // Both bounds fall on readings (minutes 1 and 3) and both are returned: the range is
    // inclusive.
    QTest::newRow("ambas as pontas") << 0 << kInicio + 60000 << kInicio + 180000
                                     << QList<qint64>{kInicio + 60000, kInicio + 120000, kInicio + 180000}
                                     << QList<double>{10, 20, 30};
    // Reading 4 of the third item was written as "Sem Registro", so its point has no value and the
    // test maps it to -1.
    QTest::newRow("sem número") << 2 << kInicio + 240000 << kInicio + 300000
                                << QList<qint64>{kInicio + 240000, kInicio + 300000} << QList<double>{-1, 52};
    // From 500000 ms, between readings 8 and 9, to two hours: laptop A's reading 9 (91) and laptop
    // B's reading (771) in one series.
    QTest::newRow("dos dois notebooks") << 1 << kInicio + 500000 << kInicio + 7200000
                                        << QList<qint64>{kInicio + 540000, kInicio + 3600000} << QList<double>{91, 771};
    // Ends a millisecond before the first reading, so nothing is returned.
    QTest::newRow("nada no intervalo") << 0 << kInicio - 60000 << kInicio - 1 << QList<qint64>{} << QList<double>{};
}

void TstServidorConsulta::serie()
{
    QFETCH(int, item);
    QFETCH(qint64, de);
    QFETCH(qint64, ate);
    QFETCH(QList<qint64>, instantes);
    QFETCH(QList<double>, valores);
    ConsultaServidor c(m_pg->config());
    QVERIFY2(c.abre(), qPrintable(c.erro()));
    const QList<ItemRegistrado> itens = c.itens(kPoco);
    QCOMPARE(itens.size(), 3);
    const QList<PontoSerie> pontos = c.serie(kPoco, itens[item].id, de, ate);
    QList<qint64> lidos;
    QList<double> numeros;
    for (const PontoSerie &p : pontos) {
        lidos << p.instante;
        // value_or(-1) turns a point without a number into the table's -1.
        numeros << p.valor.value_or(-1);
    }
    QCOMPARE(lidos, instantes);
    QCOMPARE(numeros, valores);
    // series answers one list per id, in the order asked; with item 0 the same id is asked twice
    // and still gives two lists.
    const auto varias = c.series(kPoco, {itens[0].id, itens[item].id}, de, ate);
    QCOMPARE(varias.size(), 2);
    QCOMPARE(varias[1].size(), pontos.size());
}

void TstServidorConsulta::ultimaLeitura()
{
    ConsultaServidor c(m_pg->config());
    QVERIFY2(c.abre(), qPrintable(c.erro()));
    const auto u = c.ultimaLeitura(kPoco);
    QVERIFY(u.has_value());
    // The latest instant belongs to laptop B, though laptop A forwarded more readings.
    QCOMPARE(u->instante, kInicio + 3600000);
    QCOMPARE(u->leitura, qint64(1)); // laptop B's first
    QCOMPARE(u->valores.size(), 3);
    // The text and the number arrive apart: the text keeps the comma, "772,0", and the number is
    // 772.
    QCOMPARE(u->valores[2].texto, QStringLiteral("772,0"));
    QCOMPARE(u->valores[2].numero, std::optional<double>(772));
    // A station never forwarded gives an empty optional.
    QVERIFY(!c.ultimaLeitura({QStringLiteral("OUTRA.DAT"), QStringLiteral("B"), QStringLiteral("0001")}));
}

void TstServidorConsulta::servidorAusente()
{
    QTemporaryDir vazio;
    ConfigServidor config = m_pg->config();
    // libpq takes a host that begins with a slash as a socket directory; the empty folder has no
    // socket, so the connection fails with the system's "No such file or directory".
    config.host = vazio.path();
    ConsultaServidor c(config);
    QVERIFY(!c.abre());
    QVERIFY2(c.erro().contains(QStringLiteral("No such file or directory")), qPrintable(c.erro()));
    // With no connection, estacoes answers an empty list.
    QVERIFY(c.estacoes().isEmpty());
}

void TstServidorConsulta::mesmasRespostasQueOBancoLocal()
{
    // The program's own local database, wired to the forwarder as the main window wires it: the
    // server then answers what the local database answers.
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QTemporaryDir pasta;
    BancoLeituras banco;
    QVERIFY(banco.abre(pasta.filePath(kArquivoLeituras)).aberto());
    const QString preferencias = pasta.filePath(QStringLiteral("QLM-preferencias.ini"));
    // The forwarder reads its configuration from this preferences file, the same file the dialog
    // writes.
    gravaConfigServidor(preferencias, pg.config());
    ServidorLeituras servidor(pasta.path(), preferencias);
    OpcoesEncaminhador opcoes;
    opcoes.intervaloMs = 600000; // only the database's signals wake it
    servidor.setOpcoes(opcoes);
    // Each reading or exchange the local database writes calls avisa, which wakes the forwarder at
    // once.
    connect(&banco, &BancoLeituras::leituraGravada, &servidor, &ServidorLeituras::avisa);
    connect(&banco, &BancoLeituras::trocaGravada, &servidor, &ServidorLeituras::avisa);
    servidor.aplica();
    // Waiting for "em dia" before writing makes the rows below reach the server through the
    // signals rather than through the first pass.
    QTRY_COMPARE_WITH_TIMEOUT(servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);

    for (int i = 0; i < 6; ++i) {
        // Readings 5 s apart with four items; the fourth has a raw value with a leading space and
        // a different text, both checked to come back unchanged.
        LeituraVariaveis l = leituraDe(kPoco, kInicio + i * 5000, 4, i);
        l.valores[3].bruto = QStringLiteral(" 1 2");
        l.valores[3].texto = QStringLiteral("1 2");
        if (i == 2)
            l.valores[1].texto = QStringLiteral("Sem Registro");
        QVERIFY(banco.gravaLeitura(l));
    }
    RegistroTroca t;
    t.estacao = kPoco;
    t.comando = QStringLiteral("3,3,3,3");
    // The literal is split so that the hex escape stops at 05; written together, "\x05B" would
    // read B as a further hex digit.
    t.enviado = QByteArray("\x05"
                           "B0001\r");
    t.instante = kInicio;
    QVERIFY(banco.gravaTroca(t));
    // Six readings and one exchange must reach the server before it is queried.
    QTRY_COMPARE_WITH_TIMEOUT(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(6), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(pg.conta("SELECT count(*) FROM qlm.troca"), qint64(1), 30000);

    ConsultaServidor c(pg.config());
    QVERIFY2(c.abre(), qPrintable(c.erro()));
    const QList<ItemRegistrado> locais = banco.itens(kPoco), remotos = c.itens(kPoco);
    QCOMPARE(remotos.size(), locais.size());
    for (int i = 0; i < locais.size(); ++i) {
        QCOMPARE(remotos[i].titulo, locais[i].titulo);
        QCOMPARE(remotos[i].linha, locais[i].linha);
        QCOMPARE(remotos[i].primeiro, locais[i].primeiro);
        QCOMPARE(remotos[i].ultimo, locais[i].ultimo);
        // Up to 25000 ms, inclusive, covers all six readings, from 0 to 25 s.
        const auto serieLocal = banco.serie(locais[i].id, kInicio, kInicio + 25000);
        const auto serieRemota = c.serie(kPoco, remotos[i].id, kInicio, kInicio + 25000);
        QCOMPARE(serieRemota.size(), serieLocal.size());
        for (int k = 0; k < serieLocal.size(); ++k) {
            QCOMPARE(serieRemota[k].instante, serieLocal[k].instante);
            QCOMPARE(serieRemota[k].valor, serieLocal[k].valor);
        }
    }
    const auto local = banco.ultimaLeitura(kPoco);
    const auto remota = c.ultimaLeitura(kPoco);
    QVERIFY(local && remota);
    QCOMPARE(remota->instante, local->instante);
    QCOMPARE(remota->leitura, local->leitura);
    QCOMPARE(remota->valores.size(), local->valores.size());
    for (int k = 0; k < local->valores.size(); ++k) {
        QCOMPARE(remota->valores[k].titulo, local->valores[k].titulo);
        QCOMPARE(remota->valores[k].bruto, local->valores[k].bruto);
        QCOMPARE(remota->valores[k].texto, local->valores[k].texto);
        QCOMPARE(remota->valores[k].numero, local->valores[k].numero);
    }
    // Stops the forwarder that aplica started.
    servidor.para();
}

QTEST_GUILESS_MAIN(TstServidorConsulta)
#include "tst_servidor_consulta.moc"
