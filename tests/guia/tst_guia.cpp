// The guide's chapters checked against the program: every text of the error table stands in the
// troubleshooting chapter, every picture and chapter a link names exists; and the guide's search,
// its chapter lookup and the text of "Sobre o QLM".

#include "guia/guia.h"
#include "store/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
// The guide's source folder given at build time; the links below are checked against files in this
// folder.
const QString kFonte = QStringLiteral(QLM_GUIA_FONTE);

QList<Capitulo> capitulos()
{
    // The static local reads the chapters once, on the first call, and every later call returns
    // that same list.
    static const QList<Capitulo> lidos = leCapitulos(kFonte);
    return lidos;
}

QString capitulo(const QString &chave)
{
    const QList<Capitulo> todos = capitulos();
    const int i = indiceCapitulo(todos, chave);
    // An unknown key gives an empty text, which textoDeErroNoGuia then rejects with its isEmpty
    // check.
    return i < 0 ? QString() : todos[i].texto;
}
} // namespace

// Runs under QTEST_APPLESS_MAIN, so no application object exists and only the guide's plain
// functions are used.
class TstGuia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void capitulosTemTitulo();
    void textoDeErroNoGuia_data();
    void textoDeErroNoGuia();
    void linksApontamParaArquivos_data();
    void linksApontamParaArquivos();
    void busca_data();
    void busca();
    void dobraMantemPosicoes();
    void indiceCapitulo_data();
    void indiceCapitulo();
    void sobreMostraVersaoEPasta();
    void capituloDeCadaJanela();
};

void TstGuia::capitulosTemTitulo()
{
    const QList<Capitulo> todos = capitulos();
    // At least 9 chapters, each with a non-empty title; a failure names the chapter's key.
    QVERIFY(todos.size() >= 9);
    for (const Capitulo &c : todos)
        QVERIFY2(!c.titulo.isEmpty(), qPrintable(c.chave));
}

// Each line of each text the error table can show (a text of two lines is said in the guide line
// by line); the numbers without a text of their own share the one general text.
void TstGuia::textoDeErroNoGuia_data()
{
    QTest::addColumn<QString>("linha");
    // The general text is error 1's text up to its first '(', or the whole text if it has none.
    const QString geral = caixaErro(1).texto.section(u'(', 0, 0);
    // A line shared by several texts becomes one row, named after the first source that has it.
    QSet<QString> vistos;
    auto acrescenta = [&](const QString &nome, const QString &texto) {
        // CR LF is tried before a lone CR or LF, so a CR LF pair splits once; empty lines are
        // dropped.
        for (const QString &linha : texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            if (!linha.isEmpty() && !vistos.contains(linha)) {
                vistos.insert(linha);
                QTest::newRow(qPrintable(nome)) << linha;
            }
        }
    };
    // Every number from 1 to 9000 goes through caixaErro; numbers whose text begins with the
    // general text are skipped.
    for (int n = 1; n <= 9000; ++n) {
        const CaixaErro caixa = caixaErro(qint16(n));
        if (caixa.texto.startsWith(geral))
            continue;
        acrescenta(QString::number(n), caixa.texto);
        acrescenta(QStringLiteral("title of %1").arg(n), caixa.titulo.trimmed());
    }
    // The general text is checked once here, trimmed of the space that stood before its '('.
    acrescenta(QStringLiteral("general text"), geral.trimmed());
    acrescenta(QStringLiteral("busy line"), kAvisoLinhaOcupada);
    acrescenta(QStringLiteral("collector holds the folder"), kAvisoColeta);
}

void TstGuia::textoDeErroNoGuia()
{
    QFETCH(QString, linha);
    const QString problemas = capitulo(QStringLiteral("problemas"));
    QVERIFY(!problemas.isEmpty());
    QVERIFY2(problemas.contains(linha), qPrintable(QStringLiteral("missing: \"%1\"").arg(linha)));
}

// Pictures ("![...](imagens/x.png)") and chapter links ("[...](03-linha.md)") of every chapter.
void TstGuia::linksApontamParaArquivos_data()
{
    QTest::addColumn<QString>("destino");
    // Captures the target inside "](...)" and leaves out any "#anchor", so "[x](03-linha.md#topo)"
    // gives "03-linha.md".
    static const QRegularExpression link(QStringLiteral(R"(\]\(([^)#\s]+)(?:#[^)]*)?\))"));
    int imagens = 0;
    for (const Capitulo &c : capitulos()) {
        for (auto it = link.globalMatch(c.texto); it.hasNext();) {
            const QString destino = it.next().captured(1);
            // Links that carry a scheme point outside the guide and are not checked.
            if (destino.contains(QLatin1String("://")))
                continue;
            // The comparison result adds 1 for each picture found.
            imagens += destino.endsWith(QLatin1String(".png"));
            QTest::newRow(qPrintable(c.chave + QStringLiteral(": ") + destino)) << destino;
        }
    }
    // Fails at data time if no chapter links to a picture.
    QVERIFY(imagens > 0);
}

