// The readings database on a real SQLite file: the rows one reading and one exchange leave, the
// history of an item whose configuration changed, the queries, and the files it must not touch.

#include "leituras/bancoleituras.h"
#include "leituras/controles.h"
#include "leituras/esquema.h"
#include "leituras/tendencia.h"
#include "tests/leituras/apoioleituras.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

#include <unistd.h>

// Tests the readings store against a real SQLite file, with a fresh temporary folder for each test
// function. Each test opens a `BancoLeituras` with `abre`, which must come before any write. It
// then writes through `gravaLeitura`, `gravaLeituras`, `gravaParametros`, `gravaTroca` or
// `gravaLinhaRonda`. The rows are checked twice: as raw SQL through `conexao()` with `linhasSql`,
// and through the object's own queries (`itens`, `ultimaLeitura`, `serie`, `series`, `trocas`,
// `linhasRonda`). `QSignalSpy` counts the signals each write or poll emits, including
// `falhaGravacao`, which should fire once per broken connection. The metatype declarations let
// `RegistroTroca` and `ValorItem` travel as data-driven columns.
Q_DECLARE_METATYPE(RegistroTroca)
Q_DECLARE_METATYPE(ValorItem)

namespace {
// Station key used by most tests. Where a second station is needed, the tests change only the
// letter or the whole key, so rows belong to different stations only through these three fields.
const ChaveEstacao kEstacao{QStringLiteral("/campo/ESTACAO.DAT"), QStringLiteral("B"), QStringLiteral("0042")};

} // namespace

class TstBancoLeituras : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function. Each test therefore starts with no database file at all.
    void init();
    void numeroDoCampo_data();
    void numeroDoCampo();
    void controlesComNome_data();
    void controlesComNome();
    void valoresDeUmaLeitura_data();
    void valoresDeUmaLeitura();
    void itemReconfiguradoGuardaHistoria();
    void loteGuardaCadaValor();
    void parametros();
    void trocas_data();
    void trocas();
    void idsNuncaReusados();
    void versao1GanhaATabelaDaRonda();
    void linhasDaRonda();
    void serieEmOrdemDeTempo();
    void intervaloFicaComALeitura();
    void arquivoDanificadoFicaIntacto_data();
    void arquivoDanificadoFicaIntacto();
    void pastaSemEscrita_data();
    void pastaSemEscrita();
    void falhaDeEscritaDesfazLeituraEAvisaUmaVez();
    void esperaOutraConexaoLiberar();
    void acompanhaOutraConexao();

private:
    // Replacing the pointer in `init` destroys the previous `QTemporaryDir`, which removes its
    // folder together with the files a test left in it.
    std::unique_ptr<QTemporaryDir> m_pasta;
    // Path of the readings file inside the current temporary folder; every test that opens the
    // default database uses it.
    QString arquivo() const { return m_pasta->filePath(kArquivoLeituras); }
};

void TstBancoLeituras::init()
{
    m_pasta = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pasta->isValid());
}

// `numeroCampo` takes a number only when the whole raw string, blanks trimmed, is one finite
// number with a point as the decimal mark. The display text can veto the number: "Sem Registro"
// gives none even for a valid "5".
void TstBancoLeituras::numeroDoCampo_data()
{
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("temNumero");
    QTest::addColumn<double>("numero");
    QTest::newRow("whole") << "25"
                           << "25" << true << 25.0;
    // The display text "-3,8" differs from the number, which shows the value is parsed from the
    // raw field (-3.75) and not from the rounded text.
    QTest::newRow("point decimal, blanks") << " -3.75 "
                                           << "-3,8" << true << -3.75;
    QTest::newRow("plus sign") << "+7"
                               << "7" << true << 7.0;
    QTest::newRow("exponent") << "1e3"
                              << "1000" << true << 1000.0;
    QTest::newRow("letters") << "abc"
                             << "abc" << false << 0.0;
    QTest::newRow("number then letters") << "12abc"
                                         << "12abc" << false << 0.0;
    QTest::newRow("comma is no decimal point") << "1,5"
                                               << "1,5" << false << 0.0;
    QTest::newRow("empty") << ""
                           << "" << false << 0.0;
    QTest::newRow("not a number") << "nan"
                                  << "nan" << false << 0.0;
    QTest::newRow("infinity") << "inf"
                              << "inf" << false << 0.0;
    QTest::newRow("Sem Registro wins over a number") << "5"
                                                     << "Sem Registro" << false << 0.0;
}

void TstBancoLeituras::numeroDoCampo()
{
    QFETCH(QString, bruto);
    QFETCH(QString, texto);
    QFETCH(bool, temNumero);
    QFETCH(double, numero);
    const auto n = numeroCampo(bruto, texto);
    QCOMPARE(n.has_value(), temNumero);
    // The value is compared only when one is expected, since dereferencing an empty optional would
    // be undefined.
    if (temNumero)
        QCOMPARE(*n, numero);
}

