// Comma-separated records with quoted texts, fixed-position digit strings and file names.

#include "store/fields.h"

#include <QTest>

// Data-driven Qt Test cases for the record and text helpers. Each *_data slot declares columns and
// rows, and the slot of the same name fetches one row at a time and compares the helper's result
// with the expected column.
class TstFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leCampo_data();
    void leCampo();
    void apagaCampo_data();
    void apagaCampo();
    void sobrepoeTexto_data();
    void sobrepoeTexto();
    void substituiTexto_data();
    void substituiTexto();
    void contaOcorrencias_data();
    void contaOcorrencias();
    void nomeBase_data();
    void nomeBase();
};

// Fields are numbered from 1 and split at commas. A field whose first character is a quote runs to
// the next quote, so commas inside it do not split, and the quotes are dropped. Anything between
// that closing quote and the next comma is thrown away, and blanks are kept as they are. A field
// number below 1 or past the last field gives an empty string, the same answer as a field that is
// really empty, so a caller cannot tell the two apart from the result.
void TstFields::leCampo_data()
{
    QTest::addColumn<QString>("registro");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("campo");

    // Splits into five fields: " 3", "0042", "5551234", " 1" and "ATDT". The rows below pick
    // fields 1, 2, 4 and 5.
    const QString estacao = R"( 3,"0042","5551234", 1,"ATDT")";
    QTest::newRow("station record, number keeps its blank") << estacao << 1 << " 3";
    QTest::newRow("station record, quoted identifier") << estacao << 2 << "0042";
    QTest::newRow("station record, field 4") << estacao << 4 << " 1";
    QTest::newRow("station record, last field") << estacao << 5 << "ATDT";
    QTest::newRow("comma inside quotes") << R"( 3,"A,B",,x)" << 2 << "A,B";
    QTest::newRow("field after a quoted comma") << R"( 3,"A,B",,x)" << 4 << "x";
    QTest::newRow("two commas give an empty field") << "A,,B" << 2 << "";
    QTest::newRow("field 3 after an empty one") << "A,,B" << 3 << "B";
    QTest::newRow("trailing comma gives an empty last field") << "A," << 2 << "";
    QTest::newRow("empty record") << "" << 1 << "";
    QTest::newRow("junk after the closing quote is skipped") << R"("AB"xy,C)" << 1 << "AB";
    QTest::newRow("next field after the junk") << R"("AB"xy,C)" << 2 << "C";
    // The quote follows a blank, so it is not the field's first character and opens nothing. The
    // inner comma splits, giving field 2 as blank-quote-B and field 3 as C-quote.
    QTest::newRow("blank then quote is not a quoted text") << R"(A, "B,C")" << 2 << " \"B";
    QTest::newRow("the rest of it") << R"(A, "B,C")" << 3 << "C\"";
    // With no closing quote the field swallows the rest of the record, commas included, so no
    // field 3 exists.
    QTest::newRow("unclosed quote runs to the end") << R"(A,"B,C)" << 2 << "B,C";
    QTest::newRow("nothing after an unclosed quote") << R"(A,"B,C)" << 3 << "";
    QTest::newRow("field number 0") << "A,B" << 0 << "";
    QTest::newRow("negative field number") << "A,B" << -3 << "";
    QTest::newRow("past the last field") << "A,B" << 3 << "";
    QTest::newRow("empty quoted text") << R"("",B)" << 1 << "";
}

void TstFields::leCampo()
{
    QFETCH(QString, registro);
    QFETCH(int, n);
    QFETCH(QString, campo);
    QCOMPARE(LeCampo(registro, n), campo);
}

