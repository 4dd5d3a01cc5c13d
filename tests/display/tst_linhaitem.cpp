// The display item record: the line builders, the reader, and what stays out of a stored line.

#include "display/itemtela.h"
#include "store/fields.h"

#include <QTest>

Q_DECLARE_METATYPE(ItemTela)

namespace {
// Fills the slots from index 0 in list order; the slots after the list keep their default values.
Condicoes condicoes(std::initializer_list<Condicao> lista)
{
    Condicoes c;
    int i = 0;
    for (const Condicao &x : lista)
        c[i++] = x;
    return c;
}

// Builds the expected item; a kind outside 0 to 2, such as 7, becomes FormaItem::Outra, which is
// how the reader reports such a line.
ItemTela partes(qint16 forma, const QString &posicao, qint16 formato = 0, const QString &unidade = {},
                const Condicoes &cond = {})
{
    ItemTela p;
    p.forma = forma >= 0 && forma <= 2 ? FormaItem(forma) : FormaItem::Outra;
    p.posicao = posicao;
    p.formato = FormatoItem(formato);
    p.unidade = unidade;
    p.condicoes = cond;
    return p;
}

// A conditional item at position 1 with all five slots empty; each slot is written as code, limit
// and text, with a blank before the code and a comma after the text.
const QString kTodasLimpas = QStringLiteral(R"(2,1, 0,"","", 0,"","", 0,"","", 0,"","", 0,"","",)");
} // namespace

class TstLinhaItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monta_data();
    void monta();
    void le_data();
    void le();
    void montaLeMonta_data();
    void montaLeMonta();
    void linhaArmazenada();
    void linhaEnorme();
};

void TstLinhaItem::monta_data()
{
    QTest::addColumn<ItemTela>("partes");
    QTest::addColumn<QString>("linha");

    QTest::newRow("literal") << partes(0, "5", 0, "V") << R"(0,5,"V")";
    QTest::newRow("literal without unit") << partes(0, "1") << R"(0,1,"")";
    QTest::newRow("formatted integer") << partes(1, "3", 0, "A") << R"(1,3,0,"A")";
    QTest::newRow("formatted decimal") << partes(1, "3", 1, "°C") << R"(1,3,1,"°C")";
    // A conditional line carries no unit field.
    QTest::newRow("conditional, all slots cleared") << partes(2, "1") << kTodasLimpas;
    // The unit "ignored" does not appear, empty slot 3 is written as code 0, and each non-negative
    // code keeps its leading blank.
    QTest::newRow("conditional, codes keep their blank")
        << partes(2, "12", 0, "ignored",
                  condicoes(
                      {{3, "10", "Alto"}, {5, "20,5", "Muito alto"}, {0, "", ""}, {1, "0", "Zero"}, {2, "-1", "<0"}}))
        << R"(2,12, 3,"10","Alto", 5,"20,5","Muito alto", 0,"","", 1,"0","Zero", 2,"-1","<0",)";
    // The position is written as typed, with no range check.
    QTest::newRow("position stored as typed, beyond 100") << partes(0, "250") << R"(0,250,"")";
    QTest::newRow("position with blanks and letters as typed") << partes(0, " 7x") << R"(0, 7x,"")";
    QTest::newRow("empty position") << partes(1, "", 0, "") << R"(1,,0,"")";
    QTest::newRow("commas inside quoted texts stay") << partes(0, "2", 0, "m,s") << R"(0,2,"m,s")";
    QTest::newRow("quote kept out of the unit") << partes(0, "2", 0, R"(5" tela)") << R"(0,2,"5 tela")";
    // Both the comma and the quote are dropped from the position, so "1,\"2" becomes "12".
    QTest::newRow("comma and quote kept out of the position") << partes(0, R"(1,"2)") << R"(0,12,"")";
    QTest::newRow("quotes kept out of limit and text") << partes(2, "1", 0, "", condicoes({{1, R"("3")", R"(a "b")"}}))
                                                       << R"(2,1, 1,"3","a b", 0,"","", 0,"","", 0,"","", 0,"","",)";
    // The \x04 and \x05 section marks and the CR LF are dropped, so none of them can split or end
    // a section in the file.
    QTest::newRow("section marks and line breaks kept out") << partes(0,
                                                                      "\x04"
                                                                      "3",
                                                                      0, "a\x05\r\nb")
                                                            << R"(0,3,"ab")";
    // Codes outside 0 to 5 are written back as read: a non-negative code keeps its leading blank,
    // while a negative one has its minus sign in that place.
    QTest::newRow("a code read from a damaged line is written back")
        << partes(2, "1", 0, "", condicoes({{7, "", ""}, {-2, "", ""}}))
        << R"(2,1, 7,"","",-2,"","", 0,"","", 0,"","", 0,"","",)";
    // A kind outside 0 to 2 builds an empty string.
    QTest::newRow("unknown kind builds nothing") << partes(7, "1") << QString();
}

