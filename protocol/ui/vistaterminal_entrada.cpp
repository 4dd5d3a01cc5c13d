// The terminal's text box under keys, input methods, the mouse and focus: caret movement,
// selection, copy and paste, editing, and the context menu.

#include "protocol/ui/vistaterminal.h"

#include "store/cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

bool VistaTerminal::copiaSelecao(const QKeyEvent *tecla) const
{
    return tecla->matches(QKeySequence::Copy) && m_linhas.temSelecao();
}

// Accepting the override makes Qt deliver Ctrl+C as a key press to this widget, where
// keyPressEvent's Copy branch handles it, instead of firing the window's shortcut.
bool VistaTerminal::event(QEvent *event)
{
    // The main window's menu has Ctrl+C for the serial settings; with a selection here the key
    // copies it, as in every other program, and the menu keeps it otherwise.
    if (event->type() == QEvent::ShortcutOverride && copiaSelecao(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// Every target in the table is worked out before any key is matched, so both page moves walk a
// screen of rows on each key press.
void VistaTerminal::keyPressEvent(QKeyEvent *event)
{
    const PosTerminal cursor = m_linhas.cursor();
    const int cols = colunas();
    // Within a wrapped line, moves to the same column one row down, clamped to the line's length.
    // From a line's last row it goes to the next line at the visual column. Example: with 80
    // columns, column 100 of a 130-character line is on the last row, so it goes to column 20 of
    // the next line. On the last line it goes to the end.
    const auto abaixo = [&](PosTerminal p) -> PosTerminal {
        if (linhaDentro(p) + 1 < linhasVisuais(p.linha))
            return m_linhas.limita({p.linha, p.coluna + cols});
        if (p.linha >= m_linhas.ultima())
            return m_linhas.fim();
        return m_linhas.limita({p.linha + 1, p.coluna % cols});
    };
    // From a line's first row, goes to the last wrapped row of the previous line at the same
    // visual column. Example: with 80 columns and a previous line of 130 characters, column 20
    // goes to 1*80+20 = 100.
    const auto acima = [&](PosTerminal p) -> PosTerminal {
        if (linhaDentro(p) > 0)
            return {p.linha, p.coluna - cols};
        if (p.linha <= m_linhas.primeira())
            return m_linhas.inicio();
        return m_linhas.limita({p.linha - 1, (linhasVisuais(p.linha - 1) - 1) * cols + p.coluna % cols});
    };
    // Column 0 goes to the end of the previous line; on the first line it stays put.
    const auto anterior = [&](PosTerminal p) -> PosTerminal {
        if (p.coluna > 0)
            return {p.linha, p.coluna - 1};
        if (p.linha > m_linhas.primeira())
            return {p.linha - 1, int(m_linhas.linha(p.linha - 1).size())};
        return p;
    };
    // The end of a line goes to column 0 of the next; on the last line it stays put.
    const auto seguinte = [&](PosTerminal p) -> PosTerminal {
        if (p.coluna < m_linhas.linha(p.linha).size())
            return {p.linha, p.coluna + 1};
        if (p.linha < m_linhas.ultima())
            return {p.linha + 1, 0};
        return p;
    };
    // Moves linhasNaTela() - 1 rows, one row at a time through abaixo or acima.
    const auto pagina = [&](PosTerminal p, bool desce) {
        for (int i = 1; i < linhasNaTela(); ++i)
            p = desce ? abaixo(p) : acima(p);
        return p;
    };
    struct Movimento
    {
        QKeySequence::StandardKey mover;
        QKeySequence::StandardKey selecionar;
        PosTerminal alvo;
    };
    const int linhaAtual = int(m_linhas.linha(cursor.linha).size());
    const Movimento movimentos[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, seguinte(cursor)},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, anterior(cursor)},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, abaixo(cursor)},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, acima(cursor)},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, {cursor.linha, 0}},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, {cursor.linha, linhaAtual}},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, m_linhas.inicio()},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, m_linhas.fim()},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, pagina(cursor, true)},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, pagina(cursor, false)},
    };
    // The first entry whose plain or select sequence matches wins. The select sequence keeps the
    // anchor, so the selection grows.
    for (const Movimento &m : movimentos) {
        if (event->matches(m.mover) || event->matches(m.selecionar)) {
            m_linhas.move(m.alvo, event->matches(m.selecionar));
            aposEdicao();
            return;
        }
    }
    if (event->matches(QKeySequence::Copy)) {
        copia();
    } else if (event->matches(QKeySequence::Cut)) {
        copia();
        if (m_linhas.temSelecao()) {
            m_linhas.apaga(true);
            aposEdicao();
        }
    } else if (event->matches(QKeySequence::Paste)) {
        digita(QApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::SelectAll)) {
        m_linhas.selecionaTudo();
        aposEdicao();
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        m_linhas.apaga(event->key() == Qt::Key_Backspace);
        aposEdicao();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Both Return and Enter type "\n", the line end the text is kept with.
        digita(QStringLiteral("\n"));
    } else if (const QString texto = event->text();
               !texto.isEmpty() && (texto.front().isPrint() || texto.front() == QLatin1Char('\t'))) {
        digita(texto);
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

// Only committed text is typed; the preedit string is neither drawn nor stored.
void VistaTerminal::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        digita(event->commitString());
    event->accept();
}

