// Sections, sentinels and the line operations of the three tables, in memory.

#include "store/errors.h"
#include "store/linestore.h"
#include "store/numtext.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
// Headers of sections 1 to 3 and the end marker, used as keys and as the marker by every case
// below.
const QString K1 = chaveSecao(1);
const QString K2 = chaveSecao(2);
const QString K3 = chaveSecao(3);
const QString E = kFimSecao;

// The look-up and the writes exactly as the walk defines them, scanning from index 0 every time;
// the store must give the same results whatever it remembers between calls.
struct Modelo
{
    // The table's lines, in order.
    QStringList L;

    // Matching is by containment, and an empty part matches every line.
    static bool contem(const QString &linha, const QString &parte) { return parte.isEmpty() || linha.contains(parte); }
    // Reading past the end gives an empty string, so the walks below can step to index n, one past
    // the last line, without going out of range.
    QString em(int j) const { return j < L.size() ? L[j] : QString(); }

    // Finds the first line holding the key, then walks down from it, counting offsets from 0 at
    // the header. The marker test comes before the offset test, so any offset that reaches or
    // passes the marker gives kNePos with the marker's offset, and a negative offset always runs
    // to the marker. Without a marker, offset n - header gives an empty text at index n, and
    // larger offsets give index n + 1. indice is not touched when the key is missing.
    QString leItem(const QString &chave, const QString &fim, int offset, int &indice) const
    {
        const int n = int(L.size());
        int h = -1;
        for (int j = 0; j <= n && h < 0; ++j) {
            if (contem(em(j), chave))
                h = j;
        }
        if (h < 0)
            return kNeRef;
        for (int i = 0, j = h; j <= n; ++i, ++j) {
            if (contem(em(j), fim)) {
                indice = j;
                return kNePos + strNum(i);
            }
            if (i == offset) {
                indice = j;
                return em(j);
            }
        }
        indice = n + 1;
        return {};
    }
    // Inserts at index 0 in reverse order, so the new section reads header, text, marker at the
    // top of the table.
    void cria(const QString &chave, const QString &fim, const QString &texto)
    {
        L.insert(0, fim);
        L.insert(0, texto);
        L.insert(0, chave);
    }
    // A result holding the marker can only come from the walk stopping at it, since a returned
    // line is checked for the marker first; in that case the text goes in before the marker.
    // Otherwise the found line is replaced, or the text is appended when the walk ran past the
    // table.
    void grava(const QString &chave, const QString &fim, const QString &texto, int offset)
    {
        int j = 0;
        const QString r = leItem(chave, fim, offset, j);
        if (r == kNeRef)
            cria(chave, fim, texto);
        else if (r.contains(fim))
            L.insert(j, texto);
        else if (j < L.size())
            L[j] = texto;
        else
            L.append(texto);
    }
    // j can be n + 1 when a walk without a marker ran past the table, so it is clamped to the size
    // and the text is appended.
    void insere(const QString &chave, const QString &fim, const QString &texto, int offset)
    {
        int j = 0;
        const QString r = leItem(chave, fim, offset, j);
        if (r == kNeRef)
            cria(chave, fim, texto);
        else
            L.insert(std::min<int>(j, int(L.size())), texto);
    }
    // Removes only a body line. The section must exist, and the walk must not have stopped at the
    // marker. Offset 0 (the header) and negative offsets are refused, and an index past the table
    // removes nothing.
    void apaga(const QString &chave, const QString &fim, int offset)
    {
        int j = 0;
        const QString r = leItem(chave, fim, offset, j);
        if (r != kNeRef && !r.startsWith(kNePos) && offset >= 1 && j < L.size())
            L.removeAt(j);
    }
    // Removes the lines after the first header until one holds the marker or the table ends. It
    // always removes at h + 1, because each removal moves the next line there.
    void limpa(const QString &chave, const QString &fim)
    {
        int h = -1;
        for (int j = 0; j < L.size() && h < 0; ++j) {
            if (contem(L[j], chave))
                h = j;
        }
        if (h < 0)
            return;
        while (h + 1 < L.size() && !contem(L[h + 1], fim))
            L.removeAt(h + 1);
    }
};
} // namespace

class TstLineStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leItem_data();
    void leItem();
    void leItemSemSecaoDeixaIndice();
    void escrita_data();
    void escrita();
    void secoesCriadasNoTopo();
    void numeroDeTabela();
    void limiteDeLinhas();
    void leituraEEscritaIntercaladas();
    void indiceAlemDe16Bits();
};

