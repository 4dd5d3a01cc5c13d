/*
 * Reads the guide's Markdown chapters from a folder, finds a term across them without regard to
 * case or accents, and maps a window class to the chapter that covers it. Also formats the About
 * text. Search positions are taken in folded text and used in the original, which relies on
 * folding keeping every character in place.
 */
#include "guia/guia.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

// A text with no "# " heading gets an empty title.
QString tituloMarkdown(const QString &markdown)
{
    for (const QStringView linha : QStringView(markdown).split(u'\n')) {
        if (linha.startsWith(u"# "))
            return linha.mid(2).trimmed().toString();
    }
    return {};
}

QList<Capitulo> leCapitulos(const QString &pasta)
{
    QList<Capitulo> capitulos;
    const QDir dir(pasta);
    // Only .md files, sorted by name, so the file names set the chapter order. A file that will
    // not open is skipped.
    const QStringList nomes = dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    for (const QString &nome : nomes) {
        QFile arquivo(dir.filePath(nome));
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        Capitulo c;
        // The key is the file name without ".md"; for example, "02-linha.md" gives "02-linha".
        c.chave = nome.chopped(3);
        c.texto = QString::fromUtf8(arquivo.readAll());
        c.titulo = tituloMarkdown(c.texto);
        capitulos.append(c);
    }
    return capitulos;
}

QString dobraBusca(const QString &texto)
{
    QString dobrado = texto;
    for (QChar &c : dobrado) {
        // A letter with a mark decomposes into its base letter first; the length stays the same,
        // so a position in the folded text is one in the original.
        const QString decomposto = c.decomposition();
        // Only a canonical decomposition is replaced by its first character, the base letter. So
        // "É" becomes "E" and then "e".
        if (!decomposto.isEmpty() && c.decompositionTag() == QChar::Canonical)
            c = decomposto.at(0);
        c = c.toCaseFolded();
    }
    return dobrado;
}

namespace {
// The line around a position, without the marks of Markdown that a reader does not see.
QString trechoEm(const QString &texto, int posicao)
{
    // lastIndexOf gives -1 on the first line, so the line then starts at 0.
    const int inicio = texto.lastIndexOf(u'\n', posicao) + 1;
    int fim = texto.indexOf(u'\n', posicao);
    if (fim < 0)
        fim = texto.size();
    QString linha = texto.mid(inicio, fim - inicio);
    static const QRegularExpression imagem(QStringLiteral(R"(!\[[^\]]*\]\([^)]*\))"));
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))"));
    // Images are dropped whole and links keep only their text. Leading heading, quote, list and
    // table marks are removed, as are any remaining emphasis, code and pipe characters.
    static const QRegularExpression marcas(QStringLiteral(R"(^[#>\-*\s|]+|[*`|])"));
    linha.remove(imagem);
    linha.replace(link, QStringLiteral("\\1"));
    linha.remove(marcas);
    return linha.simplified();
}
} // namespace

QList<Ocorrencia> buscaGuia(const QList<Capitulo> &capitulos, const QString &termo)
{
    QList<Ocorrencia> achados;
    // The term is simplified before folding, so a term of only spaces finds nothing.
    const QString procurado = dobraBusca(termo.simplified());
    if (procurado.isEmpty())
        return achados;
    for (int i = 0; i < capitulos.size(); ++i) {
        const QString texto = dobraBusca(capitulos[i].texto);
        // -2 is a start value that no lastIndexOf result can equal.
        qsizetype linhaAnterior = -2; // the line feed before the last match; -1 for the first line
        for (int p = texto.indexOf(procurado); p >= 0; p = texto.indexOf(procurado, p + procurado.size())) {
            // One match a line: the list shows lines, and a line read once is enough.
            const qsizetype linha = capitulos[i].texto.lastIndexOf(u'\n', p);
            // Two matches on one line share the same preceding line feed, so the second is
            // skipped.
            if (linha == linhaAnterior)
                continue;
            linhaAnterior = linha;
            // Holds the chapter index, the position in the original text and the cleaned line
            // around it.
            achados.append({i, p, trechoEm(capitulos[i].texto, p)});
        }
    }
    return achados;
}

QString capituloDaClasse(const QString &classe)
{
    static const QHash<QString, QString> capitulos = {
        {QStringLiteral("MDIForm1"), QStringLiteral("primeiros-passos")},
        {QStringLiteral("FrmConfig"), QStringLiteral("linha")},
        {QStringLiteral("FrmPersonalizada"), QStringLiteral("pagina-personalizada")},
        {QStringLiteral("FrmCfgTela"), QStringLiteral("pagina-personalizada")},
        {QStringLiteral("FrmTerminal"), QStringLiteral("terminal")},
        {QStringLiteral("FrmRelatorio"), QStringLiteral("terminal")},
        {QStringLiteral("FrmGraficos"), QStringLiteral("leituras")},
        {QStringLiteral("FrmRegistroTrocas"), QStringLiteral("leituras")},
        {QStringLiteral("FrmRonda"), QStringLiteral("ronda")},
        {QStringLiteral("FrmAlarmes"), QStringLiteral("alarmes")},
        {QStringLiteral("FrmEstacoes"), QStringLiteral("alarmes")},
        {QStringLiteral("FrmBancoLeituras"), QStringLiteral("servidor")},
    };
    // An unknown class gives an empty key, which indiceCapitulo turns into -1.
    return capitulos.value(classe);
}

int indiceCapitulo(const QList<Capitulo> &capitulos, const QString &chave)
{
    if (chave.isEmpty())
        return -1;
    for (int i = 0; i < capitulos.size(); ++i) {
        const QString &c = capitulos[i].chave;
        // A key matches exactly, or as a suffix after a hyphen. So "linha" finds "02-linha" but
        // not "02-malinha", and the first such chapter in list order wins.
        if (c == chave || (c.endsWith(chave) && c.at(c.size() - chave.size() - 1) == u'-'))
            return i;
    }
    return -1;
}

QString textoSobre(const SobrePrograma &sobre)
{
    const auto ou = [](const QString &valor, const QString &falta) {
        // Empty values show their placeholder, and every value is HTML-escaped before it goes into
        // the markup.
        return (valor.isEmpty() ? falta : valor).toHtmlEscaped();
    };
    return QStringLiteral("<h3>QLM — Monitor Eletrônico de Equipamentos Microprocessados MTQ</h3>"
                          "<p>Versão %1<br>Qt %2<br>"
                          "Licença: proprietária, Quelmar Controles Eletrônicos Ltda</p>"
                          "<p>Pasta em uso: %3<br>Banco de leituras: %4<br>Servidor de leituras: %5</p>")
        .arg(sobre.versao.toHtmlEscaped(), sobre.versaoQt.toHtmlEscaped(), ou(sobre.pasta, QStringLiteral("—")),
             ou(sobre.bancoLeituras, QStringLiteral("nenhum aberto")), ou(sobre.servidor, QStringLiteral("não usado")));
}