// `mostraControles` names control bytes in angle brackets and decodes bytes above 0x7F as code
// page 1252. For example, 0xE7 gives "ç" and 0x80 gives "€". An empty array gives a null string.
void TstBancoLeituras::controlesComNome_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("texto");
    QTest::newRow("a request") << QByteArray("\x05"
                                             "B0042\r3,3,3,3\r")
                               << "<ENQ>B0042<CR>3,3,3,3<CR>";
    QTest::newRow("an answer") << QByteArray("\x02/1/2\x03\r\n") << "<STX>/1/2<ETX><CR><LF>";
    // The explicit length 5 keeps the embedded NUL; the one-argument constructor would stop at it.
    QTest::newRow("NUL, DEL and US") << QByteArray("a\0b\x7F\x1F", 5) << "a<NUL>b<DEL><US>";
    QTest::newRow("code page 1252 above 0x7F") << QByteArray("\xE7\x80") << QString::fromUtf8("ç€");
    QTest::newRow("nothing") << QByteArray() << QString();
}

void TstBancoLeituras::controlesComNome()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, texto);
    QCOMPARE(mostraControles(bytes), texto);
}

// One reading with one value must leave exactly one row in each of `estacao`, `leitura` (type 0),
// `item` and `valor`. `numero` is NULL whenever the raw field holds no number.
void TstBancoLeituras::valoresDeUmaLeitura_data()
{
    QTest::addColumn<ValorItem>("valor");
    QTest::addColumn<QString>("linha"); // titulo|unidade|posicao|forma - bruto|texto|numero
    // The raw " 12.5" is stored with its leading blank while `numero` holds 12.5, so the raw text
    // is kept as received.
    QTest::newRow("literal number") << valorItem(0, "Vazão", "m³/h", 3, " 12.5", " 12.5")
                                    << "Vazão|m³/h|3|0 -  12.5| 12.5|12.5";
    QTest::newRow("formatted") << valorItem(1, "Nível", "m", 4, "3.14", "3,1") << "Nível|m|4|1 - 3.14|3,1|3.14";
    QTest::newRow("conditional") << valorItem(2, "Bomba", "", 5, "1", "Ligada") << "Bomba||5|2 - 1|Ligada|1";
    QTest::newRow("text beyond ASCII") << valorItem(2, "Bomba", "", 5, "2", "Sem água — alarme")
                                       << "Bomba||5|2 - 2|Sem água — alarme|2";
    QTest::newRow("Sem Registro") << valorItem(1, "Pressão", "bar", 40, "", "Sem Registro")
                                  << "Pressão|bar|40|1 - |Sem Registro|NULL";
    QTest::newRow("no number") << valorItem(0, "Estado", "", 6, "ERRO", "ERRO") << "Estado||6|0 - ERRO|ERRO|NULL";
}

void TstBancoLeituras::valoresDeUmaLeitura()
{
    QFETCH(ValorItem, valor);
    QFETCH(QString, linha);
    BancoLeituras banco;
    QCOMPARE(banco.abre(arquivo()).estado, AberturaLeituras::Estado::Aberto);
    // The spy is created before the write because it records only emissions made after it exists.
    QSignalSpy gravada(&banco, &BancoLeituras::leituraGravada);
    const qint64 instante = 1767225600123;
    const auto id = banco.gravaLeitura({kEstacao, instante, {valor}});
    QVERIFY(id);
    QCOMPARE(gravada.count(), 1);
    // Argument 0 of `leituraGravada` is the new reading id and argument 2 its instant; argument 1
    // differs between stations, as `acompanhaOutraConexao` checks.
    QCOMPARE(gravada.first().at(0).toLongLong(), *id);
    QCOMPARE(gravada.first().at(2).toLongLong(), instante);

    const QSqlDatabase db = banco.conexao();
    QCOMPARE(linhasSql(db, "SELECT arquivo, letra, ident FROM estacao"), QStringList{"/campo/ESTACAO.DAT|B|0042"});
    QCOMPARE(linhasSql(db, "SELECT instante, tipo FROM leitura"), QStringList{"1767225600123|0"});
    QCOMPARE(linhasSql(db, "SELECT i.titulo, i.unidade, i.posicao, i.forma || ' - ' || v.bruto, v.texto, v.numero "
                           "FROM valor v JOIN item i ON i.id = v.item"),
             QStringList{linha});
    // The item row keeps the `linha` text that `valorItem` built for the value.
    QCOMPARE(linhasSql(db, "SELECT linha FROM item"), QStringList{valor.linha});
}

