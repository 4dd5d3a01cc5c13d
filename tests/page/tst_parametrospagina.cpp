// The parameters on the custom page: the titles of section #3#, the reading's selector entries
// with the default titles it stores, the write command, its confirmation and the stamp.

#include "page/parametros.h"
#include "page/resposta.h"
#include "store/linestore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A station table with section #1# and, when titles is not null, a section #3# holding them.
QStringList tabela(const QStringList *titulos)
{
    // Section #1# with one line and an empty #2#, each closed by kFimSecao. Section #3# goes last
    // when asked for, so cutting it out gives back tabela(nullptr) exactly, which leParametros
    // checks.
    QStringList t{chaveSecao(1), QStringLiteral("02010100"), kFimSecao, chaveSecao(2), kFimSecao};
    if (titulos)
        t << chaveSecao(3) << *titulos << kFimSecao;
    return t;
}

QStringList secao3(const LineStore &store)
{
    // Kept as a name for reading section #3# back after a change.
    return titulosParametros(store);
}
} // namespace

class TstParametrosPagina : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leParametros_data();
    void leParametros();
    void titulosNaCarga_data();
    void titulosNaCarga();
    void secaoSemFim();
    void edicaoDeTitulos();
    void tituloComControlesNoArquivo();
    void comandoEscrita_data();
    void comandoEscrita();
    void confirmacao_data();
    void confirmacao();
    void marca_data();
    void marca();
};

void TstParametrosPagina::leParametros_data()
{
    QTest::addColumn<bool>("temSecao");
    QTest::addColumn<QStringList>("titulos");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QStringList>("entradas");
    QTest::addColumn<QStringList>("depois"); // section #3# after the reading

    // Two titles, three values: the third entry gets the default title "Parâmetro 3", and that
    // title is also written into section #3#.
    QTest::newRow("two titles, three values")
        << true << QStringList{"A", "B"} << "P/10/20/30/\r\n"
        << QStringList{"A = 10", "B = 20", "Parâmetro 3 = 30"} << QStringList{"A", "B", "Parâmetro 3"};
    // Without a closing slash, 30 is not taken as a value.
    QTest::newRow("no final slash: two") << true << QStringList{"A", "B"} << "P/10/20/30"
                                         << QStringList{"A = 10", "B = 20"} << QStringList{"A", "B"};
    // The comma in the first field moves every later value one title on: A takes 1, B takes 5, C
    // takes 2.
    QTest::newRow("comma moves the values on") << true << QStringList{"A", "B", "C"} << "P/1,5/2/3/"
                                               << QStringList{"A = 1", "B = 5", "C = 2"} << QStringList{"A", "B", "C"};
    // Blanks and CR LF inside a field are removed, so " 1\r\n 2 " becomes 12.
    QTest::newRow("blanks and line ends dropped")
        << true << QStringList{"A"} << "P/ 1\r\n 2 /" << QStringList{"A = 12"} << QStringList{"A"};
    // With no section #3#, one is created holding a default title per value.
    QTest::newRow("no section: created") << false << QStringList{} << "P/7/8/"
                                         << QStringList{"Parâmetro 1 = 7", "Parâmetro 2 = 8"}
                                         << QStringList{"Parâmetro 1", "Parâmetro 2"};
    // An empty answer and a garbled one both give no entries and leave the titles as they were.
    QTest::newRow("empty answer") << true << QStringList{"A"} << "" << QStringList{} << QStringList{"A"};
    QTest::newRow("garbage") << true << QStringList{"A"} << "\x01\xff?ERRO" << QStringList{} << QStringList{"A"};
    // An empty field still counts as a value, so A gets nothing and B gets x.
    QTest::newRow("empty value") << true << QStringList{"A", "B"} << "P//x/" << QStringList{"A = ", "B = x"}
                                 << QStringList{"A", "B"};
    QTest::newRow("title with commas and quotes")
        << true << QStringList{R"(Set "1", alto)"} << "P/5/" << QStringList{R"(Set "1", alto = 5)"}
        << QStringList{R"(Set "1", alto)"};
    // Quotes keep the comma inside one value instead of splitting it.
    QTest::newRow("quoted value") << true << QStringList{"A", "B"} << R"(P/"x,y"/2/)" << QStringList{"A = x,y", "B = 2"}
                                  << QStringList{"A", "B"};
}