// Deleting a field also takes out one comma so that no empty field is left behind: the comma after
// it, or the one before it when it is the last field. A quoted field goes as a whole, with any
// comma inside it. Field numbers below 1 or past the end return the record unchanged.
void TstFields::apagaCampo_data()
{
    QTest::addColumn<QString>("registro");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("resultado");

    QTest::newRow("middle field") << "A,B,C" << 2 << "A,C";
    // The expected result also loses the record's trailing comma: removing field 1 leaves 0,1
    // rather than 0,1 followed by a comma.
    QTest::newRow("quoted title and the final comma") << R"("T",0,1,)" << 1 << "0,1";
    QTest::newRow("last quoted field takes its comma") << R"("A","B")" << 2 << R"("A")";
    QTest::newRow("quoted field holding a comma") << R"("T,U", 5,x)" << 1 << " 5,x";
    QTest::newRow("last unquoted field") << "A,B" << 2 << "A";
    QTest::newRow("first of two") << "A,B" << 1 << "B";
    QTest::newRow("only field") << "A" << 1 << "";
    QTest::newRow("empty last field") << "A,B," << 3 << "A,B";
    // The unclosed quote makes field 2 run to the end, so deleting it leaves only A, with the
    // comma before it gone.
    QTest::newRow("unclosed quote takes the rest") << R"(A,"B,C)" << 2 << "A";
    QTest::newRow("field number 0 changes nothing") << "A,B" << 0 << "A,B";
    QTest::newRow("past the last field changes nothing") << "A,B" << 5 << "A,B";
}

void TstFields::apagaCampo()
{
    QFETCH(QString, registro);
    QFETCH(int, n);
    QFETCH(QString, resultado);
    QCOMPARE(ApagaCampo(registro, n), resultado);
}

// Overlays the piece on the text from a 1-based position without changing the text's length. If
// the piece would run past the end, it is shifted left to end on the last character. A position
// below 1 counts as 1. A piece longer than the text replaces it entirely, which is the only case
// where the length changes.
void TstFields::sobrepoeTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("peca");
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QString>("resultado");

    QTest::newRow("inside") << "00000000"
                            << "7" << 4 << "00070000";
    QTest::newRow("at the start") << "0000"
                                  << "12" << 1 << "1200";
    // A two-character piece at position 4 of a four-character text would need positions 4 and 5,
    // so it is moved to positions 3 and 4.
    QTest::newRow("runs past the end: moves to the end") << "0000"
                                                         << "12" << 4 << "0012";
    // A position near the top of the int range must still clamp to the end.
    QTest::newRow("far past the end") << "0000"
                                      << "1" << 2000000000 << "0001";
    QTest::newRow("position below 1 counts as 1") << "0000"
                                                  << "9" << -5 << "9000";
    QTest::newRow("piece longer than the text") << "0000"
                                                << "ABCDE" << 2 << "ABCDE";
    QTest::newRow("empty piece") << "0000"
                                 << "" << 3 << "0000";
    QTest::newRow("same length") << "0000"
                                 << "1234" << 3 << "1234";
}

void TstFields::sobrepoeTexto()
{
    QFETCH(QString, texto);
    QFETCH(QString, peca);
    QFETCH(int, posicao);
    QFETCH(QString, resultado);
    QCOMPARE(SobrepoeTexto(texto, peca, posicao), resultado);
}

// Replaces each occurrence, scanning left to right with matches not overlapping, and resumes after
// the inserted text, so a replacement that contains the search text is not searched again.
// Matching is case-sensitive, and an empty search text leaves the text unchanged.
void TstFields::substituiTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("procura");
    QTest::addColumn<QString>("troca");
    QTest::addColumn<QString>("resultado");

    QTest::newRow("adjacent blanks removed") << "A  B"
                                             << " "
                                             << ""
                                             << "AB";
    QTest::newRow("separators") << "1/2/3"
                                << "/"
                                << ","
                                << "1,2,3";
    // The scan restarts after each inserted aa, so aba gives aabaa instead of growing forever.
    QTest::newRow("replacement holds the find text") << "aba"
                                                     << "a"
                                                     << "aa"
                                                     << "aabaa";
    // The match at position 1 uses the first two a's, and the lone third a cannot match, giving
    // ba.
    QTest::newRow("overlapping candidates, left first") << "aaa"
                                                        << "aa"
                                                        << "b"
                                                        << "ba";
    QTest::newRow("empty find text") << "abc"
                                     << ""
                                     << "x"
                                     << "abc";
    QTest::newRow("not found") << "abc"
                               << "z"
                               << "x"
                               << "abc";
    QTest::newRow("case counts") << "aA"
                                 << "a"
                                 << "x"
                                 << "xA";
}

