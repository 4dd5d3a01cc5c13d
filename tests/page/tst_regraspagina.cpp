// The display rules of the custom page, the prepared answer they read, and the item lists and
// row window built from section #2#.

#include "page/valoritem.h"
#include "page/itenspagina.h"
#include "page/resposta.h"
#include "store/fields.h"
#include "store/linestore.h"

#include <QTest>

// Each slot ending in _data fills a table of named rows, and QtTest runs the slot of the same name
// once per row, with QFETCH and QTEST reading that row's columns.
class TstRegrasPagina : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void preparaResposta_data();
    void preparaResposta();
    void camposComoLeCampo_data();
    void camposComoLeCampo();
    void valorItem_data();
    void valorItem();
    void formas_data();
    void formas();
    void avaliaCondicao_data();
    void avaliaCondicao();
    void exemploDoBloco();
    void carregaItens_data();
    void carregaItens();
    void janelaDeLinhas_data();
    void janelaDeLinhas();
    void secaoGrande();
};

void TstRegrasPagina::preparaResposta_data()
{
    // The columns are the raw station answer, the number of slashes in it, the record with every
    // slash turned into a comma, and how many values the record holds.
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<int>("barras");
    QTest::addColumn<QString>("registro");
    QTest::addColumn<int>("quantidade");

    // Each row expects the quantity to be the slash count minus one, and never below zero. Here CR
    // LF is dropped, four slashes leave "V" and three values, so 4 - 1 = 3.
    QTest::newRow("three values") << "V/10/20/30/\r\n" << 4 << "V,10,20,30," << 3;
    // With no final slash, the text after the last slash ("30") is not counted: 3 slashes give 2
    // values.
    QTest::newRow("no final slash: two") << "P/10/20/30" << 3 << "P,10,20,30" << 2;
    // Blanks, CR and LF are removed wherever they stand, so " 1 0" joins to "10" and "\r2\n0 " to
    // "20", while the count still comes from the 3 slashes.
    QTest::newRow("blanks CR LF anywhere") << " V / 1 0/\r2\n0 /" << 3 << "V,10,20," << 2;
    // A comma inside a value becomes an extra field in the record ("1" and "5"), but the quantity
    // still follows the slashes: 3 - 1 = 2.
    QTest::newRow("commas split, not counted") << "V/1,5/2/" << 3 << "V,1,5,2," << 2;
    QTest::newRow("empty") << "" << 0 << "" << 0;
    QTest::newRow("one slash") << "ERRO/" << 1 << "ERRO," << 0;
    QTest::newRow("no slash") << "ERRO\r\n" << 0 << "ERRO" << 0;
    // Only blanks, CR and LF are stripped. A tab stays inside the value.
    QTest::newRow("tab kept") << "V/\t1/" << 2 << "V,\t1," << 1;
}

void TstRegrasPagina::preparaResposta()
{
    QFETCH(QString, resposta);
    const RespostaPreparada r = PreparaResposta(resposta);
    QTEST(r.barras, "barras");
    QTEST(r.registro, "registro");
    QTEST(r.quantidade(), "quantidade");
}

void TstRegrasPagina::camposComoLeCampo_data()
{
    QTest::addColumn<QString>("registro");
    QTest::newRow("plain") << "a,b,,c";
    QTest::newRow("trailing comma") << "a,b,";
    QTest::newRow("empty") << "";
    QTest::newRow("quoted with comma") << R"("a,b",c)";
    QTest::newRow("text after closing quote") << R"("a"x,b)";
    QTest::newRow("unclosed quote") << R"(a,"b,c)";
    QTest::newRow("quote inside a field") << R"(a"b,c)";
    QTest::newRow("conditional line") << R"("Nível",2,4, 2,"10","Baixo", 5,"10","Normal", 3,"90","Alto")";
}

// Checks that the list splitter and LeCampo agree on each field. The loop runs two positions past
// the last field, so LeCampo must give an empty string there.
void TstRegrasPagina::camposComoLeCampo()
{
    QFETCH(QString, registro);
    const QStringList campos = camposRegistro(registro);
    // LeCampo numbers its fields from 1, hence campos[k - 1].
    for (int k = 1; k <= campos.size() + 2; ++k)
        QCOMPARE(k <= campos.size() ? campos[k - 1] : QString(), LeCampo(registro, k));
}