// An indice of -9 in a row means the index argument must come back untouched. Offsets count from
// the header as 0, and the section ends at the first line that contains the marker.
void TstLineStore::leItem_data()
{
    QTest::addColumn<QStringList>("tabela");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("indice");

    const QStringList ab = {K1, "A", "B", E};
    QTest::newRow("offset 1") << ab << K1 << 1 << "A" << 1;
    QTest::newRow("offset 2") << ab << K1 << 2 << "B" << 2;
    // Offset 3 lands on the marker, so the answer is kNePos with the marker's offset, 3, and its
    // index.
    QTest::newRow("offset at the end marker") << ab << K1 << 3 << kNePos + " 3" << 3;
    QTest::newRow("offset past the end marker") << ab << K1 << 9 << kNePos + " 3" << 3;
    QTest::newRow("offset 0 is the header") << ab << K1 << 0 << K1 << 0;
    QTest::newRow("negative offset") << ab << K1 << -1 << kNePos + " 3" << 3;
    QTest::newRow("key by containment") << ab << QString("\x04#1") << 1 << "A" << 1;
    QTest::newRow("header holding more than the key") << QStringList{"x" + K1 + "y", "A", E} << K1 << 1 << "A" << 1;
    // Keys match by containment, and the header of section 10 does not contain K1, so the section
    // counts as missing.
    QTest::newRow("key #1# does not match #10#") << QStringList{chaveSecao(10), "A", E} << K1 << 1 << kNeRef << -9;
    QTest::newRow("empty section") << QStringList{K1, E} << K1 << 1 << kNePos + " 1" << 1;
    QTest::newRow("empty body line") << QStringList{K1, "", E} << K1 << 1 << "" << 1;
    QTest::newRow("section further down")
        << QStringList{"livre", K2, "x", E, "solta", K1, "a", E} << K1 << 1 << "a" << 6;
    // Only the first header counts, and its section ends at offset 2, so the second copy's lines
    // are never reached.
    QTest::newRow("only the first header counts")
        << QStringList{K1, "a", E, K1, "b", "c", E} << K1 << 2 << kNePos + " 2" << 2;
    // A body line holding the marker anywhere inside it ends the section, here at offset 2.
    QTest::newRow("character 5 inside a line ends the section") << QStringList{K1, "a",
                                                                               "b\x05"
                                                                               "c",
                                                                               "d", E}
                                                                << K1 << 2 << kNePos + " 2" << 2;
    // The header itself holds the marker, so the section ends at offset 0 and no line can be read.
    QTest::newRow("header holding the end marker") << QStringList{K1 + E, "a", E} << K1 << 1 << kNePos + " 0" << 0;
    QTest::newRow("no end marker, last line") << QStringList{K1, "A"} << K1 << 1 << "A" << 1;
    QTest::newRow("no end marker, one past the table") << QStringList{K1, "A"} << K1 << 2 << "" << 2;
    // In a two-line table without a marker, offset 2 is index 2, one past the end, and reads as
    // empty. Offset 5 reports index 3, one further.
    QTest::newRow("no end marker, beyond the table") << QStringList{K1, "A"} << K1 << 5 << "" << 3;
}

void TstLineStore::leItem()
{
    QFETCH(QStringList, tabela);
    QFETCH(QString, chave);
    QFETCH(int, offset);
    QFETCH(QString, texto);
    QFETCH(int, indice);

    LineStore store;
    store.substitui(Tabela::Estacao, tabela);
    // The value -9 shows whether LeItem wrote the index.
    qint16 achado = -9;
    QCOMPARE(store.LeItem(Tabela::Estacao, chave, E, qint16(offset), achado), texto);
    QCOMPARE(achado, qint16(indice));
    // The overload without the index must give the same text, and reads must leave the table
    // unchanged.
    QCOMPARE(store.LeItem(Tabela::Estacao, chave, E, qint16(offset)), texto);
    QCOMPARE(store.linhas(Tabela::Estacao), tabela);
}

// When the section is missing, kNeRef comes back and the caller's index keeps its value, even when
// the table has other lines.
void TstLineStore::leItemSemSecaoDeixaIndice()
{
    LineStore store;
    qint16 indice = 42;
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 1, indice), kNeRef);
    QCOMPARE(indice, qint16(42));
    store.substitui(Tabela::Estacao, {"solta", K2, E});
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 0, indice), kNeRef);
    QCOMPARE(indice, qint16(42));
}

// Q_DECLARE_METATYPE lets a Qt Test column hold the operation.
enum class Op { Grava, Insere, Apaga, Limpa };
Q_DECLARE_METATYPE(Op)