// A change of unit at the same position opens a new item row, and the old one keeps its first and
// last instants. An unchanged item keeps one row whose `ultimo` moves forward with each reading.
void TstBancoLeituras::itemReconfiguradoGuardaHistoria()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    const ValorItem antes = valorItem(1, "Vazão", "l/s", 3, "12.5", "12,5");
    ValorItem depois = valorItem(1, "Vazão", "m³/h", 3, "45", "45,");
    const ValorItem fixo = valorItem(0, "Nível", "m", 4, "2", "2");
    QVERIFY(banco.gravaLeitura({kEstacao, 1000, {antes, fixo}}));
    QVERIFY(banco.gravaLeitura({kEstacao, 2000, {depois, fixo}}));
    // Only the raw value changes here, so the third reading must reuse the reconfigured item and
    // move its `ultimo` to 3000 instead of adding a fourth item.
    depois.bruto = QStringLiteral("46");
    QVERIFY(banco.gravaLeitura({kEstacao, 3000, {depois, fixo}}));

    const QList<ItemRegistrado> itens = banco.itens(kEstacao);
    // Ids follow creation: `antes` and `fixo` come from the first reading and `depois` from the
    // second. Sorting by position (3, 3, 4) and then by id gives `antes`, `depois`, `fixo`.
    QCOMPARE(itens.size(), 3);
    // By position, then id: the item as it was first, then as it is now.
    QCOMPARE(itens[0].unidade, QStringLiteral("l/s"));
    QCOMPARE(itens[0].primeiro, qint64(1000));
    QCOMPARE(itens[0].ultimo, qint64(1000));
    QCOMPARE(itens[1].unidade, QStringLiteral("m³/h"));
    QCOMPARE(itens[1].primeiro, qint64(2000));
    QCOMPARE(itens[1].ultimo, qint64(3000));
    QCOMPARE(itens[2].titulo, QStringLiteral("Nível"));
    QCOMPARE(itens[2].primeiro, qint64(1000));
    QCOMPARE(itens[2].ultimo, qint64(3000));

    // The first reading still reads with its own unit.
    QCOMPARE(linhasSql(banco.conexao(), "SELECT i.unidade, v.numero FROM valor v JOIN item i ON i.id = v.item "
                                        "JOIN leitura l ON l.id = v.leitura WHERE l.instante = 1000 AND i.posicao = 3"),
             QStringList{"l/s|12.5"});

    const auto ultima = banco.ultimaLeitura(kEstacao);
    QVERIFY(ultima);
    QCOMPARE(ultima->instante, qint64(3000));
    QCOMPARE(ultima->valores.size(), 2);
    // The values do not come back in input order: `fixo`, given second, is first here.
    QCOMPARE(ultima->valores[0].linha, fixo.linha);
    QCOMPARE(ultima->valores[1].unidade, QStringLiteral("m³/h"));
    QCOMPARE(ultima->valores[1].bruto, QStringLiteral("46"));
    // The number 46 comes from the new raw value although the display text is still "45,".
    QCOMPARE(ultima->valores[1].numero, std::optional<double>(46));

    // Same file and ident but letter C is another station, which has no readings.
    QVERIFY(!banco.ultimaLeitura({kEstacao.arquivo, QStringLiteral("C"), kEstacao.ident}));
}

// A batch is written many rows per step: every row keeps its own texts and number, across the
// blocks and the rest written one by one.
void TstBancoLeituras::loteGuardaCadaValor()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    constexpr int kItens = 35, kLeituras = 3; // 105 values: 3 blocks of 32 and 9 alone
    QList<LeituraVariaveis> lote;
    QStringList esperado;
    for (int k = 0; k < kLeituras; ++k) {
        LeituraVariaveis l{kEstacao, 1000 * (k + 1), {}};
        for (int i = 0; i < kItens; ++i) {
            const QString bruto = QString::number(k * 100 + i);
            // Every fifth item gets a non-ASCII text that differs from its raw value, so a block
            // that copied one field into another would show up.
            const QString texto = i % 5 ? bruto : QStringLiteral("Nível %1 ç").arg(bruto);
            // Positions run from 1 in input order, so `ORDER BY l.instante, i.posicao` reproduces
            // `esperado` exactly; `forma` cycles 0, 1, 2.
            l.valores.append(valorItem(i % 3, QStringLiteral("I%1").arg(i), "", i + 1, bruto, texto));
            // All raw values are integers, so the stored number prints the same as the raw text.
            esperado << QStringLiteral("%1|I%2|%3|%4|%5").arg(1000 * (k + 1)).arg(i).arg(bruto, texto, bruto);
        }
        lote.append(l);
    }
    QVERIFY(banco.gravaLeituras(lote));
    QCOMPARE(linhasSql(banco.conexao(), "SELECT l.instante, i.titulo, v.bruto, v.texto, v.numero FROM valor v "
                                        "JOIN item i ON i.id = v.item JOIN leitura l ON l.id = v.leitura "
                                        "ORDER BY l.instante, i.posicao"),
             esperado);
}

// A parameters reading is stored as a `leitura` row of type 1 with one `parametro` row per entry.
// An empty value is kept as an empty string, not NULL, so the second row ends in "|".
void TstBancoLeituras::parametros()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    QSignalSpy gravados(&banco, &BancoLeituras::parametrosGravados);
    const auto id = banco.gravaParametros({kEstacao, 5000, {{1, "Setpoint", "12.5"}, {2, "Parâmetro 2", ""}}});
    QVERIFY(id);
    QCOMPARE(gravados.count(), 1);
    QCOMPARE(linhasSql(banco.conexao(), "SELECT l.tipo, l.instante, p.indice, p.titulo, p.valor FROM parametro p "
                                        "JOIN leitura l ON l.id = p.leitura ORDER BY p.indice"),
             (QStringList{"1|5000|1|Setpoint|12.5", "1|5000|2|Parâmetro 2|"}));
    // A parameters reading is no variables reading.
    QVERIFY(!banco.ultimaLeitura(kEstacao));
}