void TstParametrosPagina::leParametros()
{
    QFETCH(bool, temSecao);
    QFETCH(QStringList, titulos);
    QFETCH(QString, resposta);
    LineStore store;
    store.substitui(Tabela::Estacao, tabela(temSecao ? &titulos : nullptr));
    QTEST(LeParametros(store, PreparaResposta(resposta)), "entradas");
    QTEST(secao3(store), "depois");
    // Nothing else of the table changed.
    QStringList resto = store.linhas(Tabela::Estacao);
    const qsizetype inicio = resto.indexOf(chaveSecao(3));
    // Removes from the section key through its first kFimSecao; the +1 takes the end marker too.
    if (inicio >= 0)
        resto.remove(inicio, resto.indexOf(kFimSecao, inicio) - inicio + 1);
    QCOMPARE(resto, tabela(nullptr));
}

void TstParametrosPagina::titulosNaCarga_data()
{
    QTest::addColumn<QStringList>("tabela");
    QTest::addColumn<QStringList>("titulos");
    const QStringList cinco{"um", "dois", "três", "quatro", "cinco"};
    QTest::newRow("five titles") << tabela(&cinco) << cinco;
    QTest::newRow("no section") << tabela(nullptr) << QStringList{};
    QTest::newRow("empty table") << QStringList{} << QStringList{};
    // Without an end marker, the titles run to the last line of the table.
    QTest::newRow("no end marker: up to the table's end")
        << QStringList{chaveSecao(3), "a", "b"} << QStringList{"a", "b"};
}

void TstParametrosPagina::titulosNaCarga()
{
    QFETCH(QStringList, tabela);
    LineStore store;
    store.substitui(Tabela::Estacao, tabela);
    QTEST(titulosParametros(store), "titulos");
}

// A section #3# that lost its end marker at the end of the table: its titles run to the table's
// end, and a parameter past them gets its default title like any other.
void TstParametrosPagina::secaoSemFim()
{
    LineStore store;
    store.substitui(Tabela::Estacao,
                    {chaveSecao(1), QStringLiteral("02010100"), kFimSecao, chaveSecao(3), QStringLiteral("A")});
    // "A" titles the first value. The second gets "Parâmetro 2", and that title is then stored
    // after A.
    QCOMPARE(LeParametros(store, PreparaResposta(QStringLiteral("P/1/2/"))), (QStringList{"A = 1", "Parâmetro 2 = 2"}));
    QCOMPARE(titulosParametros(store), (QStringList{"A", "Parâmetro 2"}));
}

// Edita replaces or appends a title; Ctrl+Y removes one and the later titles move down.
void TstParametrosPagina::edicaoDeTitulos()
{
    LineStore store;
    const QStringList abc{"A", "B", "C"};
    store.substitui(Tabela::Estacao, tabela(&abc));
    // Positions start at 1: 2 replaces B, and 4 on a list of three appends a fourth title.
    gravaTitulo(store, 2, QStringLiteral("Novo"));
    QCOMPARE(secao3(store), (QStringList{"A", "Novo", "C"}));
    gravaTitulo(store, 4, QStringLiteral("D"));
    QCOMPARE(secao3(store), (QStringList{"A", "Novo", "C", "D"}));
    // Removing the first title moves the others down. Positions 0 and 9 have no title and change
    // nothing.
    apagaTitulo(store, 1);
    QCOMPARE(secao3(store), (QStringList{"Novo", "C", "D"}));
    apagaTitulo(store, 0); // no such parameter: nothing
    apagaTitulo(store, 9);
    QCOMPARE(secao3(store), (QStringList{"Novo", "C", "D"}));

    store.substitui(Tabela::Estacao, tabela(nullptr));
    // With no section #3#, writing a title creates it.
    gravaTitulo(store, 1, QStringLiteral("Primeiro"));
    QCOMPARE(secao3(store), QStringList{"Primeiro"});
}