void TstLineStore::escrita_data()
{
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("depois");

    const QStringList ab = {"solta", K1, "A", "B", E, "fim"};
    // A missing section is made at the top, with the text at offset 1 whatever offset was asked.
    QTest::newRow("GravaItem creates a missing section at the top, at offset 1")
        << QStringList{"z"} << Op::Grava << 5 << QStringList{K1, "T", E, "z"};
    // Offset 7 is past the marker at offset 3, so the walk stops at the marker and T goes in just
    // before it.
    QTest::newRow("GravaItem past the end appends")
        << ab << Op::Grava << 7 << QStringList{"solta", K1, "A", "B", "T", E, "fim"};
    QTest::newRow("GravaItem at the end marker appends")
        << ab << Op::Grava << 3 << QStringList{"solta", K1, "A", "B", "T", E, "fim"};
    QTest::newRow("GravaItem replaces in place")
        << QStringList{K1, "A", "B", "C", E} << Op::Grava << 2 << QStringList{K1, "A", "T", "C", E};
    QTest::newRow("GravaItem into an empty section") << QStringList{K1, E} << Op::Grava << 1 << QStringList{K1, "T", E};
    QTest::newRow("GravaItem without end marker, past the table, appends")
        << QStringList{K1, "A"} << Op::Grava << 6 << QStringList{K1, "A", "T"};
    QTest::newRow("InsereItem ahead of offset 1")
        << ab << Op::Insere << 1 << QStringList{"solta", K1, "T", "A", "B", E, "fim"};
    QTest::newRow("InsereItem past the end appends")
        << ab << Op::Insere << 9 << QStringList{"solta", K1, "A", "B", "T", E, "fim"};
    QTest::newRow("InsereItem creates a missing section")
        << QStringList{"z"} << Op::Insere << 3 << QStringList{K1, "T", E, "z"};
    QTest::newRow("InsereItem without end marker, past the table, appends")
        << QStringList{K1, "A"} << Op::Insere << 4 << QStringList{K1, "A", "T"};
    QTest::newRow("ApagaItem removes a body line") << ab << Op::Apaga << 2 << QStringList{"solta", K1, "A", E, "fim"};
    QTest::newRow("ApagaItem keeps the end marker") << ab << Op::Apaga << 3 << ab;
    QTest::newRow("ApagaItem past the end changes nothing") << ab << Op::Apaga << 8 << ab;
    // Offset 0 is the header, which ApagaItem never removes.
    QTest::newRow("ApagaItem never removes the header") << ab << Op::Apaga << 0 << ab;
    QTest::newRow("ApagaItem without the section changes nothing")
        << QStringList{"z", E} << Op::Apaga << 1 << QStringList{"z", E};
    QTest::newRow("ApagaItem without end marker, past the table")
        << QStringList{K1, "A"} << Op::Apaga << 2 << QStringList{K1, "A"};
    QTest::newRow("LimpaBloco empties the body") << ab << Op::Limpa << 0 << QStringList{"solta", K1, E, "fim"};
    QTest::newRow("LimpaBloco on an empty section") << QStringList{K1, E} << Op::Limpa << 0 << QStringList{K1, E};
    QTest::newRow("LimpaBloco without the section") << QStringList{"a", E} << Op::Limpa << 0 << QStringList{"a", E};
    // Without a marker, LimpaBloco removes everything after the header to the table's end.
    QTest::newRow("LimpaBloco without end marker empties to the table's end")
        << QStringList{"a", K1, "b", "c"} << Op::Limpa << 0 << QStringList{"a", K1};
    QTest::newRow("LimpaBloco only on the first of duplicate headers")
        << QStringList{K1, "a", E, K1, "b", E} << Op::Limpa << 0 << QStringList{K1, E, K1, "b", E};
}

void TstLineStore::escrita()
{
    QFETCH(QStringList, antes);
    QFETCH(Op, op);
    QFETCH(int, offset);
    QFETCH(QStringList, depois);

    qint16 numErro = 0;
    LineStore store;
    store.substitui(Tabela::Estacao, antes);
    // Read first, so that a stale remembered position would show after the change.
    store.LeItem(Tabela::Estacao, K1, E, 1);
    switch (op) {
    case Op::Grava:
        numErro = store.GravaItem(Tabela::Estacao, K1, E, "T", qint16(offset));
        break;
    case Op::Insere:
        numErro = store.InsereItem(Tabela::Estacao, K1, E, "T", qint16(offset));
        break;
    case Op::Apaga:
        store.ApagaItem(Tabela::Estacao, K1, E, qint16(offset));
        break;
    case Op::Limpa:
        store.LimpaBloco(Tabela::Estacao, K1, E);
        break;
    }
    QCOMPARE(store.linhas(Tabela::Estacao), depois);
    // ApagaItem and LimpaBloco return nothing here, so numErro stays 0 for their rows.
    QCOMPARE(numErro, qint16(0));

    const Modelo m{depois};
    // Every offset from -1 to two past the size is then read and checked against the model, so a
    // position remembered from the earlier read must not leak into the answers.
    for (int off = -1; off <= depois.size() + 1; ++off) {
        int esperado = -9;
        qint16 indice = -9;
        QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, qint16(off), indice), m.leItem(K1, E, off, esperado));
        QCOMPARE(indice, qint16(esperado));
    }
}