// One `RegistroTroca` is changed step by step, so each later row keeps the fields it does not
// reset. The expected integers follow the enum values in use: types Variaveis 0, Console 3 and
// Discagem 5; results Respondida 0, Silenciosa 1, Recusada 2 and FalhaDiscagem 4.
void TstBancoLeituras::trocas_data()
{
    QTest::addColumn<RegistroTroca>("troca");
    QTest::addColumn<QString>("linha");
    RegistroTroca t;
    t.tipo = TipoTroca::Variaveis;
    t.comando = QStringLiteral("3,3,3,3");
    t.enviado = QByteArray("\x05"
                           "B0042\r3,3,3,3\r");
    t.recebido = QByteArray("/12.5/3.14/1\r\n");
    t.instante = 1767225600250;
    t.duracao = 812;
    t.estacao = kEstacao;
    t.resultado = ResultadoTroca::Respondida;
    QTest::newRow("answered") << t
                              << "0|3,3,3,3|<ENQ>B0042<CR>3,3,3,3<CR>|/12.5/3.14/1<CR><LF>|1767225600250|812|B|0|NULL";

    t.recebido.clear();
    t.duracao = 5500;
    t.resultado = ResultadoTroca::Silenciosa;
    QTest::newRow("silent") << t << "0|3,3,3,3|<ENQ>B0042<CR>3,3,3,3<CR>||1767225600250|5500|B|1|NULL";

    t.tipo = TipoTroca::Console;
    t.comando = QStringLiteral("1,2, 7, 40");
    t.enviado.clear();
    t.duracao = 0;
    t.resultado = ResultadoTroca::Recusada;
    QTest::newRow("refused") << t << "3|1,2, 7, 40|||1767225600250|0|B|2|NULL";

    // A fresh record with no station key, so its `estacao` column must be NULL; `codigo` is set
    // only here and is NULL in every other row.
    RegistroTroca d;
    d.tipo = TipoTroca::Discagem;
    d.comando = QStringLiteral("ATDT5551234");
    d.enviado = QByteArray("ATDT5551234\r");
    d.recebido = QByteArray("\r\nBUSY\r\n");
    d.instante = 1767225700000;
    d.duracao = 6200;
    d.resultado = ResultadoTroca::FalhaDiscagem;
    d.codigo = QStringLiteral("BUSY");
    QTest::newRow("dial got BUSY, no station")
        << d << "5|ATDT5551234|ATDT5551234<CR>|<CR><LF>BUSY<CR><LF>|1767225700000|6200|NULL|4|BUSY";
}

void TstBancoLeituras::trocas()
{
    QFETCH(RegistroTroca, troca);
    QFETCH(QString, linha);
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    QSignalSpy gravada(&banco, &BancoLeituras::trocaGravada);
    const auto id = banco.gravaTroca(troca);
    QVERIFY(id);
    QCOMPARE(gravada.count(), 1);
    QCOMPARE(gravada.first().first().toLongLong(), *id);

    QSqlQuery q(banco.conexao());
    // A LEFT JOIN is used so that a exchange with no station still returns its row, with the
    // letter NULL.
    QVERIFY(q.exec("SELECT t.tipo, t.comando, t.enviado, t.recebido, t.instante, t.duracao, e.letra, t.resultado, "
                   "t.codigo FROM troca t LEFT JOIN estacao e ON e.id = t.estacao"));
    QVERIFY(q.next());
    // The two blob columns pass through `mostraControles`, so control bytes compare as readable
    // text in `linha`.
    const QStringList campos{q.value(0).toString(),
                             q.value(1).toString(),
                             mostraControles(q.value(2).toByteArray()),
                             mostraControles(q.value(3).toByteArray()),
                             q.value(4).toString(),
                             q.value(5).toString(),
                             q.value(6).isNull() ? "NULL" : q.value(6).toString(),
                             q.value(7).toString(),
                             q.value(8).isNull() ? "NULL" : q.value(8).toString()};
    QCOMPARE(campos.join(u'|'), linha);
    // Each exchange must leave exactly one row.
    QVERIFY(!q.next());

    // And back as the journal gives it.
    const QList<TrocaGravada> lidas = banco.trocas(0, 10);
    QCOMPARE(lidas.size(), 1);
    // Read back through the object, the bytes, station, result and code must equal what was
    // written.
    QCOMPARE(lidas[0].troca.enviado, troca.enviado);
    QCOMPARE(lidas[0].troca.recebido, troca.recebido);
    QCOMPARE(lidas[0].troca.estacao, troca.estacao);
    QCOMPARE(lidas[0].troca.resultado, troca.resultado);
    QCOMPARE(lidas[0].troca.codigo, troca.codigo);
}

// Deleting every row and reopening the file must not bring old ids back: the new reading and
// exchange ids must exceed the deleted ones.
void TstBancoLeituras::idsNuncaReusados()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    const auto l1 = banco.gravaLeitura({kEstacao, 1000, {valorItem(0, "A", "", 1, "1", "1")}});
    // A default-built exchange is accepted and still gets an id.
    const auto t1 = banco.gravaTroca({});
    QVERIFY(l1 && t1);
    // A forwarder that sent these must never see their numbers again, even after a delete.
    QSqlQuery q(banco.conexao());
    QVERIFY(q.exec("DELETE FROM valor"));
    QVERIFY(q.exec("DELETE FROM leitura"));
    QVERIFY(q.exec("DELETE FROM troca"));
    // Closing and reopening the same object checks that id order survives a fresh connection.
    banco.fecha();
    QVERIFY(banco.abre(arquivo()).aberto());
    const auto l2 = banco.gravaLeitura({kEstacao, 2000, {valorItem(0, "A", "", 1, "1", "1")}});
    const auto t2 = banco.gravaTroca({});
    QVERIFY(l2 && t2);
    QVERIFY(*l2 > *l1);
    QVERIFY(*t2 > *t1);
    // The opened file must be in WAL journal mode, with synchronous at NORMAL and `user_version`
    // at the current schema version.
    QCOMPARE(linhasSql(banco.conexao(), "PRAGMA journal_mode"), QStringList{"wal"});
    QCOMPARE(linhasSql(banco.conexao(), "PRAGMA synchronous"), QStringList{"1"}); // NORMAL
    QCOMPARE(linhasSql(banco.conexao(), "PRAGMA user_version"), QStringList{QString::number(kVersaoEsquema)});
}