void TstGuia::linksApontamParaArquivos()
{
    QFETCH(QString, destino);
    // A target must be relative to the guide folder, so it resolves against kFonte.
    QVERIFY(!QDir::isAbsolutePath(destino));
    QVERIFY2(QFileInfo::exists(QDir(kFonte).filePath(destino)), qPrintable(destino));
}

void TstGuia::busca_data()
{
    QTest::addColumn<QString>("termo");
    QTest::addColumn<QString>("capitulo"); // a chapter among those found, or empty for none
    QTest::addColumn<QString>("trecho");   // a text of the line found there
    QTest::newRow("a display rule's text") << "Sem Registro"
                                           << "pagina-personalizada"
                                           << "Sem Registro";
    QTest::newRow("without accents nor capitals") << "parametros"
                                                  << "pagina-personalizada"
                                                  << "Parâmetros";
    QTest::newRow("an error number") << "8010"
                                     << "problemas"
                                     << "bloqueada";
    // A term of blanks only, like a term found nowhere, must give no result.
    QTest::newRow("blank") << "   "
                           << ""
                           << "";
    QTest::newRow("nowhere") << "xyzzy"
                             << ""
                             << "";
}

void TstGuia::busca()
{
    QFETCH(QString, termo);
    QFETCH(QString, capitulo);
    QFETCH(QString, trecho);
    const QList<Capitulo> todos = capitulos();
    const QList<Ocorrencia> achados = buscaGuia(todos, termo);
    if (capitulo.isEmpty()) {
        QVERIFY(achados.isEmpty());
        return;
    }
    const int alvo = ::indiceCapitulo(todos, capitulo);
    bool achou = false;
    for (const Ocorrencia &o : achados) {
        // The position is where the term stands in the chapter, whatever its accents.
        QCOMPARE(dobraBusca(todos[o.capitulo].texto.mid(o.posicao, termo.size())), dobraBusca(termo));
        // Snippets must carry no '*' and must not start with '#', so the Markdown marks are gone.
        QVERIFY(!o.trecho.contains(u'*') && !o.trecho.startsWith(u'#'));
        // The row passes if at least one result lies in the expected chapter and its snippet
        // contains the expected text.
        achou = achou || (o.capitulo == alvo && o.trecho.contains(trecho));
    }
    QVERIFY(achou);
}

void TstGuia::dobraMantemPosicoes()
{
    const QString texto = QStringLiteral("Situação do NÍVEL: Ação");
    const QString dobrado = dobraBusca(texto);
    // Same length as the input: "Situação" and "situacao" both have 8 characters, so positions
    // carry over.
    QCOMPARE(dobrado.size(), texto.size());
    QCOMPARE(dobrado, QStringLiteral("situacao do nivel: acao"));
}

void TstGuia::indiceCapitulo_data()
{
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("indice");
    const QList<Capitulo> todos = capitulos();
    QTest::newRow("the whole key") << todos[2].chave << 2;
    // section(u'-', 1) keeps what follows the first '-', so a key such as "03-linha" is also found
    // as "linha".
    QTest::newRow("the key without its number") << todos[2].chave.section(u'-', 1) << 2;
    // The last three characters of a key are not a key, so lookup does not match on substrings.
    QTest::newRow("a part of a word") << todos[2].chave.right(3) << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("unknown") << QStringLiteral("xyzzy") << -1;
}

void TstGuia::indiceCapitulo()
{
    QFETCH(QString, chave);
    QFETCH(int, indice);
    QCOMPARE(::indiceCapitulo(capitulos(), chave), indice);
}

void TstGuia::sobreMostraVersaoEPasta()
{
    const QString texto = textoSobre(
        {QStringLiteral("1.2.3"), QStringLiteral("6.4.2"), QStringLiteral("/tmp/a<b>"), QString(), QString()});
    QVERIFY(texto.contains(QLatin1String("1.2.3")));
    QVERIFY(texto.contains(QLatin1String("6.4.2")));
    QVERIFY(texto.contains(QLatin1String("/tmp/a&lt;b&gt;")));
    QVERIFY(texto.contains(QLatin1String("nenhum aberto")));
    QVERIFY(texto.contains(QStringLiteral("não usado")));
}

// Every window class the program maps to a chapter has that chapter.
void TstGuia::capituloDeCadaJanela()
{
    for (const char *classe :
         {"MDIForm1", "FrmConfig", "FrmPersonalizada", "FrmCfgTela", "FrmTerminal", "FrmRelatorio", "FrmGraficos",
          "FrmRegistroTrocas", "FrmRonda", "FrmBancoLeituras", "FrmAlarmes", "FrmEstacoes"}) {
        // Each class name goes through capituloDaClasse, and the key it gives must find a chapter;
        // a failure names the class.
        QVERIFY2(::indiceCapitulo(capitulos(), capituloDaClasse(QString::fromLatin1(classe))) >= 0, classe);
    }
}

QTEST_APPLESS_MAIN(TstGuia)
#include "tst_guia.moc"
