// One run without windows (this test links no QtWidgets) with the readings server in the throwaway
// PostgreSQL cluster: ending the run while the forwarder has batches in flight loses nothing and
// sends nothing twice, since the next run on the same folder sends exactly what is left.

#include "../servidor/pgteste.h"
#include "fakeline.h"
#include "virtualclock.h"

#include "app/preferencias.h"
#include "programa/programa.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const ChaveEstacao kPoco{QStringLiteral("/dados/POCO3.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
constexpr qint64 kInicio = 1796083200000; // 2026-12-01 00:00 UTC
constexpr int kLeituras = 3000;

// The run on the folder, its forwarder in small batches so that many are in flight.
std::unique_ptr<Programa> inicia(const QString &pasta, SerialLine &linha, Clock &relogio)
{
    auto programa = std::make_unique<Programa>(pasta, linha, relogio);
    programa->inicia();
    OpcoesEncaminhador opcoes;
    opcoes.leiturasPorLote = 20;
    opcoes.intervaloMs = 200;
    opcoes.pausaInicialMs = 100;
    programa->servidor()->setOpcoes(opcoes);
    programa->servidor()->aplica();
    return programa;
}
} // namespace

class TstProgramaServidor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encerraNoMeioDoEnvioNadaSePerde();
};

void TstProgramaServidor::encerraNoMeioDoEnvioNadaSePerde()
{
    QLM_EXIGE_SERVIDOR();
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QTemporaryDir pasta;
    gravaConfigServidor(caminhoPreferencias(pasta.path()), pg.config());
    VirtualClock relogio;
    FakeLine linha(relogio);

    auto programa = inicia(pasta.path(), linha, relogio);
    QVERIFY(programa->banco().aberto());
    QVERIFY(programa->servidor()->ativo());
    QList<LeituraVariaveis> leituras;
    for (int i = 0; i < kLeituras; ++i)
        leituras.append(leituraDe(kPoco, kInicio + i * 1000, 3, i));
    QVERIFY(programa->banco().gravaLeituras(leituras));
    programa->servidor()->avisa();

    // Ended once the server holds some but not all of them.
    QSignalSpy enviado(programa->servidor(), &ServidorLeituras::loteEnviado);
    QTRY_VERIFY_WITH_TIMEOUT(enviado.size() >= 2, 60000);
    programa->encerra();
    QVERIFY(!programa->banco().aberto());
    programa.reset();
    const qint64 antes = pg.conta(QStringLiteral("SELECT count(*) FROM qlm.leitura"));
    QVERIFY2(antes > 0 && antes < kLeituras, qPrintable(QString::number(antes)));

    // The next run sends the rest, each reading once.
    programa = inicia(pasta.path(), linha, relogio);
    QTRY_COMPARE_WITH_TIMEOUT(pg.conta(QStringLiteral("SELECT count(*) FROM qlm.leitura")), qint64(kLeituras), 120000);
    QCOMPARE(pg.conta(QStringLiteral("SELECT count(DISTINCT instante) FROM qlm.leitura")), qint64(kLeituras));
    QCOMPARE(pg.conta(QStringLiteral("SELECT count(*) FROM qlm.valor")), qint64(3 * kLeituras));
}

QTEST_GUILESS_MAIN(TstProgramaServidor)
#include "tst_programa_servidor.moc"