// Each new section goes above those already there, and the offset asked for is ignored when a
// section is made.
void TstLineStore::secoesCriadasNoTopo()
{
    LineStore store;
    store.GravaItem(Tabela::Estacao, K1, E, "um", 5);
    store.GravaItem(Tabela::Estacao, K2, E, "dois", 1);
    store.InsereItem(Tabela::Estacao, K3, E, "três", 2);
    QCOMPARE(store.linhas(Tabela::Estacao), (QStringList{K3, "três", E, K2, "dois", E, K1, "um", E}));
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 1), QString("um"));
    // Offset 5 passes the marker of section 1, which sits at offset 2.
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 5), kNePos + " 2");
}

// Every table number tried other than those of Configuracao and Reserva reaches the station table,
// for writing, reading and emptying alike.
void TstLineStore::numeroDeTabela()
{
    LineStore store;
    store.GravaItem(0, K1, E, "estação", 1);
    store.GravaItem(Tabela::Configuracao, K1, E, "programa", 1);
    store.GravaItem(Tabela::Reserva, K1, E, "reserva", 1);
    for (qint16 t : {qint16(-1), qint16(0), qint16(1), qint16(4), qint16(99)})
        QCOMPARE(store.LeItem(t, K1, E, 1), QString("estação"));
    QCOMPARE(store.LeItem(Tabela::Configuracao, K1, E, 1), QString("programa"));
    QCOMPARE(store.LeItem(Tabela::Reserva, K1, E, 1), QString("reserva"));
    store.esvazia(7);
    QVERIFY(store.linhas(Tabela::Estacao).isEmpty());
    QCOMPARE(store.linhas(Tabela::Configuracao).size(), 3);
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 1), kNeRef);
}

void TstLineStore::limiteDeLinhas()
{
    qint16 numErro = 0;
    LineStore store;
    QStringList cheia(kMaxLinhas - 3, QStringLiteral("x"));
    // kMaxLinhas - 3 lines plus a header, a body line and a marker fill the table to exactly
    // kMaxLinhas.
    cheia << K1 << "a" << E;
    store.substitui(Tabela::Estacao, cheia);

    // Growing is refused with the overflow error; the table stays as it was.
    numErro = store.GravaItem(Tabela::Estacao, K2, E, "novo", 1);
    QCOMPARE(numErro, Erro::Estouro);
    QCOMPARE(store.linhas(Tabela::Estacao), cheia);
    numErro = 0;
    numErro = store.InsereItem(Tabela::Estacao, K1, E, "novo", 1);
    QCOMPARE(numErro, Erro::Estouro);
    numErro = 0;
    // Offset 5 is past the marker at offset 2, so the text would be inserted and the table would
    // grow.
    numErro = store.GravaItem(Tabela::Estacao, K1, E, "novo", 5);
    QCOMPARE(numErro, Erro::Estouro);
    QCOMPARE(store.linhas(Tabela::Estacao), cheia);

    // Replacing and removing still work at the limit.
    numErro = 0;
    // Offset 1 replaces the line a in place, so the size stays at the limit and the write is
    // allowed.
    numErro = store.GravaItem(Tabela::Estacao, K1, E, "b", 1);
    QCOMPARE(numErro, qint16(0));
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 1), QString("b"));
    store.ApagaItem(Tabela::Estacao, K1, E, 1);
    QCOMPARE(store.linhas(Tabela::Estacao).size(), kMaxLinhas - 1);
    numErro = store.InsereItem(Tabela::Estacao, K1, E, "c", 1);
    QCOMPARE(numErro, qint16(0));
    QCOMPARE(store.linhas(Tabela::Estacao).size(), kMaxLinhas);
    qint16 indice = 0;
    // The marker now sits at offset 2, on the table's last line, index kMaxLinhas - 1.
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 2, indice), kNePos + " 2");
    QCOMPARE(indice, qint16(kMaxLinhas - 1));
}