// One stored line against one answer: the text its row shows.
void TstRegrasPagina::valorItem_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QString>("separador");
    QTest::addColumn<QString>("esperado");

    // After the preamble "V", positions 1 to 8 hold 10, 20, 30, 25.75, -0.5, 7.9, an empty value
    // and "abc". The ninth slash closes "abc", so position 9 is past the block.
    const QString bloco = QStringLiteral("V/10/20/30/25.75/-0.5/7.9//abc/\r\n");
    // Kind 0 shows the value as it stands, with field 4 appended without a blank: "20" + "A".
    QTest::newRow("literal with unit") << R"("T",0,2,"A")" << bloco << ","
                                       << "20A";
    QTest::newRow("literal keeps the text") << R"("T",0,8,"")" << bloco << ","
                                            << "abc";
    // An empty literal value still gets its unit, so only "x" shows.
    QTest::newRow("literal of an empty field") << R"("T",0,7,"x")" << bloco << ","
                                               << "x";
    // For kind 1, field 4 = 1 picks the decimal form and field 5 is the unit. 25.75 rounds to the
    // nearest tenth, 25.8, and is written with the given separator.
    QTest::newRow("decimal pt_BR") << R"("T",1,4,1," °C")" << bloco << ","
                                   << "25,8 °C";
    QTest::newRow("decimal C locale") << R"("T",1,4,1,"")" << bloco << "."
                                      << "25.8";
    // A whole value keeps its separator with no digit after it ("30,"), and the unit follows
    // directly.
    QTest::newRow("decimal whole keeps separator") << R"("T",1,3,1,"V")" << bloco << ","
                                                   << "30,V";
    // No zero is written before the separator: -0.5 becomes "-,5".
    QTest::newRow("decimal below one") << R"("T",1,5,1,"")" << bloco << ","
                                       << "-,5";
    // The integer form takes the floor and puts a blank where a minus would go: 7.9 gives " 7" and
    // -0.5 gives "-1".
    QTest::newRow("integer of 7.9") << R"("T",1,6,0,"")" << bloco << ","
                                    << " 7";
    QTest::newRow("integer of -0.5") << R"("T",1,5,0,"")" << bloco << ","
                                     << "-1";
    // Any format other than 1 selects the integer form: 25.75 gives " 25", then the unit "h".
    QTest::newRow("integer format other than 1") << R"("T",1,4,3,"h")" << bloco << ","
                                                 << " 25h";
    // An empty value is read as 0, and the decimal form of 0 is the separator alone.
    QTest::newRow("empty value reads 0") << R"("T",1,7,1,"")" << bloco << ","
                                         << ",";
    QTest::newRow("no number reads 0") << R"("T",1,8,0,"")" << bloco << ","
                                       << " 0";
    // Positions 9, "x", 0, negative numbers, 40000 and 32767 all give "Sem Registro", as does any
    // position that names no value of the block.
    QTest::newRow("position past the block") << R"("T",0,9,"")" << bloco << ","
                                             << "Sem Registro";
    QTest::newRow("last position") << R"("T",0,8,"")" << bloco << ","
                                   << "abc";
    QTest::newRow("position not a number") << R"("T",0,x,"")" << bloco << ","
                                           << "Sem Registro";
    QTest::newRow("position 0 is the preamble") << R"("T",0,0,"")" << bloco << ","
                                                << "Sem Registro";
    QTest::newRow("position negative") << R"("T",0,-2,"")" << bloco << ","
                                       << "Sem Registro";
    QTest::newRow("position beyond 16 bits") << R"("T",0,40000,"")" << bloco << ","
                                             << "Sem Registro";
    QTest::newRow("position 32767 has no room") << R"("T",0,32767,"")" << bloco << ","
                                                << "Sem Registro";
    // Blanks around the position number are accepted.
    QTest::newRow("position with blanks") << R"("T",0, 2 ,"")" << bloco << ","
                                          << "20";
    // The position is read as an integer, rounded first: nearest, halves to even.
    QTest::newRow("position 0.7 is 1") << R"("T",0,0.7,"")" << bloco << ","
                                       << "10";
    // 0.5 rounds to 0 (halves to even), which is the preamble, so no value is shown.
    QTest::newRow("position 0.5 is 0") << R"("T",0,0.5,"")" << bloco << ","
                                       << "Sem Registro";
    QTest::newRow("position 1.5 is 2") << R"("T",1,1.5,0,"")" << bloco << ","
                                       << " 20";
    QTest::newRow("position 2.5 is 2") << R"("T",0,2.5,"")" << bloco << ","
                                       << "20";
    // 8.4 rounds to 8, the last value. 8.6 rounds to 9, one past the block.
    QTest::newRow("position 8.4 is the last") << R"("T",0,8.4,"")" << bloco << ","
                                              << "abc";
    QTest::newRow("position 8.6 is past the block") << R"("T",0,8.6,"")" << bloco << ","
                                                    << "Sem Registro";
    // A kind other than 0, 1 or 2 shows the raw value without the unit.
    QTest::newRow("unknown kind shows the value") << R"("T",7,2,"A")" << bloco << ","
                                                  << "20";
    // One reading of the kind for the page and the dialog: an integer, as the dialog shows it.
    QTest::newRow("kind 1.4 is formatted") << R"("T",1.4,2,1,"A")" << bloco << ","
                                           << "20,A";
    // An empty answer or one with no slash has no values at all, so even position 1 gives "Sem
    // Registro".
    QTest::newRow("empty answer") << R"("T",0,1,"")"
                                  << ""
                                  << ","
                                  << "Sem Registro";
    QTest::newRow("no slash at all") << R"("T",0,1,"")"
                                     << "ERRO"
                                     << ","
                                     << "Sem Registro";
    // Quotes keep "a,b" as a single value, so "x" stays at position 2.
    QTest::newRow("quoted value with comma") << R"("T",0,1,"")"
                                             << R"(V/"a,b"/x/)"
                                             << ","
                                             << "a,b";
    QTest::newRow("value after a quoted one") << R"("T",0,2,"")"
                                              << R"(V/"a,b"/x/)"
                                              << ","
                                              << "x";
    // Without quotes, "1,5" splits into two values and "2" moves to position 3.
    QTest::newRow("comma moves later values") << R"("T",0,2,"")"
                                              << "V/1,5/2/"
                                              << ","
                                              << "5";

    // Kind 2 reads position 1 and then five triples of code, limit and text. Code 3 is true when
    // the value is above the limit, and code 0 is unused.
    const QString nivel =
        QStringLiteral(R"("Nível",2,1, 3,"10","Alto", 3,"20","Muito alto", 0,"","", 0,"","", 0,"","",)");
    // 25 is above both 10 and 20. The later true triple gives the text.
    QTest::newRow("conditional last true wins") << nivel << "V/25/"
                                                << ","
                                                << "Muito alto";
    QTest::newRow("conditional first only") << nivel << "V/15/"
                                            << ","
                                            << "Alto";
    // 5 is above neither limit, so no triple holds and the text is empty.
    QTest::newRow("conditional none") << nivel << "V/5/"
                                      << ","
                                      << "";
    // The trailing comma after the last triple is optional.
    QTest::newRow("conditional without final comma") << nivel.chopped(1) << "V/25/"
                                                     << ","
                                                     << "Muito alto";
    // Code 1 compares numbers, not text: "10.0" equals 10, but 10.01 does not.
    const QString igual = QStringLiteral(R"("Eq",2,1, 1,"10","igual", 0,"","", 0,"","", 0,"","", 0,"","")");
    QTest::newRow("equal 10") << igual << "V/10/"
                              << ","
                              << "igual";
    QTest::newRow("equal 10.0") << igual << "V/10.0/"
                                << ","
                                << "igual";
    QTest::newRow("equal 10.01") << igual << "V/10.01/"
                                 << ","
                                 << "";
    // Triples with code 0 are skipped even when their limit would match.
    QTest::newRow("all unused") << R"("N",2,1, 0,"1","a", 0,"1","b", 0,"1","c", 0,"1","d", 0,"1","e",)"
                                << "V/1/"
                                << ","
                                << "";
    // An empty value compares as 0, so code 1 against "0" holds.
    QTest::newRow("empty value compares as 0") << R"("Z",2,1, 1,"0","zero", 0,"","", 0,"","", 0,"","", 0,"","",)"
                                               << "V//"
                                               << ","
                                               << "zero";
    // Code 9 is never true. Code 4 (below or equal) holds for -3 against 0.
    QTest::newRow("unknown code never true") << R"("U",2,1, 9,"0","nove", 4,"0","menor", 0,"","", 0,"","", 0,"","",)"
                                             << "V/-3/"
                                             << ","
                                             << "menor";
}