// Input methods see only the caret's line: the surrounding text is that line and positions are
// columns in it. An anchor on another line is reported at the caret, so the range stays within the
// line.
QVariant VistaTerminal::inputMethodQuery(Qt::InputMethodQuery consulta) const
{
    const PosTerminal cursor = m_linhas.cursor();
    switch (consulta) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // Shifted by the viewport's position, from viewport to widget coordinates.
        return retanguloCursor(cursor).translated(viewport()->pos());
    case Qt::ImSurroundingText:
        return m_linhas.texto(cursor.linha);
    case Qt::ImCursorPosition:
        return cursor.coluna;
    case Qt::ImAnchorPosition:
        return m_linhas.ancora().linha == cursor.linha ? m_linhas.ancora().coluna : cursor.coluna;
    default:
        return QAbstractScrollArea::inputMethodQuery(consulta);
    }
}

// Shift extends from the current anchor. The press starts a drag that mouseMoveEvent follows until
// the release.
void VistaTerminal::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_linhas.move(posicaoEm(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    m_arrastando = true;
    aposEdicao();
}

// Above the viewport, m_topo steps back one wrapped row, from a line's first row into the last row
// of the line before, but never above the first row of the first line. The caret then moves to the
// point, measured from the new top.
void VistaTerminal::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_arrastando || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint ponto = event->position().toPoint();
    // Dragging past the top or the bottom scrolls a row at a time.
    if (ponto.y() < 0 && m_topo > Topo{m_linhas.primeira(), 0})
        m_topo = m_topo.coluna > 0 ? Topo{m_topo.linha, m_topo.coluna - 1}
                                   : Topo{m_topo.linha - 1, linhasVisuais(m_topo.linha - 1) - 1};
    m_linhas.move(posicaoEm(ponto), true);
    aposEdicao();
}

void VistaTerminal::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_arrastando = false;
    // Where the desktop has one, the selection is also the primary selection.
    QClipboard *area = QApplication::clipboard();
    if (m_linhas.temSelecao() && area->supportsSelection())
        area->setText(m_linhas.textoSelecionado(), QClipboard::Selection);
    event->accept();
}

// Word characters are letters, digits and '_'. Both ends grow outward from the clicked column; on
// a non-word character neither moves, and the selection is empty at the click.
void VistaTerminal::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const PosTerminal pos = posicaoEm(event->position().toPoint());
    const QString linha = m_linhas.texto(pos.linha);
    const auto palavra = [&](int i) {
        return i >= 0 && i < linha.size() && (linha.at(i).isLetterOrNumber() || linha.at(i) == QLatin1Char('_'));
    };
    int a = pos.coluna;
    int b = pos.coluna;
    while (palavra(a - 1))
        --a;
    while (palavra(b))
        ++b;
    m_linhas.move({pos.linha, a});
    m_linhas.move({pos.linha, b}, true);
    aposEdicao();
}

// Copy is enabled only with a selection and Paste only when the clipboard holds text. The actions
// run through the same paths as the keys.
void VistaTerminal::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copiar = menu.addAction(QStringLiteral("Copiar"), this, &VistaTerminal::copia);
    copiar->setEnabled(m_linhas.temSelecao());
    QAction *colar =
        menu.addAction(QStringLiteral("Colar"), this, [this] { digita(QApplication::clipboard()->text()); });
    colar->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Selecionar tudo"), this, [this] {
        m_linhas.selecionaTudo();
        aposEdicao();
    });
    menu.exec(event->globalPos());
}

void VistaTerminal::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void VistaTerminal::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// After a font change, mede measures the character width, row height and glyphs again. The scroll
// bar range is then reset from these new sizes, and the box repainted.
void VistaTerminal::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        mede();
        atualizaBarra();
        viewport()->update();
    }
}