void TstBancoLeituras::versao1GanhaATabelaDaRonda()
{
    // A file of the first version, with one reading in it.
    {
        // A separate named connection builds the version-1 file by hand, so `BancoLeituras` meets
        // it only as an existing file with `user_version` 1.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(arquivo());
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char *sql : kEsquemaV1)
            QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
        QVERIFY(q.exec("INSERT INTO estacao(id, arquivo, letra, ident) VALUES (1, 'E.DAT', 'B', '0042')"));
        QVERIFY(q.exec("INSERT INTO leitura(estacao, instante, tipo) VALUES (1, 1000, 0)"));
        QVERIFY(q.exec("PRAGMA user_version=1"));
        // The query is finished and the connection closed and destroyed before `removeDatabase`.
        // Qt warns and keeps the connection if a `QSqlDatabase` using it is still alive.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    BancoLeituras banco;
    const AberturaLeituras abertura = banco.abre(arquivo());
    QCOMPARE(abertura.estado, AberturaLeituras::Estado::Aberto);
    QCOMPARE(linhasSql(banco.conexao(), "PRAGMA user_version"), QStringList{QString::number(kVersaoEsquema)});
    // The upgrade adds the table and keeps every row.
    QCOMPARE(linhasSql(banco.conexao(), "SELECT estacao, instante FROM leitura"), QStringList{"1|1000"});
    QCOMPARE(linhasSql(banco.conexao(), "SELECT count(*) FROM ronda"), QStringList{"0"});
    // The upgrade adds the `intervalo` column, and old rows get NULL there.
    QCOMPARE(linhasSql(banco.conexao(), "SELECT intervalo FROM leitura"), QStringList{"NULL"});
    // After the upgrade, the round table accepts a row.
    QVERIFY(banco.gravaLinhaRonda({5000, 1, "E.DAT", "B", "0042", 5000, 9000, 1, "lida", {}, {}}));
}

// `linhasRonda` returns only the given round's rows. They are ordered by the second field (1, 2,
// 3), not by insertion order (1, 3, 2). A row whose file gave no station keeps empty letter and
// ident.
void TstBancoLeituras::linhasDaRonda()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    // Two rounds; the second's rows come back in their order, with their alarms and a file that
    // gave no station.
    const LinhaRonda outra{1000, 1, "/a/E1.DAT", "B", "0001", 1000, 2000, 1, "lida", {}, {}};
    const LinhaRonda lida{
        7000, 1, "/a/E1.DAT", "B", "0001", 7000, 9000, 1, "lida", {}, {"Nível: Alto", "Porta: Aberta"}};
    const LinhaRonda ausente{7000, 3, "/a/E3.DAT", {}, {}, 9500, 9500, 0, "arquivo ausente", "Arquivo não encontrado",
                             {}};
    const LinhaRonda ocupada{7000, 2, "/a/E2.DAT", "C", "0002", 9000, 9500, 3, "ocupada", "BUSY", {}};
    for (const LinhaRonda &l : {outra, lida, ausente, ocupada})
        QVERIFY(banco.gravaLinhaRonda(l));
    QCOMPARE(banco.linhasRonda(7000), (QList<LinhaRonda>{lida, ocupada, ausente}));
    // The round ids written are 1000 and 7000; the latest is 7000.
    QCOMPARE(banco.ultimaRonda(), qint64(7000));
    // One row per station per round: a second is a failed write, said once.
    QSignalSpy falha(&banco, &BancoLeituras::falhaGravacao);
    // Writing the same round and station again fails and emits `falhaGravacao` exactly once.
    QVERIFY(!banco.gravaLinhaRonda(lida));
    QCOMPARE(falha.size(), 1);
}