void TstRegrasPagina::valorItem()
{
    QFETCH(QString, linha);
    QFETCH(QString, resposta);
    QFETCH(QString, separador);
    // Inside this member the name valorItem finds the slot first, so the free function is reached
    // with the global scope operator.
    const ItemTela item = ItemTela::le(linha);
    // Only the first character of the separator column is passed.
    QTEST(::valorItem(item, PreparaResposta(resposta), separador.front()), "esperado");
}

void TstRegrasPagina::formas_data()
{
    // Each value is checked in the integer form and in the decimal form with a comma and with a
    // point.
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("inteira");
    QTest::addColumn<QString>("decimalBr");
    QTest::addColumn<QString>("decimalC");

    // A non-negative value gets a leading blank in the integer form. A whole value keeps the bare
    // separator in the decimal form.
    QTest::newRow("whole") << 12.0 << " 12"
                           << "12,"
                           << "12.";
    QTest::newRow("half") << 0.5 << " 0"
                          << ",5"
                          << ".5";
    QTest::newRow("zero") << 0.0 << " 0"
                          << ","
                          << ".";
    // Negative zero prints like zero, with no minus sign.
    QTest::newRow("negative zero") << -0.0 << " 0"
                                   << ","
                                   << ".";
    QTest::newRow("7.9") << 7.9 << " 7"
                         << "7,9"
                         << "7.9";
    QTest::newRow("-0.5") << -0.5 << "-1"
                          << "-,5"
                          << "-.5";
    // Floor, not truncation: -2.5 becomes -3 in the integer form.
    QTest::newRow("-2.5") << -2.5 << "-3"
                          << "-2,5"
                          << "-2.5";
    QTest::newRow("25.7") << 25.7 << " 25"
                          << "25,7"
                          << "25.7";
    QTest::newRow("nearest tenth up") << 12.36 << " 12"
                                      << "12,4"
                                      << "12.4";
    // The integer form floors 9.96 to 9, while rounding to the nearest tenth carries the decimal
    // form up to "10,".
    QTest::newRow("rounds to whole") << 9.96 << " 9"
                                     << "10,"
                                     << "10.";
    // -0.04 floors to -1, but rounds to a tenth of zero, which prints with no sign.
    QTest::newRow("tiny negative") << -0.04 << "-1"
                                   << ","
                                   << ".";
    // Large values are printed in full digits, not in exponent form.
    QTest::newRow("many digits") << 1e20 << " 100000000000000000000"
                                 << "100000000000000000000,"
                                 << "100000000000000000000.";
    // The floor moves the integer form down to -123457, while rounding to a tenth brings the
    // decimal form back to -123456.
    QTest::newRow("negative, rounds to whole") << -123456.04 << "-123457"
                                               << "-123456,"
                                               << "-123456.";
}

