// How a screen reader reads the terminal's text box: the accessible text interface over its
// lines, with boundaries looked up within the line of an offset, never over the whole text.

#include "protocol/ui/vistaterminal.h"

#include "store/cp1252.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

namespace {

// Serves the accessible text interface from the same object as the widget interface, since
// interface_cast returns itself for TextInterface. Every offset here is a character offset into
// toPlainText(), turned into a PosTerminal with posicao and back with deslocamento.
class AcessoVistaTerminal : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AcessoVistaTerminal(VistaTerminal *vista) : QAccessibleWidget(vista, QAccessible::EditableText) {}

    VistaTerminal *vista() const { return static_cast<VistaTerminal *>(widget()); }
    const LinhasTerminal &linhas() const { return vista()->linhas(); }

    void *interface_cast(QAccessible::InterfaceType tipo) override
    {
        if (tipo == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(tipo);
    }
    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.multiLine = true;
        estado.editable = true;
        estado.selectableText = true;
        return estado;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return vista()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // Only one selection exists, so any other index, or no selection at all, reports the empty
    // range 0..0.
    void selection(int indice, int *inicio, int *fim) const override
    {
        *inicio = *fim = 0;
        if (indice != 0 || !linhas().temSelecao())
            return;
        *inicio = int(linhas().deslocamento(linhas().inicioSelecao()));
        *fim = int(linhas().deslocamento(linhas().fimSelecao()));
    }
    int selectionCount() const override { return linhas().temSelecao() ? 1 : 0; }
    void addSelection(int inicio, int fim) override { setSelection(0, inicio, fim); }
    // Removing the selection puts the anchor and the caret both on the caret's current offset, so
    // the caret does not move.
    void removeSelection(int) override { vista()->selecionaDeslocamentos(cursorPosition(), cursorPosition()); }
    void setSelection(int, int inicio, int fim) override { vista()->selecionaDeslocamentos(inicio, fim); }
    int cursorPosition() const override { return int(vista()->posicaoCursor()); }
    void setCursorPosition(int posicao) override { vista()->selecionaDeslocamentos(posicao, posicao); }
    QString text(int inicio, int fim) const override
    {
        return linhas().texto(linhas().posicao(inicio), linhas().posicao(fim));
    }
    int characterCount() const override { return int(linhas().caracteres()); }
    // The caret rectangle is one pixel wide, so it is widened to the advance of 'M' in the box's
    // font, which is fixed pitch. It is then moved from viewport to global coordinates.
    QRect characterRect(int deslocamento) const override
    {
        QRect r = vista()->retanguloCursor(linhas().posicao(deslocamento));
        r.setWidth(int(std::ceil(QFontMetricsF(vista()->font()).horizontalAdvance(QLatin1Char('M')))));
        return QRect(vista()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    // A point outside the viewport answers -1, not the nearest character.
    int offsetAtPoint(const QPoint &ponto) const override
    {
        const QPoint local = vista()->viewport()->mapFromGlobal(ponto);
        if (!vista()->viewport()->rect().contains(local))
            return -1;
        return int(linhas().deslocamento(vista()->posicaoEm(local)));
    }
    // Only the start counts: the caret is placed there and the end offset is ignored.
    void scrollToSubstring(int inicio, int) override { setCursorPosition(inicio); }
    // No formatting is reported, only an empty run at the offset.
    QString attributes(int deslocamento, int *inicio, int *fim) const override
    {
        *inicio = *fim = deslocamento;
        return {};
    }

    // Lines, characters and words are found within the line of the offset, never in the whole
    // text, which may hold megabytes.
    QString textAtOffset(int deslocamento, QAccessible::TextBoundaryType tipo, int *inicio, int *fim) const override
    {
        return noLimite(deslocamento, tipo, inicio, fim);
    }
    // The piece before is found by taking the piece at the offset and then the piece that holds
    // the character just before its start. Example: "ab cd" at offset 4 gives the word 3..5, then
    // offset 2 gives the space 2..3. At the start of the text there is no piece before, and both
    // ends are -1.
    QString textBeforeOffset(int deslocamento, QAccessible::TextBoundaryType tipo, int *inicio, int *fim) const override
    {
        if (tipo == QAccessible::NoBoundary)
            return QAccessibleTextInterface::textBeforeOffset(deslocamento, tipo, inicio, fim);
        int a = 0;
        int b = 0;
        noLimite(deslocamento, tipo, &a, &b);
        if (a <= 0) {
            *inicio = *fim = -1;
            return {};
        }
        return noLimite(a - 1, tipo, inicio, fim);
    }
    // Mirrors textBeforeOffset, with nothing after once the piece reaches the end of the text.
    // Example: in "abc\ndef", the line at offset 1 is 0..3, and b + 1 = 4 skips the line end, so
    // the next line is 4..7.
    QString textAfterOffset(int deslocamento, QAccessible::TextBoundaryType tipo, int *inicio, int *fim) const override
    {
        if (tipo == QAccessible::NoBoundary)
            return QAccessibleTextInterface::textAfterOffset(deslocamento, tipo, inicio, fim);
        int a = 0;
        int b = 0;
        noLimite(deslocamento, tipo, &a, &b);
        if (b >= characterCount()) {
            *inicio = *fim = -1;
            return {};
        }
        // A line's piece ends before its line end: the next one starts behind it.
        const bool linha = tipo == QAccessible::LineBoundary || tipo == QAccessible::ParagraphBoundary;
        return noLimite(linha ? b + 1 : b, tipo, inicio, fim);
    }

private:
    // Offsets run from 0 to characterCount() inclusive. base is the offset of column 0 of the
    // line, so positions found within the line become text offsets by adding it. Lines, paragraphs
    // and sentences all answer the whole line without its end. An offset at or past the line's
    // last character gives the single character there, capped at the end of the text.
    QString noLimite(int deslocamento, QAccessible::TextBoundaryType tipo, int *inicio, int *fim) const
    {
        const int total = characterCount();
        if (deslocamento < 0 || deslocamento > total) {
            *inicio = *fim = -1;
            return {};
        }
        if (tipo == QAccessible::NoBoundary) {
            *inicio = 0;
            *fim = total;
            return vista()->toPlainText();
        }
        const PosTerminal pos = linhas().posicao(deslocamento);
        const int base = deslocamento - pos.coluna;
        const QString linha = linhas().texto(pos.linha);
        if (tipo == QAccessible::LineBoundary || tipo == QAccessible::ParagraphBoundary ||
            tipo == QAccessible::SentenceBoundary) {
            *inicio = base;
            *fim = base + int(linha.size());
            return linha;
        }
        if (tipo == QAccessible::CharBoundary || pos.coluna >= linha.size()) {
            *inicio = deslocamento;
            *fim = std::min(deslocamento + 1, total);
            return text(*inicio, *fim);
        }
        QTextBoundaryFinder busca(QTextBoundaryFinder::Word, linha);
        busca.setPosition(pos.coluna);
        // When the column is not on a word boundary, toPreviousBoundary gives the start. A second
        // search from the same column gives the end, with -1 read as the end of the line. Example:
        // "abc def" at column 5 gives 4..7, "def".
        const qsizetype a = busca.isAtBoundary() ? pos.coluna : busca.toPreviousBoundary();
        busca.setPosition(pos.coluna);
        qsizetype b = busca.toNextBoundary();
        if (b < 0)
            b = linha.size();
        *inicio = base + int(std::max<qsizetype>(0, a));
        *fim = base + int(b);
        return linha.mid(*inicio - base, *fim - *inicio);
    }
};

// Answers only for widgets of class VistaTerminal and returns null for any other class.
QAccessibleInterface *fabricaAcesso(const QString &classe, QObject *objeto)
{
    if (classe == QLatin1String("VistaTerminal") && objeto && objeto->isWidgetType())
        return new AcessoVistaTerminal(static_cast<VistaTerminal *>(objeto));
    return nullptr;
}

} // namespace

void VistaTerminal::instalaAcesso()
{
    QAccessible::installFactory(fabricaAcesso);
}