void TstBancoLeituras::serieEmOrdemDeTempo()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    // A second station whose readings fall 1 ms after each first-station reading. Its item ids
    // differ, so none of its points may appear in the first station's series.
    const ChaveEstacao outra{kEstacao.arquivo, QStringLiteral("C"), kEstacao.ident};
    // The clock set back between the second and third reading: ids and times disagree.
    const QList<std::pair<qint64, QString>> lidos = {{1000, "1"}, {5000, "5"}, {3000, "x"}, {7000, "7"}, {9000, "9"}};
    for (const auto &[instante, bruto] : lidos) {
        QVERIFY(banco.gravaLeitura(
            {kEstacao, instante, {valorItem(0, "A", "", 1, bruto, bruto), valorItem(0, "B", "", 2, "0", "0")}}));
        QVERIFY(banco.gravaLeitura({outra, instante + 1, {valorItem(0, "A", "", 1, "99", "99")}}));
    }
    const QList<ItemRegistrado> itens = banco.itens(kEstacao);
    QCOMPARE(itens.size(), 2);
    // Both bounds are inclusive, so 1000 to 7000 gives four points. They come in time order even
    // though 3000 was written after 5000. The raw "x" has no number and gives an empty value.
    const QList<PontoSerie> serie = banco.serie(itens[0].id, 1000, 7000);
    QList<qint64> instantes;
    QList<std::optional<double>> valores;
    for (const PontoSerie &p : serie) {
        instantes << p.instante;
        valores << p.valor;
    }
    QCOMPARE(instantes, (QList<qint64>{1000, 3000, 5000, 7000}));
    QCOMPARE(valores, (QList<std::optional<double>>{1.0, std::nullopt, 5.0, 7.0}));

    // `series` returns one list per requested id, in request order. The range 4000 to 9000 holds
    // 5000, 7000 and 9000, so each list has three points. `duas[1]` belongs to `itens[0]`, whose
    // last value is 9.
    const QList<QList<PontoSerie>> duas = banco.series({itens[1].id, itens[0].id}, 4000, 9000);
    QCOMPARE(duas.size(), 2);
    QCOMPARE(duas[0].size(), 3);
    QCOMPARE(duas[1].size(), 3);
    QCOMPARE(duas[1].last().valor, std::optional<double>(9.0));
    // A range with no readings gives an empty series.
    QVERIFY(banco.serie(itens[0].id, 10000, 20000).isEmpty());
}

// Timed reading every 30 s, then every 10 s, a manual reading, then a silence: the series brings
// each reading's interval, so the trend breaks at the silence and nowhere else.
void TstBancoLeituras::intervaloFicaComALeitura()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    QList<LeituraVariaveis> lote;
    qint64 t = 0;
    // Appends a reading `passo` ms after the previous one and carries `intervalo` as that
    // reading's own interval.
    const auto le = [&](qint64 passo, qint64 intervalo) {
        t += passo;
        lote.append({kEstacao, t, {valorItem(0, "A", "", 1, "1", "1")}, intervalo});
    };
    for (int k = 0; k < 20; ++k)
        le(30'000, 30'000);
    for (int k = 0; k < 60; ++k)
        le(10'000, 10'000);
    le(4'000, 0); // read by hand between two timed readings
    le(6'000, 10'000);
    le(10 * 60'000, 10'000); // the station was silent for 10 min
    le(10'000, 10'000);
    QVERIFY(banco.gravaLeituras(lote));
    // Only the hand reading, whose interval is 0, stores NULL in `intervalo`.
    QCOMPARE(linhasSql(banco.conexao(), "SELECT count(*) FROM leitura WHERE intervalo IS NULL"), QStringList{"1"});

    const QList<PontoSerie> serie = banco.serie(banco.itens(kEstacao).first().id, 0, t);
    // The series must return each reading's interval as it was given, 0 included, although that
    // row holds NULL.
    QCOMPARE(serie.size(), lote.size());
    for (qsizetype i = 0; i < serie.size(); ++i)
        QCOMPARE(serie[i].intervalo, lote[i].intervalo);
    QList<qint64> lacunas;
    for (const PontoSerie &p : decimaSerie(serie, 0, t, 10'000, lacunaPara(serie))) {
        if (!p.valor)
            lacunas << p.instante;
    }
    // The 84 readings end at instants 1204000 (by hand), 1210000, 1810000 after the silence, and
    // 1820000. The single expected gap is therefore at 1210000 + 1 = 1210001, right after
    // `lote[81]`.
    QCOMPARE(lacunas, QList<qint64>{lote[lote.size() - 3].instante + 1});
}

void TstBancoLeituras::arquivoDanificadoFicaIntacto_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Fills 8 KiB with a fixed arithmetic pattern, so every run tests the same bytes.
    QByteArray lixo(8192, '\0');
    for (int i = 0; i < lixo.size(); ++i)
        lixo[i] = char((i * 7919 + 13) & 0xFF);
    QTest::newRow("garbage") << lixo;
    QTest::newRow("text file") << QByteArray("[QLM]\r\nnot a database\r\n");
    // The 16 bytes of the SQLite magic string, with its NUL, followed by 84 bytes of 0xFF make a
    // 100-byte header and no pages.
    QByteArray cabecalho("SQLite format 3\0", 16);
    QTest::newRow("a database header and nothing else") << cabecalho + QByteArray(84, '\xFF');
}

void TstBancoLeituras::arquivoDanificadoFicaIntacto()
{
    QFETCH(QByteArray, bytes);
    {
        QFile f(arquivo());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Name of the file expected beside the refused one; the refused file itself must never be
    // renamed or rewritten.
    const QString aoLado = m_pasta->filePath(QStringLiteral("QLM-leituras-2.db"));
    {
        // The scope closes the database before the original file's bytes are compared.
        BancoLeituras banco;
        const AberturaLeituras a = banco.abre(arquivo());
        QCOMPARE(a.estado, AberturaLeituras::Estado::AbertoAoLado);
        QCOMPARE(a.caminho, aoLado);
        QCOMPARE(a.recusado, arquivo());
        QVERIFY(textoAbertura(a).contains(QStringLiteral("QLM-leituras-2.db")));
        QVERIFY(banco.gravaLeitura({kEstacao, 1000, {valorItem(0, "A", "", 1, "1", "1")}}));
    }
    QCOMPARE(conteudoArquivo(arquivo()), bytes);
    // No `-wal` file may appear beside the refused file, so SQLite never opened it for writing.
    QVERIFY(!QFile::exists(arquivo() + QStringLiteral("-wal")));
    // The next start goes on with the file beside, and its readings.
    BancoLeituras banco;
    const AberturaLeituras a = banco.abre(arquivo());
    QCOMPARE(a.estado, AberturaLeituras::Estado::AbertoAoLado);
    QCOMPARE(a.caminho, aoLado);
    QVERIFY(banco.ultimaLeitura(kEstacao));
    QCOMPARE(conteudoArquivo(arquivo()), bytes);
}

// Three ways the folder cannot take a new file: a folder made read-only, `/proc`, and a path whose
// parent is a regular file.
void TstBancoLeituras::pastaSemEscrita_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<bool>("somenteLeitura"); // make the temporary folder read-only first
    QTest::newRow("read-only folder") << QString() << true;
    QTest::newRow("a folder no one may create in") << QStringLiteral("/proc/QLM-leituras.db") << false;
    QTest::newRow("the folder is a file") << QStringLiteral("arquivo/QLM-leituras.db") << false;
}