void TstRegrasPagina::formas()
{
    QFETCH(double, valor);
    QTEST(formaInteira(valor), "inteira");
    QTEST(formaDecimal(valor, u','), "decimalBr");
    QTEST(formaDecimal(valor, u'.'), "decimalC");
}

void TstRegrasPagina::avaliaCondicao_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<double>("limite");
    QTest::addColumn<bool>("esperado");
    // For each code, the expected result with the value below, equal to and above the limit. Code
    // 1 is equal, 2 below, 3 above, 4 below or equal and 5 above or equal. Codes 0, 6 and -1 are
    // never true.
    const struct
    {
        int codigo;
        bool menor, igual, maior;
    } casos[] = {{0, false, false, false}, {1, false, true, false},  {2, true, false, false},
                 {3, false, false, true},  {4, true, true, false},   {5, false, true, true},
                 {6, false, false, false}, {-1, false, false, false}};
    // Each code gives three rows, with 9, 10 and 11 against the limit 10. The code is printed into
    // each row's name.
    for (const auto &c : casos) {
        QTest::addRow("code %d, value below", c.codigo) << 9.0 << c.codigo << 10.0 << c.menor;
        QTest::addRow("code %d, value equal", c.codigo) << 10.0 << c.codigo << 10.0 << c.igual;
        QTest::addRow("code %d, value above", c.codigo) << 11.0 << c.codigo << 10.0 << c.maior;
    }
}

void TstRegrasPagina::avaliaCondicao()
{
    QFETCH(double, valor);
    QFETCH(int, codigo);
    QFETCH(double, limite);
    // The code is narrowed to qint16, the type AvaliaCondicao takes.
    QTEST(AvaliaCondicao(valor, qint16(codigo), limite), "esperado");
}