void TstLinhaItem::monta()
{
    QFETCH(ItemTela, partes);
    QFETCH(QString, linha);
    QCOMPARE(MontaLinhaItem(partes), linha);
    // For a conditional item, MontaLinhaCondicional must give the same line as MontaLinhaItem.
    if (partes.forma == FormaItem::Condicional)
        QCOMPARE(MontaLinhaCondicional(partes.posicao, partes.condicoes), linha);
}

void TstLinhaItem::le_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<ItemTela>("partes");

    QTest::newRow("literal") << R"(0,5,"V")" << partes(0, "5", 0, "V");
    QTest::newRow("formatted") << R"(1,3,1,"V")" << partes(1, "3", 1, "V");
    // The page shows one decimal for the format 1 only: any other reads as the integer form.
    QTest::newRow("formatted: any other format is the integer form") << R"(1,3,7,"")" << partes(1, "3", 0, "");
    // "1.4" is not read as 1, so the item reads as an integer format.
    QTest::newRow("formatted: a format near 1 is not 1") << R"(1,3,1.4,"u")" << partes(1, "3", 0, "u");
    // " 1.0", with its blank and decimal point, is read as format 1.
    QTest::newRow("formatted: format 1 with blanks and a point") << R"(1,3, 1.0,"u")" << partes(1, "3", 1, "u");
    QTest::newRow("conditional, all slots cleared") << kTodasLimpas << partes(2, "1");
    const ItemTela cond =
        partes(2, "4", 0, "", condicoes({{3, "10", "Alto"}, {3, "20", "Muito, alto"}, {}, {}, {5, "1", ""}}));
    const QString comVirgula = R"(2,4, 3,"10","Alto", 3,"20","Muito, alto", 0,"","", 0,"","", 5,"1","",)";
    QTest::newRow("conditional with its final comma") << comVirgula << cond;
    // A line without the final comma reads the same as one with it.
    QTest::newRow("conditional without its final comma") << comVirgula.chopped(1) << cond;
    // A code written without its leading blank still reads.
    QTest::newRow("code without its blank")
        << R"(2,4,3,"10","Alto")" << partes(2, "4", 0, "", condicoes({{3, "10", "Alto"}}));
    // Fields that are missing read as empty, and the slots stay empty.
    QTest::newRow("missing fields read empty") << "2,9" << partes(2, "9");
    QTest::newRow("literal without unit field") << "0" << partes(0, "");
    QTest::newRow("empty line is a literal with nothing") << "" << partes(0, "");
    // The unit field is not read for a conditional line; the comma inside the opened quote stays
    // part of the limit, and the text reads empty.
    QTest::newRow("unbalanced quote runs to the end")
        << R"(2,1, 1,"5,"x",)" << partes(2, "1", 0, "", condicoes({{1, "5,", ""}}));
    QTest::newRow("codes outside 0-5 are kept")
        << R"(2,1, 9,"","",-1,"","",)" << partes(2, "1", 0, "", condicoes({{9, "", ""}, {-1, "", ""}}));
    // The kind and position are read, and the rest of the line is ignored.
    QTest::newRow("kind 7 keeps kind and position only") << R"(7,3,"x","y")" << partes(7, "3");
    // The kind " 1.4" is rounded to 1, which is the formatted kind.
    QTest::newRow("kind read as a rounded number") << R"( 1.4,3,0,"u")" << partes(1, "3", 0, "u");
    // A kind that is not a number reads as 0, the literal kind.
    QTest::newRow("kind that is no number reads 0") << R"(x,3,"u")" << partes(0, "3", 0, "u");
}