void TstBancoLeituras::pastaSemEscrita()
{
    QFETCH(QString, caminho);
    QFETCH(bool, somenteLeitura);
    // A process running as root ignores the missing write permission, so the read-only case could
    // not fail to open.
    if (somenteLeitura && ::geteuid() == 0)
        QSKIP("root writes every folder");
    if (caminho.isEmpty())
        caminho = arquivo();
    else if (caminho.startsWith(QLatin1String("arquivo/"))) {
        // Creates a regular file called "arquivo", so the path "arquivo/QLM-leituras.db" has a
        // file where a folder should be.
        QFile f(m_pasta->filePath(QStringLiteral("arquivo")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        caminho = m_pasta->filePath(caminho);
    }
    const QFileDevice::Permissions antes = QFile::permissions(m_pasta->path());
    if (somenteLeitura)
        QVERIFY(QFile::setPermissions(m_pasta->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    BancoLeituras banco;
    QSignalSpy falha(&banco, &BancoLeituras::falhaGravacao);
    const AberturaLeituras a = banco.abre(caminho);
    // Permissions are restored right after `abre` and before any check. A failing `QCOMPARE`
    // returns at once and would otherwise leave a folder that `QTemporaryDir` cannot empty.
    QFile::setPermissions(m_pasta->path(), antes);
    QCOMPARE(a.estado, AberturaLeituras::Estado::Falhou);
    QVERIFY(!a.detalhe.isEmpty());
    QVERIFY(textoAbertura(a).contains(QStringLiteral("não serão guardadas")));
    // The page goes on: writes and queries answer nothing and report nothing more.
    QVERIFY(!banco.gravaLeitura({kEstacao, 1000, {valorItem(0, "A", "", 1, "1", "1")}}));
    QVERIFY(!banco.gravaTroca({}));
    QVERIFY(!banco.ultimaLeitura(kEstacao));
    QVERIFY(banco.estacoes().isEmpty());
    // A failed open reports itself only through `AberturaLeituras`; the later refused calls emit
    // no `falhaGravacao`.
    QCOMPARE(falha.count(), 0);
    // A failed open must leave no file behind.
    QVERIFY(!QFile::exists(caminho));
}

void TstBancoLeituras::falhaDeEscritaDesfazLeituraEAvisaUmaVez()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    QList<ValorItem> muitos;
    for (int i = 0; i < 400; ++i)
        muitos << valorItem(0, QStringLiteral("Item %1").arg(i), "", i + 1, QString(200, u'7'), QString(200, u'7'));
    // One value is written before the limit, so the later check can tell the kept reading from the
    // failed one.
    QVERIFY(banco.gravaLeitura({kEstacao, 1000, muitos.mid(0, 1)}));
    QSignalSpy falha(&banco, &BancoLeituras::falhaGravacao);
    // A disk that is full from here on: the file may not grow by a page.
    QSqlQuery q(banco.conexao());
    QVERIFY(q.exec("PRAGMA page_count") && q.next());
    const int paginas = q.value(0).toInt();
    // Capping `max_page_count` at the current page count makes any write that needs a new page
    // fail.
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(paginas)));
    q.finish();
    QVERIFY(!banco.gravaLeitura({kEstacao, 2000, muitos}));
    QCOMPARE(falha.count(), 1);
    // After a failed write the object closes itself. Later writes fail without a second
    // `falhaGravacao`.
    QVERIFY(!banco.aberto());
    QVERIFY(!banco.gravaLeitura({kEstacao, 3000, muitos.mid(0, 1)}));
    QCOMPARE(falha.count(), 1);

    // Nothing of the failed reading was kept; the one before it was.
    BancoLeituras outra;
    QCOMPARE(outra.abre(arquivo()).estado, AberturaLeituras::Estado::Aberto);
    QCOMPARE(linhasSql(outra.conexao(), "SELECT instante FROM leitura"), QStringList{"1000"});
    QCOMPARE(linhasSql(outra.conexao(), "SELECT count(*) FROM valor"), QStringList{"1"});
    QCOMPARE(linhasSql(outra.conexao(), "SELECT count(*) FROM item"), QStringList{"1"});
}

void TstBancoLeituras::esperaOutraConexaoLiberar()
{
    BancoLeituras banco;
    QVERIFY(banco.abre(arquivo()).aberto());
    QVERIFY(banco.gravaLeitura({kEstacao, 1000, {valorItem(0, "A", "", 1, "1", "1")}}));
    // Another connection (another thread) holds the write lock for a moment: the reading waits
    // for it instead of failing.
    std::promise<void> travado;
    // Atomic because the other thread writes it and this thread reads it after `join`.
    std::atomic_bool ok = false;
    std::thread outra([&]() {
        {
            // The connection is created, used and removed inside the thread, under its own
            // connection name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outra"));
            db.setDatabaseName(arquivo());
            QSqlQuery q(db);
            // `BEGIN IMMEDIATE` takes the write lock at once. The insert stays uncommitted for the
            // 300 ms sleep.
            ok = db.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                 q.exec(QStringLiteral("INSERT INTO estacao(arquivo, letra, ident) VALUES ('x', 'C', '1')"));
            // Fulfils the promise only once the lock is held, so the write below surely meets it.
            travado.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ok = ok && q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        // Removed after the scope, once `db` and `q` no longer exist.
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
    });
    travado.get_future().wait();
    QSignalSpy falha(&banco, &BancoLeituras::falhaGravacao);
    // This call blocks until the other connection commits, then succeeds without emitting
    // `falhaGravacao`.
    const auto id = banco.gravaLeitura({kEstacao, 2000, {valorItem(0, "A", "", 1, "2", "2")}});
    outra.join();
    QVERIFY(ok);
    QVERIFY(id);
    QCOMPARE(falha.count(), 0);
    // Two stations show that both the other thread's insert and this reading were committed.
    QCOMPARE(linhasSql(banco.conexao(), "SELECT count(*) FROM estacao"), QStringList{"2"});
}

// Another process on the same file, as the collector beside a watching window: its rows come out
// as this object's signals, once each, and nothing comes of this object's own writes.
void TstBancoLeituras::acompanhaOutraConexao()
{
    BancoLeituras vigia;
    BancoLeituras outro;
    QVERIFY(vigia.abre(arquivo()).aberto());
    QVERIFY(outro.abre(arquivo()).aberto());
    const ChaveEstacao outra{QStringLiteral("/campo/OUTRA.DAT"), QStringLiteral("C"), QStringLiteral("0007")};
    QVERIFY(outro.gravaLeitura({kEstacao, 500, {valorItem(0, "Nível", "m", 2, "3", "3")}}));
    QSignalSpy leituras(&vigia, &BancoLeituras::leituraGravada);
    QSignalSpy parametros(&vigia, &BancoLeituras::parametrosGravados);
    QSignalSpy trocas(&vigia, &BancoLeituras::trocaGravada);
    QSignalSpy outras(&vigia, &BancoLeituras::outraGravacao);
    // Before this first call, any `outraGravacao` would show that rows already present were
    // reported as new.
    vigia.acompanha(); // the bearings: what was there before is no news
    QCOMPARE(outras.size(), 0);

    const auto l1 = outro.gravaLeitura({kEstacao, 1000, {valorItem(0, "Nível", "m", 2, "4", "4")}});
    const auto l2 = outro.gravaLeitura({outra, 2000, {valorItem(0, "Vazão", "l", 1, "9", "9")}});
    const auto p = outro.gravaParametros({kEstacao, 3000, {{1, "Alfa", "12"}}});
    const auto t = outro.gravaTroca(trocaVariaveis(kEstacao, 1, 40));
    QVERIFY(l1 && l2 && p && t);
    // One poll reports each row written by the other connection since the previous poll. It emits
    // one signal per reading, parameters set and exchange, and one `outraGravacao` for the whole
    // batch.
    vigia.acompanha();
    QCOMPARE(leituras.size(), 2);
    QCOMPARE(leituras.at(0).at(0).toLongLong(), *l1);
    QCOMPARE(leituras.at(0).at(2).toLongLong(), qint64(1000));
    QCOMPARE(leituras.at(1).at(0).toLongLong(), *l2);
    // Argument 1 differs between the two readings because they belong to different stations.
    QVERIFY(leituras.at(1).at(1) != leituras.at(0).at(1)); // another station's row
    QCOMPARE(parametros.size(), 1);
    QCOMPARE(parametros.at(0).at(0).toLongLong(), *p);
    QCOMPARE(trocas.size(), 1);
    QCOMPARE(trocas.at(0).at(0).toLongLong(), *t);
    QCOMPARE(outras.size(), 1);

    // Nothing new, and this object's own writes, are no news.
    vigia.acompanha();
    // Its own `gravaTroca` emits `trocaGravada` directly, and the next poll reports it neither as
    // new nor through `outraGravacao`.
    QVERIFY(vigia.gravaTroca(trocaVariaveis(kEstacao, 2, 40)));
    vigia.acompanha();
    QCOMPARE(outras.size(), 1);
    QCOMPARE(trocas.size(), 2); // its own write says itself, as always

    // A change with no new reading (a round's row) is news all the same.
    QVERIFY(outro.gravaLinhaRonda({9000, 1, "/campo/ESTACAO.DAT", "B", "0042", 9000, 9100, 1, "lida", {}, {}}));
    vigia.acompanha();
    QCOMPARE(outras.size(), 2);
    QCOMPARE(leituras.size(), 2);
}

// Runs the tests with a `QCoreApplication`, without a GUI.
QTEST_GUILESS_MAIN(TstBancoLeituras)
#include "tst_bancoleituras.moc"