void TstFields::substituiTexto()
{
    QFETCH(QString, texto);
    QFETCH(QString, procura);
    QFETCH(QString, troca);
    QFETCH(QString, resultado);
    QCOMPARE(SubstituiTexto(texto, procura, troca), resultado);
}

// Counts occurrences from a 1-based start position, not overlapping, so aaaa holds aa twice and
// aaa holds it once. A start below 1 counts as 1, a start past the end gives 0, and an empty
// search text gives 0.
void TstFields::contaOcorrencias_data()
{
    QTest::addColumn<int>("inicio");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("procura");
    QTest::addColumn<int>("conta");

    QTest::newRow("separators") << 1 << "1/2/3/"
                                << "/" << 3;
    QTest::newRow("no overlap, even") << 1 << "aaaa"
                                      << "aa" << 2;
    QTest::newRow("no overlap, odd") << 1 << "aaa"
                                     << "aa" << 1;
    // From position 3 of 1/2/3/ the text looked at is 2/3/, which holds two slashes.
    QTest::newRow("from a later start") << 3 << "1/2/3/"
                                        << "/" << 2;
    QTest::newRow("start below 1") << -4 << "1/2"
                                   << "/" << 1;
    QTest::newRow("start past the end") << 9 << "1/2"
                                        << "/" << 0;
    // Position 4 is one past the three-character text, so nothing is left to search.
    QTest::newRow("start just past the end") << 4 << "1/2"
                                             << "/" << 0;
    QTest::newRow("empty find text") << 1 << "abc"
                                     << "" << 0;
}

void TstFields::contaOcorrencias()
{
    QFETCH(int, inicio);
    QFETCH(QString, texto);
    QFETCH(QString, procura);
    QFETCH(int, conta);
    QCOMPARE(ContaOcorrencias(inicio, texto, procura), conta);
}

// Keeps the last path part after either a backslash or a slash, even when both are mixed, then
// cuts it at its first dot, so dots in folder names do not count. A name that starts with a dot,
// or a path that ends in a separator, gives an empty name.
void TstFields::nomeBase_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("nome");

    QTest::newRow("Windows path") << R"(C:\DADOS\ESTACAO1.DAT)"
                                  << "ESTACAO1";
    QTest::newRow("name alone") << "QL_STD.DAT"
                                << "QL_STD";
    QTest::newRow("dot in a folder") << R"(C:\A.B\NOME)"
                                     << "NOME";
    // The cut is at the first dot, not the last, so NOME.V2.DAT gives NOME.
    QTest::newRow("first dot") << "NOME.V2.DAT"
                               << "NOME";
    QTest::newRow("only an extension") << ".DAT"
                                       << "";
    QTest::newRow("Linux path") << "/home/tecnico/estações/Ponte.dat"
                                << "Ponte";
    QTest::newRow("dot in a Linux folder") << "/srv/a.b/NOME"
                                           << "NOME";
    QTest::newRow("mixed separators") << R"(C:\x/y\z.dat)"
                                      << "z";
    QTest::newRow("ends with a separator") << "/tmp/"
                                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstFields::nomeBase()
{
    QFETCH(QString, caminho);
    QFETCH(QString, nome);
    QCOMPARE(NomeBase(caminho), nome);
}

// QTEST_GUILESS_MAIN supplies main() for this test object without a GUI application. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstFields)
#include "tst_fields.moc"
