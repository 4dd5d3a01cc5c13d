/*
 * Implements the guide window, with a contents list and a search box on the left and a
 * QTextBrowser on the right. The chapters are read once, at construction. mostra loads a chapter's
 * Markdown file by URL. Every change of source, whether from the list, a search result or a link
 * in the text, passes through fonteMudou, which restyles tables and pictures and moves the list to
 * the chapter. A search keeps its matches and its simplified term in m_achados and m_termo, which
 * abreResultado then uses to select the term in the text shown.
 */
#include "guia/ui/frmguia.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

namespace {
// A folder of the resources is addressed as "qrc:/..." by the browser; a plain folder as a file.
QUrl urlDe(const QString &caminho)
{
    // A resource path such as ":/guia" becomes "qrc:/guia"; any other path is taken as a local
    // file.
    if (caminho.startsWith(u':'))
        return QUrl(QStringLiteral("qrc") + caminho);
    return QUrl::fromLocalFile(caminho);
}

// Markdown's tables come without room in their cells; the guide's tables are read, not skimmed.
void arejaTabelas(QTextFrame *quadro)
{
    // Recurses into every child frame, so tables inside other frames are styled too.
    for (QTextFrame *filho : quadro->childFrames()) {
        if (auto *tabela = qobject_cast<QTextTable *>(filho)) {
            QTextTableFormat formato = tabela->format();
            formato.setCellPadding(4);
            formato.setCellSpacing(0);
            formato.setBorder(1);
            formato.setBorderBrush(QColor(0xb0, 0xb0, 0xb0));
            formato.setBorderCollapse(true);
            tabela->setFormat(formato);
        }
        arejaTabelas(filho);
    }
}
// The pictures are the program's windows at their real size; in the guide they are shown at most
// kLarguraFigura wide so that the text beside them is read without scrolling sideways.
constexpr int kLarguraFigura = 640;

void reduzFiguras(QTextDocument *doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            QTextImageFormat formato = f.charFormat().toImageFormat();
            // The picture comes through the document's resource loading, which may give either a
            // QImage or raw bytes. A picture that fails to load is null, has width 0 and is left
            // as it is.
            const QVariant dados = doc->resource(QTextDocument::ImageResource, QUrl(formato.name()));
            const QImage imagem =
                dados.canConvert<QImage>() ? dados.value<QImage>() : QImage::fromData(dados.toByteArray());
            if (imagem.width() <= kLarguraFigura)
                continue;
            formato.setWidth(kLarguraFigura); // the height follows the picture's proportion
            // A cursor spanning exactly this fragment replaces its format and leaves the text as
            // it is.
            QTextCursor c(doc);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(formato);
        }
    }
}
} // namespace

FrmGuia::FrmGuia(const QString &pasta, QWidget *pai) : QWidget(pai, Qt::Window), m_pasta(pasta)
{
    setObjectName(QStringLiteral("FrmGuia"));
    setWindowTitle(QStringLiteral("Guia do QLM"));
    // Read only once, so later changes to the folder are not seen by this window.
    m_capitulos = leCapitulos(pasta);

    m_lista = new QListWidget;
    m_lista->setObjectName(QStringLiteral("LstCapitulos"));
    m_lista->setAccessibleName(QStringLiteral("Capítulos"));
    // Row i of the list is chapter i of m_capitulos, and mostra, fonteMudou and the lambda below
    // rely on that match.
    for (const Capitulo &c : m_capitulos)
        m_lista->addItem(c.titulo);
    m_busca = new QLineEdit;
    m_busca->setObjectName(QStringLiteral("TxtBusca"));
    m_busca->setAccessibleName(QStringLiteral("Procurar no guia"));
    m_busca->setPlaceholderText(QStringLiteral("Procurar (Enter)"));
    m_busca->setClearButtonEnabled(true);
    m_resultados = new QListWidget;
    m_resultados->setObjectName(QStringLiteral("LstResultados"));
    m_resultados->setAccessibleName(QStringLiteral("Resultados da busca"));
    m_resultados->setWordWrap(true);
    m_resultados->hide();

    auto *esquerda = new QWidget;
    auto *le = new QVBoxLayout(esquerda);
    le->setContentsMargins(0, 0, 0, 0);
    auto *rotulo = new QLabel(QStringLiteral("&Capítulos"));
    rotulo->setBuddy(m_lista);
    le->addWidget(rotulo);
    le->addWidget(m_lista, 2);
    le->addWidget(m_busca);
    le->addWidget(m_resultados, 3);

    m_texto = new QTextBrowser;
    m_texto->setObjectName(QStringLiteral("TxtGuia"));
    m_texto->setAccessibleName(QStringLiteral("Texto do guia"));
    m_texto->setOpenExternalLinks(true);
    // Names in the chapters that are not found beside the chapter can also be looked up in the
    // folder.
    m_texto->setSearchPaths({pasta});

    auto *divisor = new QSplitter;
    divisor->addWidget(esquerda);
    divisor->addWidget(m_texto);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({260, 740});
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    l->addWidget(divisor);
    resize(1000, 700);

    connect(m_lista, &QListWidget::currentRowChanged, this, [this](int linha) {
        // Skips the chapter already shown, so choosing the same row again does not reload it.
        if (linha >= 0 && linha != m_atual)
            mostra(linha);
    });
    connect(m_texto, &QTextBrowser::sourceChanged, this, &FrmGuia::fonteMudou);
    // The search runs only on Enter, not on each keystroke.
    connect(m_busca, &QLineEdit::returnPressed, this, [this] { busca(m_busca->text()); });
    // Moving the selection in the results, by mouse or by arrow keys, opens that result.
    connect(m_resultados, &QListWidget::currentRowChanged, this, &FrmGuia::abreResultado);
    // With no chapters the browser stays empty and m_atual stays -1.
    if (!m_capitulos.isEmpty())
        mostra(0);
}

