// A page reading and an exchange as the readings database keeps them, and the last kept reading
// given back to the page's items, through a real SQLite file.

#include "historico/historico.h"
#include "leituras/bancoleituras.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// A station is keyed by its file, its letter and its ident, the three fields copied into the
// exchange record below.
const ChaveEstacao kEstacao{QStringLiteral("/campo/B.dat"), QStringLiteral("B"), QStringLiteral("0001")};

// Four items: a literal, a formatted one with one decimal, a conditional one, and one past the block.
const QStringList kLinhas{
    QStringLiteral(R"("Corrente",0,2,"A")"),
    QStringLiteral(R"("Tensão",1,3,1,"V")"),
    QStringLiteral(R"("Nível",2,1, 3,"5","Alto", 0,"","", 0,"","", 0,"","", 0,"","",)"),
    QStringLiteral(R"("Falta",0,9,"")"),
};

QList<ValorBloco> lidos(const QString &resposta)
{
    // Parses the page items from their lines and takes their values from the prepared answer, with
    // ',' as the last argument.
    return valoresLidos(ItensPagina::deLinhas(kLinhas), PreparaResposta(resposta), u',');
}
} // namespace

class TstHistorico : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void leituraDaPagina();
    void lembradaPorLinhaGuardada();
    void parametrosComTitulos();
    void registroDaTroca_data();
    void registroDaTroca();

private:
    // init replaces both pointers before each test, so each test starts on a new folder and an
    // empty database.
    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<BancoLeituras> m_banco;
};

void TstHistorico::init()
{
    m_pasta = std::make_unique<QTemporaryDir>();
    m_banco = std::make_unique<BancoLeituras>();
    // The database file is created under its usual name inside the temporary folder, and opening
    // it must succeed.
    QVERIFY(m_banco->abre(m_pasta->filePath(kArquivoLeituras)).aberto());
}

void TstHistorico::leituraDaPagina()
{
    // The answer fills block positions 1, 2 and 3 with 10, 20 and 30; the block has no position 9.
    const QString resposta = QStringLiteral("V/10/20/30/\r\n");
    const LeituraVariaveis l = leituraVariaveis(kEstacao, 1'700'000'000'000, lidos(resposta));
    QCOMPARE(l.valores.size(), 4);
    QStringList vistos;
    for (const ValorItem &v : l.valores)
        vistos << QStringLiteral("%1|%2|%3|%4|%5|%6")
                      .arg(v.titulo, v.unidade)
                      .arg(v.posicao)
                      .arg(v.forma)
                      .arg(v.bruto, v.texto);
    // Corrente at position 2 gets 20 and shows "20A"; Tensão at 3 gets 30; Nível at 1 has raw 10
    // and shows "Alto" from its rule; Falta at 9 has no raw value and shows "Sem Registro".
    QCOMPARE(vistos, (QStringList{"Corrente|A|2|0|20|20A", "Tensão|V|3|1|30|30,V", "Nível||1|2|10|Alto",
                                  "Falta||9|0||Sem Registro"}));
    // Each value keeps its item's full source line, which lembraLeitura later uses to match items.
    QCOMPARE(l.valores.at(2).linha, kLinhas.at(2));

    QVERIFY(m_banco->gravaLeitura(l));
    const auto ultima = m_banco->ultimaLeitura(kEstacao);
    QVERIFY(ultima);
    // The stored instant comes back unchanged, in milliseconds.
    QCOMPARE(ultima->instante, 1'700'000'000'000);
    QCOMPARE(ultima->valores.size(), 4);
    // Tensão's raw 30 is stored as a number, while Falta, which had no raw value, has none.
    QCOMPARE(ultima->valores.at(1).numero, std::optional<double>(30));
    QCOMPARE(ultima->valores.at(3).numero, std::nullopt);
}

