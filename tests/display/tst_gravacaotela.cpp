// What the display configuration's "&OK" stores and writes, byte for byte, with the file dialog
// scripted.

#include "verifica.h"
#include "display/gravacaotela.h"
#include "store/errors.h"
#include "store/linestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Joins the given lines, each followed by CR LF, the line ending every expected file in these
// tests is compared against; an empty list gives an empty array.
QByteArray crlf(std::initializer_list<const char *> linhas)
{
    QByteArray b;
    for (const char *l : linhas)
        b += QByteArray(l) + "\r\n";
    return b;
}

// Reads a whole file for comparison; a file that cannot be opened yields the text "<missing>", so
// the comparison fails and shows that value instead of matching an expected empty file.
QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A station file with a record, two old display items and two parameter titles.
const QByteArray kEstacao =
    crlf({"\x04#1#", "21010000", R"( 2,"0042","", 1,"ATDT")", "Estacao", "\x05", "\x04#2#", R"("Velho",0,1,"V")",
          R"("Outro",1,2,0,"")", "\x05", "\x04#3#", "Par\xe2metro 1", "\x05"});
} // namespace

class TstGravacaoTela : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void tituloIgual_data();
    void tituloIgual();
    void tituloMudado();
    void dialogoCancelado();
    void arquivoNaoGravavelPedeNome();
    void semSecoes();
    void falhaDeEscrita();
    void tabelaCheia();

private:
    void carrega(const QByteArray &bytes);
    ResultadoGravacaoTela grava(const QStringList &linhas, const QString &titulo, const QString &resposta = {});
    QString caminho(const QString &nome) const { return QDir(m_pasta->path()).filePath(nome); }

    // A fresh temporary folder for each test function, so files written by one case never reach
    // the next.
    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<LineStore> m_store;
    // The station file path, passed to GravaConfiguracaoTela on each save; tituloMudado shows that
    // a chosen new name is written back here.
    QString m_arquivo;
    // Every name the scripted file dialog was offered, in call order; it stays empty when no
    // dialog was asked for.
    QStringList m_propostos;
    // Copied into ArquivosTela::arquivoGravavel on every grava call, so a test sets it before
    // saving.
    bool m_gravavel = true;
};

// Runs before each test function: new folder, new store, and the flags reset to their defaults.
void TstGravacaoTela::init()
{
    m_pasta = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<LineStore>();
    m_arquivo = caminho(QStringLiteral("Estacao.dat"));
    m_propostos.clear();
    m_gravavel = true;
    // The configuration table holds section #1# with the station path; tituloMudado expects
    // QLM.INI to be written with this section and the new path.
    m_store->substitui(Tabela::Configuracao, {chaveSecao(1), m_arquivo, kFimSecao});
}