bool FrmGuia::abreCapitulo(const QString &chave)
{
    // A key that matches no chapter leaves m_atual and the text as they were.
    const int i = indiceCapitulo(m_capitulos, chave);
    if (i < 0)
        return false;
    mostra(i);
    return true;
}

void FrmGuia::mostra(int indice)
{
    m_atual = indice;
    // indice must be a valid index. For example, key "04-pagina-personalizada" in ":/guia" loads
    // "qrc:/guia/04-pagina-personalizada.md" as Markdown.
    m_texto->setSource(urlDe(QDir(m_pasta).filePath(m_capitulos[indice].chave + QStringLiteral(".md"))),
                       QTextDocument::MarkdownResource);
}

// A link followed in the text changes the chapter: the contents list follows it.
void FrmGuia::fonteMudou(const QUrl &url)
{
    // Runs after every load, because a new source replaces the document and drops the formatting
    // applied before.
    m_texto->document()->setDocumentMargin(12);
    arejaTabelas(m_texto->document()->rootFrame());
    reduzFiguras(m_texto->document());
    // The file name without its extension is matched against the keys. A link to a file that is
    // not a chapter leaves m_atual and the list as they were.
    const QString chave = QFileInfo(url.path()).completeBaseName();
    for (int i = 0; i < m_capitulos.size(); ++i) {
        if (m_capitulos[i].chave == chave) {
            m_atual = i;
            // Blocked so that the list's currentRowChanged does not call mostra again.
            const QSignalBlocker bloqueio(m_lista);
            m_lista->setCurrentRow(i);
            break;
        }
    }
}

int FrmGuia::busca(const QString &termo)
{
    // simplified trims and collapses spaces, so a term of spaces only is blank: the results are
    // cleared and hidden.
    m_termo = termo.simplified();
    m_achados = buscaGuia(m_capitulos, m_termo);
    // Blocked while the list is refilled, so clearing and adding rows do not open a result.
    const QSignalBlocker bloqueio(m_resultados);
    m_resultados->clear();
    for (const Ocorrencia &o : m_achados)
        m_resultados->addItem(m_capitulos[o.capitulo].titulo + QStringLiteral(": ") + o.trecho);
    if (m_achados.isEmpty() && !m_termo.isEmpty())
        m_resultados->addItem(QStringLiteral("Nada encontrado para \"%1\"").arg(m_termo));
    m_resultados->setVisible(!m_termo.isEmpty());
    // The count of matches, without the notice row.
    return int(m_achados.size());
}

// Opens the chapter of a result and selects the term where it first stands after the result's
// line begins.
void FrmGuia::abreResultado(int linha)
{
    if (linha < 0 || linha >= m_achados.size())
        return;
    const Ocorrencia &o = m_achados[linha];
    if (o.capitulo != m_atual)
        mostra(o.capitulo);
    QTextDocument *doc = m_texto->document();
    const QString trechoInicio = o.trecho.left(24);
    // When the line's first 24 characters are not found, c is null and the term is sought from the
    // start of the text.
    QTextCursor c = trechoInicio.isEmpty() ? QTextCursor() : doc->find(trechoInicio);
    const QString dobrado = dobraBusca(m_termo);
    // The document's text is what is shown (no Markdown marks); the term is found in it folded.
    const QString mostrado = dobraBusca(doc->toPlainText());
    // An index in mostrado is used as a document position; dobraBusca keeps one character for each
    // character so the two line up.
    int p = mostrado.indexOf(dobrado, c.isNull() ? 0 : c.selectionStart());
    // When no match follows the line's start, the first match anywhere in the text is taken.
    if (p < 0)
        p = mostrado.indexOf(dobrado);
    if (p < 0)
        return;
    QTextCursor selecao(doc);
    selecao.setPosition(p);
    // The folded term has the same length as the term, so it spans the characters of the match as
    // shown.
    selecao.setPosition(p + int(dobrado.size()), QTextCursor::KeepAnchor);
    m_texto->setTextCursor(selecao);
    m_texto->ensureCursorVisible();
}