// Compares field by field rather than the whole item, so a failure names the field that differs.
void TstLinhaItem::le()
{
    QFETCH(QString, linha);
    QFETCH(ItemTela, partes);
    const ItemTela lidas = LeLinhaItem(linha);
    QCOMPARE(lidas.forma, partes.forma);
    QCOMPARE(lidas.posicao, partes.posicao);
    QCOMPARE(lidas.formato, partes.formato);
    QCOMPARE(lidas.unidade, partes.unidade);
    for (int j = 0; j < kCondicoes; ++j) {
        QCOMPARE(lidas.condicoes[j].codigo, partes.condicoes[j].codigo);
        QCOMPARE(lidas.condicoes[j].limite, partes.condicoes[j].limite);
        QCOMPARE(lidas.condicoes[j].texto, partes.condicoes[j].texto);
    }
}

void TstLinhaItem::montaLeMonta_data()
{
    QTest::addColumn<QString>("linha");
    // Lines as a file may hold them: reading and building again gives a clean line, and reading
    // that one and building again gives it unchanged.
    QTest::newRow("literal") << R"(0,5,"V")";
    QTest::newRow("conditional without final comma") << R"(2,4, 3,"10","Alto", 3,"20","B", 0,"","", 0,"","", 0,"","")";
    QTest::newRow("truncated conditional") << R"(2,4, 3,"1)";
    QTest::newRow("garbage") << R"(",",,"""",,1,)";
    QTest::newRow("big codes") << R"(2,1, 99999,"","",-99999)";
    QTest::newRow("formatted with a strange format") << R"(1,2,-3,"u)";
}

// Every row reads to a kind from 0 to 2, so the first build is non-empty; a second read and build
// must give the same line again.
void TstLinhaItem::montaLeMonta()
{
    QFETCH(QString, linha);
    const QString uma = MontaLinhaItem(LeLinhaItem(linha));
    QVERIFY(!uma.isEmpty());
    QCOMPARE(MontaLinhaItem(LeLinhaItem(uma)), uma);
}

void TstLinhaItem::linhaArmazenada()
{
    const QString linha = R"(2,1, 3,"1,5","a,b", 0,"","", 0,"","", 0,"","", 0,"","",)";
    // The stored line is the quoted title, then a comma, then the item line.
    const QString armazenada = MontaLinhaArmazenada(QStringLiteral("Tensão, fase A"), linha);
    QCOMPARE(armazenada, QStringLiteral(R"("Tensão, fase A",)") + linha);
    // The comma inside the quoted title stays part of field 1.
    QCOMPARE(LeCampo(armazenada, 1), QStringLiteral("Tensão, fase A"));
    // The page hands the dialog the line without its title, which drops the final comma.
    const QString semTitulo = ApagaCampo(armazenada, 1);
    // Removing the title also removes the item line's final comma, yet both lines read as the same
    // item.
    QCOMPARE(semTitulo, linha.chopped(1));
    QCOMPARE(LeLinhaItem(semTitulo), LeLinhaItem(linha));
    // The page reads the stored line itself: the same item, with its title.
    ItemTela lido = ItemTela::le(armazenada);
    QCOMPARE(lido.titulo, QStringLiteral("Tensão, fase A"));
    QCOMPARE(lido.forma, FormaItem::Condicional);
    lido.titulo.clear();
    QCOMPARE(lido, LeLinhaItem(linha));
    // A quote in the title is dropped before it is quoted.
    QCOMPARE(MontaLinhaArmazenada(QStringLiteral(R"(a"b)"), QStringLiteral("0,1,\"\"")),
             QStringLiteral(R"("ab",0,1,"")"));
}

void TstLinhaItem::linhaEnorme()
{
    // A 100,000-character damaged line reads without trouble, and what can be read is kept.
    const QString texto(100000, u'x');
    // The limit holds 100,000 characters and the text is "y"; the last four slots are missing.
    const QString linha = QStringLiteral("2,3, 1,\"") + texto + QStringLiteral("\",\"y\"");
    const ItemTela p = LeLinhaItem(linha);
    QCOMPARE(p.forma, FormaItem::Condicional);
    QCOMPARE(p.condicoes[0].codigo, qint16(1));
    QCOMPARE(p.condicoes[0].limite.size(), 100000);
    QCOMPARE(p.condicoes[0].texto, QStringLiteral("y"));
    // A line of 100,000 commas reads with an empty position.
    QCOMPARE(LeLinhaItem(QString(100000, u',')).posicao, QString());
}

QTEST_GUILESS_MAIN(TstLinhaItem)
#include "tst_linhaitem.moc"