// The worked example: three positions, four items, one of them past the block.
void TstRegrasPagina::exemploDoBloco()
{
    // "a" is a literal of position 2 with unit A. "b" is the decimal of position 3. "c" is the
    // integer of position 1. "d" reads position 4, past a three-value block. "e" holds when
    // position 1 is above 5. In "f" every triple is unused.
    ItensPagina itens =
        ItensPagina::deLinhas({QStringLiteral(R"("a",0,2,"A")"), QStringLiteral(R"("b",1,3,1,"V")"),
                               QStringLiteral(R"("c",1,1,0,"")"), QStringLiteral(R"("d",0,4,"")"),
                               QStringLiteral(R"("e",2,1, 3,"5","alto", 0,"","", 0,"","", 0,"","", 0,"","",)"),
                               QStringLiteral(R"("f",2,1, 0,"","", 0,"","", 0,"","", 0,"","", 0,"","",)")});
    // Before any block is applied, every item shows "0".
    QCOMPARE(itens.valores(), QStringList(6, QStringLiteral("0")));
    const RespostaPreparada bloco = PreparaResposta(QStringLiteral("P/10/20/30/"));
    itens.aplicaBloco(bloco, u',');
    QCOMPARE(itens.valores(), (QStringList{QStringLiteral("20A"), QStringLiteral("30,V"), QStringLiteral(" 10"),
                                           QStringLiteral("Sem Registro"), QStringLiteral("alto"), QString()}));
    QCOMPARE(itens.titulos(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                           QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}));
    // One entry per value of the block, numbered from 1.
    QCOMPARE(posicoesBloco(bloco), (QStringList{QStringLiteral("Posição 1 = 10"), QStringLiteral("Posição 2 = 20"),
                                                QStringLiteral("Posição 3 = 30")}));
    // The initial list has 86 entries without values and does not depend on any block.
    const QStringList iniciais = posicoesIniciais();
    QCOMPARE(iniciais.size(), 86);
    QCOMPARE(iniciais.front(), QStringLiteral("Posição 1"));
    QCOMPARE(iniciais.back(), QStringLiteral("Posição 86"));

    // An empty answer: every item "Sem Registro", no positions.
    itens.aplicaBloco(PreparaResposta(QString()), u',');
    // Applying a new block replaces every earlier value, not only the ones it names.
    QCOMPARE(itens.valores(), QStringList(6, QStringLiteral("Sem Registro")));
    QVERIFY(posicoesBloco(PreparaResposta(QString())).isEmpty());
}

// Station tables written with "|" between lines; <S> and <E> stand for the key of section #2#
// and the end marker.
void TstRegrasPagina::carregaItens_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QStringList>("linhas");

    // Only the lines between the section #2# key and the first end marker after it are items. The
    // sections before and after are ignored.
    QTest::newRow("three items") << "<K1>|x|<E>|<S>|\"a\",0,1,\"\"|\"b\",0,2,\"\"|\"c\",0,3,\"\"|<E>|<K3>|<E>"
                                 << QStringList{R"("a",0,1,"")", R"("b",0,2,"")", R"("c",0,3,"")"};
    QTest::newRow("empty section") << "<S>|<E>" << QStringList{};
    QTest::newRow("no section") << "<K1>|x|<E>" << QStringList{};
    QTest::newRow("empty table") << "" << QStringList{};
    // Without an end marker the items run to the end of the table, so the key of section #3# and
    // its line become items too.
    QTest::newRow("no end marker: to the table's end") << "<S>|a|b|<K3>|t" << QStringList{"a", "b", "\x04#3#", "t"};
    QTest::newRow("header is the last line") << "x|<S>" << QStringList{};
    // A line that merely contains the key opens the section, and loading stops at the first end
    // marker, so "b" is left out.
    QTest::newRow("header found by containment") << "junk<S>junk|a|<E>|b" << QStringList{"a"};
    QTest::newRow("stray lines before the header") << "a|b|<S>|c|<E>" << QStringList{"c"};
    // A blank line and a line with nothing quoted are kept as items, with an empty title or the
    // whole line as the title.
    QTest::newRow("blank and odd lines are items") << "<S>||nothing quoted|<E>" << QStringList{"", "nothing quoted"};
}