// Writes the bytes as the station file, then loads them into the station table; a failed QVERIFY
// or QCOMPARE here returns only from this helper.
void TstGravacaoTela::carrega(const QByteArray &bytes)
{
    QFile f(m_arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QCOMPARE(m_store->CarregaLista(m_arquivo, Tabela::Estacao), qint16(0));
}

// Scripts the file dialog: it records the proposed name and answers with resposta inside the
// temporary folder, or with an empty string, which the tests treat as a cancel.
ResultadoGravacaoTela TstGravacaoTela::grava(const QStringList &linhas, const QString &titulo, const QString &resposta)
{
    ArquivosTela arquivos;
    arquivos.pedeArquivo = [&](const QString &proposto) {
        m_propostos << proposto;
        return resposta.isEmpty() ? QString() : caminho(resposta);
    };
    arquivos.gravaIni = [this] {
        return m_store->SalvaLista(caminho(QStringLiteral("QLM.INI")), Tabela::Configuracao);
    };
    // Captures this rather than the path's value, so the save uses m_arquivo as it stands when
    // called, after any new name was chosen.
    arquivos.gravaEstacao = [this] { return m_store->SalvaLista(m_arquivo, Tabela::Estacao); };
    arquivos.arquivoGravavel = m_gravavel;
    return GravaConfiguracaoTela(*m_store, m_arquivo, GravacaoTela{linhas, titulo}, arquivos);
}

void TstGravacaoTela::tituloIgual_data()
{
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QByteArray>("secao2");

    // Even with no items, section #2# is written with its header and end marker.
    QTest::newRow("empty list: header and end marker only") << QStringList() << crlf({"\x04#2#", "\x05"});
    // The title is given as Unicode and is expected in the file as one Latin-1 byte; the repeated
    // "Velho" line is kept, not merged.
    QTest::newRow("lines in order, as given")
        << QStringList{R"("Tensão",1,3,1,"V")", R"("Estado",2,1, 3,"10","Alto", 0,"","", 0,"","", 0,"","", 0,"","",)",
                       R"("Velho",0,1,"V")"}
        << crlf({"\x04#2#", "\"Tens\xe3o\",1,3,1,\"V\"",
                 R"("Estado",2,1, 3,"10","Alto", 0,"","", 0,"","", 0,"","", 0,"","",)", R"("Velho",0,1,"V")", "\x05"});
}

// With the title equal to the current name, no dialog is shown and no QLM.INI is written; only
// section #2# changes, and sections #1# and #3# are written back unchanged and in their order.
void TstGravacaoTela::tituloIgual()
{
    QFETCH(QStringList, linhas);
    QFETCH(QByteArray, secao2);
    QLM_VERIFICA(carrega(kEstacao));

    const ResultadoGravacaoTela r = grava(linhas, QStringLiteral("Estacao"));
    QVERIFY(!r.cancelado);
    QVERIFY(!r.arquivoMudou);
    QVERIFY(m_propostos.isEmpty());
    QCOMPARE(r.legenda, QStringLiteral("Estacao"));
    QCOMPARE(r.erroEstacao, 0);
    QVERIFY(!QFile::exists(caminho(QStringLiteral("QLM.INI"))));
    QCOMPARE(le(m_arquivo), crlf({"\x04#1#", "21010000", R"( 2,"0042","", 1,"ATDT")", "Estacao", "\x05"}) + secao2 +
                                crlf({"\x04#3#", "Par\xe2metro 1", "\x05"}));
}

void TstGravacaoTela::tituloMudado()
{
    QLM_VERIFICA(carrega(kEstacao));
    const QString velho = m_arquivo;
    // Whatever was typed, the title becomes the chosen file's base name.
    const ResultadoGravacaoTela r =
        grava({R"("A",0,1,"")"}, QStringLiteral("Nova Estação"), QStringLiteral("Outra.dat"));
    // The dialog is offered the typed title, not the old file name.
    QCOMPARE(m_propostos, QStringList{QStringLiteral("Nova Estação")});
    QVERIFY(r.arquivoMudou);
    QCOMPARE(m_arquivo, caminho(QStringLiteral("Outra.dat")));
    QCOMPARE(r.legenda, QStringLiteral("Outra"));
    QCOMPARE(r.erroIni, 0);
    QCOMPARE(r.erroEstacao, 0);
    // QLM.INI gets section #1# holding the new path.
    QCOMPARE(le(caminho(QStringLiteral("QLM.INI"))), "\x04#1#\r\n" + m_arquivo.toLatin1() + "\r\n\x05\r\n");
    // The record's title line in section #1# becomes the new base name, "Outra".
    QCOMPARE(le(m_arquivo), crlf({"\x04#1#", "21010000", R"( 2,"0042","", 1,"ATDT")", "Outra", "\x05", "\x04#2#",
                                  R"("A",0,1,"")", "\x05", "\x04#3#", "Par\xe2metro 1", "\x05"}));
    // The old file is left as it was.
    QCOMPARE(le(velho), kEstacao);
}

void TstGravacaoTela::dialogoCancelado()
{
    QLM_VERIFICA(carrega(kEstacao));
    const QStringList antes = m_store->linhas(Tabela::Estacao);
    const QStringList ini = m_store->linhas(Tabela::Configuracao);
    // With no resposta the scripted dialog returns an empty string, so the save is cancelled.
    const ResultadoGravacaoTela r = grava({R"("A",0,1,"")"}, QStringLiteral("Outro nome"));
    QVERIFY(r.cancelado);
    QCOMPARE(m_propostos.size(), 1);
    QCOMPARE(m_arquivo, caminho(QStringLiteral("Estacao.dat")));
    QCOMPARE(m_store->linhas(Tabela::Estacao), antes);
    QCOMPARE(m_store->linhas(Tabela::Configuracao), ini);
    QCOMPARE(le(m_arquivo), kEstacao);
    QVERIFY(!QFile::exists(caminho(QStringLiteral("QLM.INI"))));
    // No other file was created in the folder, not even a partly written one.
    QCOMPARE(QDir(m_pasta->path()).entryList(QDir::Files), QStringList{QStringLiteral("Estacao.dat")});
}

void TstGravacaoTela::arquivoNaoGravavelPedeNome()
{
    // A file that was not loaded whole is never written over: with the title unchanged, a name is
    // asked all the same, the title proposed; cancelled, nothing is stored.
    QLM_VERIFICA(carrega(kEstacao));
    const QString velho = m_arquivo;
    m_gravavel = false;
    // The first call has no answer and is cancelled; the second is answered with "Nova.dat".
    QVERIFY(grava({R"("A",0,1,"")"}, QStringLiteral("Estacao")).cancelado);
    const ResultadoGravacaoTela r = grava({R"("A",0,1,"")"}, QStringLiteral("Estacao"), QStringLiteral("Nova.dat"));
    // Both calls proposed the unchanged title.
    QCOMPARE(m_propostos, (QStringList{QStringLiteral("Estacao"), QStringLiteral("Estacao")}));
    QVERIFY(r.arquivoMudou);
    QCOMPARE(r.legenda, QStringLiteral("Nova"));
    QCOMPARE(le(caminho(QStringLiteral("Nova.dat"))),
             crlf({"\x04#1#", "21010000", R"( 2,"0042","", 1,"ATDT")", "Nova", "\x05", "\x04#2#", R"("A",0,1,"")",
                   "\x05", "\x04#3#", "Par\xe2metro 1", "\x05"}));
    QCOMPARE(le(velho), kEstacao);
}

void TstGravacaoTela::semSecoes()
{
    // A file with only its serial settings and record: the title goes in as the third line of
    // section #1#, and the first item creates section #2#.
    QLM_VERIFICA(carrega(crlf({"\x04#1#", "21010000", R"( 0,"1","", 1,"ATDT")", "\x05"})));
    grava({R"("A",0,1,"")", R"("B",0,2,"")"}, QStringLiteral("Estacao"));
    // The new section #2# is written ahead of section #1#.
    QCOMPARE(le(m_arquivo), crlf({"\x04#2#", R"("A",0,1,"")", R"("B",0,2,"")", "\x05", "\x04#1#", "21010000",
                                  R"( 0,"1","", 1,"ATDT")", "Estacao", "\x05"}));
}

void TstGravacaoTela::falhaDeEscrita()
{
    // The station file's folder vanished: the error comes back, and the items stay in the
    // table for a later save.
    QLM_VERIFICA(carrega(kEstacao));
    // Points the path into a subfolder that was never created, so writing the station file fails.
    m_arquivo = caminho(QStringLiteral("sumiu/Estacao.dat"));
    const ResultadoGravacaoTela r = grava({R"("Novo",0,4,"")"}, QStringLiteral("Estacao"));
    QCOMPARE(r.erroEstacao, Erro::CaminhoNaoEncontrado);
    // The first item of section #2# is read back from the table, showing that it stayed in memory.
    QCOMPARE(m_store->LeItem(Tabela::Estacao, chaveSecao(2), kFimSecao, 1), QStringLiteral(R"("Novo",0,4,"")"));

    // The same for "QLM.INI" when a new name was chosen: both failures are reported.
    QVERIFY(QDir(m_pasta->path()).mkdir(QStringLiteral("QLM.INI")));
    const ResultadoGravacaoTela r2 = grava({R"("Novo",0,4,"")"}, QStringLiteral("Outra"), QStringLiteral("Outra.dat"));
    // The INI failure is reported while the station file is still written to the new name and the
    // path is still updated.
    QVERIFY(r2.erroIni != 0);
    QCOMPARE(r2.erroEstacao, 0);
    QCOMPARE(m_arquivo, caminho(QStringLiteral("Outra.dat")));
}

void TstGravacaoTela::tabelaCheia()
{
    // A station table at its last lines: what does not fit is reported, not dropped in silence.
    QStringList linhas = {chaveSecao(1), "21010000", "reg", "Estacao", kFimSecao, chaveSecao(3)};
    // Pads with filler lines up to kMaxLinhas - 2; with the end marker the table holds kMaxLinhas
    // - 1 lines, while a new section #2# with three items needs five.
    while (linhas.size() < kMaxLinhas - 2)
        linhas << QStringLiteral("t");
    linhas << kFimSecao;
    m_store->substitui(Tabela::Estacao, linhas);
    const ResultadoGravacaoTela r =
        grava({R"("A",0,1,"")", R"("B",0,2,"")", R"("C",0,3,"")"}, QStringLiteral("Estacao"));
    QCOMPARE(r.erroTabela, Erro::Estouro);
    // No write error is reported, since the failure is in the table.
    QCOMPARE(r.erroEstacao, qint16(0));
    QCOMPARE(m_store->linhas(Tabela::Estacao).size(), linhas.size()); // no section half made
}

QTEST_GUILESS_MAIN(TstGravacaoTela)
#include "tst_gravacaotela.moc"