// A title pasted with a line break and an end mark in it: the station file keeps every title
// after it and its section's end, byte for byte.
void TstParametrosPagina::tituloComControlesNoArquivo()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("Estacao.dat"));
    LineStore store;
    const QStringList abc{"A", "B", "C"};
    store.substitui(Tabela::Estacao, tabela(&abc));
    // CR, LF, 0x05 and the tab are dropped from the title, while blanks, quotes and commas stay.
    // The file shows "Novalinha \"um\", dois" with B, C and the 0x05 end line intact after it.
    gravaTitulo(store, 1, QStringLiteral("Nova\r\nlinha\x05 \"um\", dois\t"));
    // SalvaLista returns 0 when the file is written.
    QCOMPARE(store.SalvaLista(arquivo, Tabela::Estacao), qint16(0));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\x04#1#\r\n02010100\r\n\x05\r\n\x04#2#\r\n\x05\r\n"
                                     "\x04#3#\r\nNovalinha \"um\", dois\r\nB\r\nC\r\n\x05\r\n"));
}

void TstParametrosPagina::comandoEscrita_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("comando");
    // The command is "1,2, ", then k, a comma and the value. The value is taken as given, so its
    // commas and blanks pass through.
    QTest::newRow("third, 120") << 3 << "120"
                                << "1,2, 3,120";
    QTest::newRow("fifth, 120") << 5 << "120"
                                << "1,2, 5,120";
    QTest::newRow("comma kept") << 12 << "1,5"
                                << "1,2, 12,1,5";
    QTest::newRow("blanks kept") << 1 << " 7 "
                                 << "1,2, 1, 7 ";
    // A CR inside the value would end the command there and send the rest as a second command.
    QTest::newRow("pasted CR and a second command") << 3 << "120\r9,9,9,9"
                                                    << "1,2, 3,1209,9,9,9";
    // LF, 0x04, 0x05, DEL and tab are removed from the value, leaving 123.
    QTest::newRow("line feed, section marks, DEL and tab") << 3 << "1\n2\x04\x05\x7f\t3"
                                                           << "1,2, 3,123";
    QTest::newRow("accents and symbols kept") << 2 << "ção°€"
                                              << "1,2, 2,ção°€";
}

void TstParametrosPagina::comandoEscrita()
{
    QFETCH(int, k);
    QFETCH(QString, valor);
    QTEST(::comandoEscrita(k, valor), "comando");
}

void TstParametrosPagina::confirmacao_data()
{
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<bool>("confirmada");
    // Confirmed when "OK" appears anywhere in any letter case, even inside "NOK". Empty text,
    // split letters or an error are not confirmed.
    QTest::newRow("station's answer") << "P5=120 OK\r\n" << true;
    QTest::newRow("small letters") << "ok" << true;
    QTest::newRow("mixed") << "Ok" << true;
    QTest::newRow("inside a word") << "NOK" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("apart") << "O K" << false;
    QTest::newRow("error") << "ERRO" << false;
}

void TstParametrosPagina::confirmacao()
{
    QFETCH(QString, resposta);
    QTEST(escritaConfirmada(resposta), "confirmada");
}

void TstParametrosPagina::marca_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("esperado");
    // The stamp is day/month/year, two spaces, the time and two trailing spaces, the same whatever
    // locale is passed.
    QTest::newRow("pt_BR") << "pt_BR"
                           << "UL: 14/12/2026  09:05:03  ";
    // Portuguese dates whatever the process locale.
    QTest::newRow("C") << "C"
                       << "UL: 14/12/2026  09:05:03  ";
    QTest::newRow("en_US") << "en_US"
                           << "UL: 14/12/2026  09:05:03  ";
}

void TstParametrosPagina::marca()
{
    QFETCH(QString, local);
    const QDateTime quando(QDate(2026, 12, 14), QTime(9, 5, 3));
    QTEST(MarcaUltimaLeitura(quando, QLocale(local)), "esperado");
}

QTEST_APPLESS_MAIN(TstParametrosPagina)
#include "tst_parametrospagina.moc"