void TstRegrasPagina::carregaItens()
{
    QFETCH(QString, tabela);
    QFETCH(QStringList, linhas);
    // QString::replace changes the string in place and returns it, so the placeholders become the
    // real keys in one chain before the split.
    tabela.replace(QStringLiteral("<S>"), chaveSecao(2))
        .replace(QStringLiteral("<K1>"), chaveSecao(1))
        .replace(QStringLiteral("<K3>"), chaveSecao(3))
        .replace(QStringLiteral("<E>"), kFimSecao);
    // Splitting an empty string yields one empty line, which would load as an item, so the empty
    // table is given as an empty list.
    const QStringList tab = tabela.isEmpty() ? QStringList{} : tabela.split(u'|');
    const ItensPagina itens = ItensPagina::CarregaItens(tab);
    QCOMPARE(itens.linhas(), linhas);
    QCOMPARE(itens.tamanho(), linhas.size());
    QCOMPARE(itens.valores(), QStringList(linhas.size(), QStringLiteral("0")));
    QStringList titulos;
    // The expected titles are field 1 of each line, read by the same LeCampo.
    for (const QString &l : std::as_const(linhas))
        titulos << LeCampo(l, 1);
    QCOMPARE(itens.titulos(), titulos);
}

void TstRegrasPagina::janelaDeLinhas_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("maximo");
    QTest::addColumn<int>("v");
    QTest::addColumn<QStringList>("visiveis"); // the 13 rows' titles, "" past the end

    // Titles t<primeiro> to t<ultimo>, padded with empty strings to the 13 visible rows.
    auto linhas = [](int primeiro, int ultimo) {
        QStringList l;
        for (int i = primeiro; i <= ultimo; ++i)
            l << QStringLiteral("t%1").arg(i);
        while (l.size() < 13)
            l << QString();
        return l;
    };
    // The scroll range is 1-based and its maximum is max(1, n - 12): 14 items give 2, 30 give 18.
    // At value v the first row shows item v.
    QTest::newRow("no items") << 0 << 1 << 1 << linhas(1, 0);
    QTest::newRow("five items") << 5 << 1 << 1 << linhas(1, 5);
    QTest::newRow("thirteen: nothing to scroll") << 13 << 1 << 1 << linhas(1, 13);
    QTest::newRow("fourteen at 1") << 14 << 2 << 1 << linhas(1, 13);
    QTest::newRow("fourteen at 2") << 14 << 2 << 2 << linhas(2, 14);
    QTest::newRow("thirty at the end") << 30 << 18 << 18 << linhas(18, 30);
}

void TstRegrasPagina::janelaDeLinhas()
{
    QFETCH(int, n);
    QFETCH(int, v);
    QFETCH(QStringList, visiveis);
    QStringList linhas;
    for (int i = 1; i <= n; ++i)
        linhas << QStringLiteral(R"("t%1",0,%1,"")").arg(i);
    const ItensPagina itens = ItensPagina::deLinhas(linhas);
    QTEST(ItensPagina::maximoRolagem(n), "maximo");
    for (int linha = 0; linha < ItensPagina::kLinhasVisiveis; ++linha) {
        QCOMPARE(itens.tituloLinha(v, linha), visiveis[linha]);
        // A row past the last item shows an empty value, not "0".
        QCOMPARE(itens.valorLinha(v, linha), visiveis[linha].isEmpty() ? QString() : QStringLiteral("0"));
    }
}

// A section #2# of thousands of items loads whole, in order, and reads one value each.
void TstRegrasPagina::secaoGrande()
{
    QStringList tabela{chaveSecao(2)};
    for (int i = 1; i <= 5000; ++i)
        tabela << QStringLiteral(R"("item %1",1,%2,1,"")").arg(i).arg((i - 1) % 300 + 1);
    tabela << kFimSecao;
    ItensPagina itens = ItensPagina::CarregaItens(tabela);
    QCOMPARE(itens.tamanho(), 5000);
    QString resposta = QStringLiteral("V/");
    // The answer "V/1/2/.../200/" holds 200 values, value k at position k.
    for (int k = 1; k <= 200; ++k)
        resposta += QString::number(k) + u'/';
    itens.aplicaBloco(PreparaResposta(resposta), u',');
    QCOMPARE(itens.valores().size(), 5000);
    // Item 1 reads 1 and shows "1,". Item 200 (index 199) reads 200. Item 201 reads position 201,
    // past the 200 values, and shows "Sem Registro".
    QCOMPARE(itens.valores()[0], QStringLiteral("1,"));
    QCOMPARE(itens.valores()[199], QStringLiteral("200,"));
    QCOMPARE(itens.valores()[200], QStringLiteral("Sem Registro"));
    QCOMPARE(itens.titulos().back(), QStringLiteral("item 5000"));
}

// Nothing here uses widgets, so the test runs without an application object.
QTEST_APPLESS_MAIN(TstRegrasPagina)
#include "tst_regraspagina.moc"