void TstHistorico::lembradaPorLinhaGuardada()
{
    // The answer here has no CR LF at its end.
    const QString resposta = QStringLiteral("V/10/20/30/");
    QVERIFY(m_banco->gravaLeitura(leituraVariaveis(kEstacao, 1'700'000'000'000, lidos(resposta))));
    // The page now has the items in another order, one reconfigured and one new: matched by the
    // stored line, the new and the changed ones keep "0".
    const QStringList agora{kLinhas.at(2), QStringLiteral(R"("Corrente",0,2,"mA")"), kLinhas.at(0),
                            QStringLiteral(R"("Novo",0,5,"")"), kLinhas.at(3)};
    const ItensPagina itens = ItensPagina::deLinhas(agora);
    const auto ultima = m_banco->ultimaLeitura(kEstacao);
    QVERIFY(ultima);
    const LeituraLembrada lembrada = lembraLeitura(*ultima, itens);
    // Nível's line is unchanged, so it gets "Alto"; the "mA" Corrente line and "Novo" match no
    // stored line, so they get "0"; the unchanged Corrente line gets "20A"; Falta gets "Sem
    // Registro".
    QCOMPARE(lembrada.valores, (QStringList{"Alto", "0", "20A", "0", "Sem Registro"}));
    QCOMPARE(lembrada.instante, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
    // Combo1: the positions the items read carry their fields, the others only their number.
    QCOMPARE(lembrada.posicoes.size(), 86);
    QCOMPARE(lembrada.posicoes.mid(0, 4),
             (QStringList{"Posição 1 = 10", "Posição 2 = 20", "Posição 3 = 30", "Posição 4"}));
    // Falta reads position 9, but the block had no ninth field, so that entry shows only its
    // number.
    QCOMPARE(lembrada.posicoes.at(8), QStringLiteral("Posição 9"));

    // A station never read has nothing to give back.
    QVERIFY(!m_banco->ultimaLeitura(ChaveEstacao{kEstacao.arquivo, kEstacao.letra, QStringLiteral("0002")}));
}

void TstHistorico::parametrosComTitulos()
{
    const LeituraParametros l = leituraParametros(kEstacao, 5, {QStringLiteral("Ganho"), QStringLiteral("Atraso")},
                                                  PreparaResposta("P/1/2/3/"));
    // Three values but only two titles: the values are numbered from 1, and the third has an empty
    // title.
    QCOMPARE(l.valores.size(), 3);
    QCOMPARE(l.valores.at(0).titulo, QStringLiteral("Ganho"));
    QCOMPARE(l.valores.at(1).valor, QStringLiteral("2"));
    QCOMPARE(l.valores.at(2).indice, 3);
    QCOMPARE(l.valores.at(2).titulo, QString()); // no title yet
    QVERIFY(m_banco->gravaParametros(l));
}

void TstHistorico::registroDaTroca_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("desfecho");
    QTest::addColumn<int>("tipoRegistro");
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QString>("codigo");
    // Columns: the exchange's type and outcome, then the record type, the result and the modem
    // code expected.
    QTest::newRow("block answered") << int(TipoTroca::Variaveis) << int(Desfecho::Respondida)
                                    << int(TipoTroca::Variaveis) << int(ResultadoTroca::Respondida) << QString();
    QTest::newRow("parameters refused") << int(TipoTroca::Parametros) << int(Desfecho::Recusada)
                                        << int(TipoTroca::Parametros) << int(ResultadoTroca::Recusada) << QString();
    QTest::newRow("report silent") << int(TipoTroca::Relatorio) << int(Desfecho::Silenciosa)
                                   << int(TipoTroca::Relatorio) << int(ResultadoTroca::Silenciosa) << QString();
    // A sent parameter value is recorded as a console command.
    QTest::newRow("sent value as a console command")
        << int(TipoTroca::EnvioParametro) << int(Desfecho::PortaPerdida) << int(TipoTroca::Console)
        << int(ResultadoTroca::PortaPerdida) << QString();
    // Only a failed dial keeps the modem code in its record.
    QTest::newRow("dial failed keeps the code")
        << int(TipoTroca::Discagem) << int(Desfecho::DiscagemFalhou) << int(TipoTroca::Discagem)
        << int(ResultadoTroca::FalhaDiscagem) << QStringLiteral("BUSY");
    QTest::newRow("dial connected drops the code")
        << int(TipoTroca::Discagem) << int(Desfecho::Respondida) << int(TipoTroca::Discagem)
        << int(ResultadoTroca::Respondida) << QString();
    QTest::newRow("hang-up") << int(TipoTroca::Desligamento) << int(Desfecho::Respondida)
                             << int(TipoTroca::Desligamento) << int(ResultadoTroca::Respondida) << QString();
    QTest::newRow("modem command") << int(TipoTroca::ComandoModem) << int(Desfecho::Respondida)
                                   << int(TipoTroca::ComandoModem) << int(ResultadoTroca::Respondida) << QString();
}

void TstHistorico::registroDaTroca()
{
    QFETCH(int, tipo);
    QFETCH(int, desfecho);
    QFETCH(int, tipoRegistro);
    QFETCH(int, resultado);
    QFETCH(QString, codigo);
    Troca t;
    t.tipo = TipoTroca(tipo);
    t.desfecho = Desfecho(desfecho);
    t.comando = QStringLiteral("3,3,3,3");
    // The sent bytes are stored and compared byte for byte; they are not parsed.
    t.enviado = "\x05"
                "B0001\r3,3,3,3\r";
    t.recebido = "/1/2\r\n";
    t.inicioUtcMs = 1'700'000'000'123;
    t.duracaoMs = 612;
    t.arquivo = kEstacao.arquivo;
    t.letra = kEstacao.letra;
    t.ident = kEstacao.ident;
    // A row with no expected code still gives the exchange "CONNECT 9600", which the record must
    // drop.
    t.codigoModem = codigo.isEmpty() ? QStringLiteral("CONNECT 9600") : codigo;
    const RegistroTroca r = registroTroca(t);
    QCOMPARE(int(r.tipo), tipoRegistro);
    QCOMPARE(int(r.resultado), resultado);
    QCOMPARE(r.codigo, codigo);

    // Stored and read back whole.
    QVERIFY(m_banco->gravaTroca(r));
    const QList<TrocaGravada> gravadas = m_banco->trocas(0, 10);
    // The database is new for this test, so exactly one exchange comes back.
    QCOMPARE(gravadas.size(), 1);
    const RegistroTroca &g = gravadas.first().troca;
    QCOMPARE(g.enviado, t.enviado);
    QCOMPARE(g.recebido, t.recebido);
    // The instant and the duration come back from the exchange's start time and duration, both in
    // milliseconds.
    QCOMPARE(g.instante, t.inicioUtcMs);
    QCOMPARE(g.duracao, t.duracaoMs);
    QCOMPARE(g.estacao, kEstacao);
    QCOMPARE(int(g.resultado), resultado);
}

QTEST_GUILESS_MAIN(TstHistorico)
#include "tst_historico.moc"