// Random operations on random tables (duplicate headers, stray lines, missing end markers, lines
// holding the key or the end marker) against the literal walk.
void TstLineStore::leituraEEscritaIntercaladas()
{
    // The pool mixes the keys, the marker, lines holding a key or the marker inside them, and
    // empty lines. Tables built from it get duplicate headers, stray lines and missing markers.
    const QStringList pool = {K1, K2, K3, E, "a", "b", "", "x\x05y", "p" + K1 + "q", "\x04#"};
    const QStringList chaves = {K1, K2, K3, QStringLiteral("\x04#")};
    // A fixed seed makes every run replay the same sequence.
    QRandomGenerator rng(20240611);
    LineStore store;
    Modelo m;

    for (int rodada = 0; rodada < 40; ++rodada) {
        m.L.clear();
        // Tables of 0 to 24 lines, empty ones included.
        const int n = rng.bounded(25);
        for (int i = 0; i < n; ++i)
            m.L << pool[rng.bounded(int(pool.size()))];
        store.substitui(Tabela::Estacao, m.L);

        for (int passo = 0; passo < 60; ++passo) {
            const QString chave = chaves[rng.bounded(int(chaves.size()))];
            // Offsets run from -1 to size + 2, covering negative, header, body, marker and
            // past-the-end cases.
            const int offset = rng.bounded(-1, int(m.L.size()) + 3);
            const QString texto = pool[rng.bounded(int(pool.size()))];
            // Five choices, the last of which only reads.
            switch (rng.bounded(5)) {
            case 0:
                QCOMPARE(store.GravaItem(Tabela::Estacao, chave, E, texto, qint16(offset)), qint16(0));
                m.grava(chave, E, texto, offset);
                break;
            case 1:
                QCOMPARE(store.InsereItem(Tabela::Estacao, chave, E, texto, qint16(offset)), qint16(0));
                m.insere(chave, E, texto, offset);
                break;
            case 2:
                store.ApagaItem(Tabela::Estacao, chave, E, qint16(offset));
                m.apaga(chave, E, offset);
                break;
            case 3:
                store.LimpaBloco(Tabela::Estacao, chave, E);
                m.limpa(chave, E);
                break;
            default:
                break; // reads only
            }
            // After each step, the whole table and every read for each key and offset must match
            // the model, so reads that follow writes show whether anything remembered has gone
            // stale.
            QCOMPARE(store.linhas(Tabela::Estacao), m.L);
            for (const QString &k : chaves) {
                for (int off = -1; off <= m.L.size() + 1; ++off) {
                    int esperado = -9;
                    qint16 indice = -9;
                    const QString r = store.LeItem(Tabela::Estacao, k, E, qint16(off), indice);
                    QCOMPARE(r, m.leItem(k, E, off, esperado));
                    QCOMPARE(indice, qint16(esperado));
                }
            }
        }
    }
}

// A whole table without end marker: one past its end cannot be told in 16 bits; the index stops
// at the largest one.
void TstLineStore::indiceAlemDe16Bits()
{
    qint16 numErro = 0;
    LineStore store;
    // Prepending two lines to kMaxLinhas - 2 gives exactly kMaxLinhas = 32,767 lines with the
    // header at index 1. Offset o is therefore index o + 1, and there is no marker.
    QStringList linhas(kMaxLinhas - 2, QStringLiteral("x"));
    linhas.prepend(K1);
    linhas.prepend("solta");
    store.substitui(Tabela::Estacao, linhas);
    qint16 indice = 0;
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 32765, indice), QString("x"));
    QCOMPARE(indice, qint16(32766));
    // Offset 32766 is index 32767, one past the last line, and reads as empty.
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 32766, indice), QString());
    QCOMPARE(indice, qint16(32767));
    indice = 0;
    // Offset 32767 would be index 32768, which a qint16 cannot hold, so the index stays at 32767.
    QCOMPARE(store.LeItem(Tabela::Estacao, K1, E, 32767, indice), QString());
    QCOMPARE(indice, qint16(32767));
    // A write there still lands at the table's end, within the limit or not at all.
    numErro = store.GravaItem(Tabela::Estacao, K1, E, "y", 32767);
    QCOMPARE(numErro, Erro::Estouro);
    QCOMPARE(store.linhas(Tabela::Estacao).size(), kMaxLinhas);
}

// Supplies main() without a GUI application. The moc include is needed because the Q_OBJECT class
// lives in this .cpp file.
QTEST_GUILESS_MAIN(TstLineStore)
#include "tst_linestore.moc"
