/*
 * Draws the terminal text held in m_linhas, bytes decoded as CP1252, one fixed-width cell per
 * byte. Each logical line wraps into visual rows of colunas() cells. The view's place is m_topo, a
 * logical line plus a row within it, while the scroll bar counts whole lines from primeira().
 * atualizaBarra clamps m_topo and sets the bar, and scrollContentsBy maps the bar back. Every edit
 * changes the store first, then runs garanteCursorVisivel, atualizaBarra and a repaint, and
 * received text repaints only the rows it touched when it can. mede caches the font metrics and
 * the byte-to-glyph table that paintEvent draws from.
 */
#include "protocol/ui/vistaterminal.h"

#include "protocol/ui/barraterminal.h"
#include "store/cp1252.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr int kMargem = 4;     // left of the text, in pixels
constexpr int kMargemTopo = 2; // above the first row

// Controls take their cell but draw nothing.
void apagaControles(QString &texto)
{
    for (QChar &c : texto) {
        const char16_t u = c.unicode();
        // Below 0x20 are the C0 controls; 0x7F to 0x9F covers DEL and the C1 code points.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            c = QLatin1Char(' ');
    }
}

} // namespace

VistaTerminal::VistaTerminal(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The static's initialiser runs instalaAcesso on the first construction only; later views skip
    // it.
    static const bool fabrica = [] {
        instalaAcesso();
        return true;
    }();
    Q_UNUSED(fabrica);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // This bar lets insereRecebido put off repaints while a stream keeps changing the range.
    setVerticalScrollBar(new BarraTerminal(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // rows wrap at the width of the box
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false); // paintEvent fills what it paints
    // With the opaque attribute Qt paints no background first, so paintEvent must fill every rect
    // it is given, which its first fillRect does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Bar values count logical lines, so one arrow click moves one line.
    verticalScrollBar()->setSingleStep(1);
    mede();
    atualizaBarra();
}

void VistaTerminal::mede()
{
    const QFontMetricsF metricas(font());
    // The width of 'M' is the cell width of the fixed-pitch font. The floor of 1 keeps colunas
    // from dividing by zero, as the floor on lineSpacing does for the row divisions.
    m_larguraCar = std::max<qreal>(1, metricas.horizontalAdvance(QLatin1Char('M')));
    const QFontMetrics inteiras(font());
    m_alturaLinha = std::max(1, inteiras.lineSpacing());
    m_ascendente = inteiras.ascent();
    m_fonteCrua = QRawFont::fromFont(font());
    // The glyph table covers every byte value. Each byte is decoded as CP1252, controls are
    // blanked to spaces, and the result is mapped to a glyph of the raw font. Index 0, which every
    // byte gets when the raw font is invalid, sends paintEvent to its drawText fallback.
    QByteArray todos(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        todos[i] = char(i);
    QString texto = Cp1252::decode(todos);
    apagaControles(texto);
    const QList<quint32> glifos = m_fonteCrua.isValid() ? m_fonteCrua.glyphIndexesForString(texto) : QList<quint32>();
    // If the list is shorter than 256, the missing bytes are left at 0.
    for (int i = 0; i < 256; ++i)
        m_glifos[std::size_t(i)] = i < glifos.size() ? glifos[i] : 0;
}

int VistaTerminal::colunas() const
{
    // Whole cells between the two margins, at least one: an 808 px viewport with 8 px cells gives
    // (808 − 8) / 8 = 100 columns.
    return std::max(1, int((viewport()->width() - 2 * kMargem) / m_larguraCar));
}

int VistaTerminal::linhasNaTela() const
{
    // Whole rows below the top margin, at least one; a partly shown last row is not counted.
    return std::max(1, (viewport()->height() - kMargemTopo) / m_alturaLinha);
}

int VistaTerminal::linhasVisuais(qint64 linha) const
{
    const int cols = colunas();
    const qsizetype tamanho = m_linhas.linha(linha).size();
    // Ceiling division, and an empty line still takes one row: 250 bytes at 100 columns take 3
    // rows.
    return std::max(1, int((tamanho + cols - 1) / cols));
}

int VistaTerminal::linhaDentro(PosTerminal pos) const
{
    // A position right after the last byte of a full row stays at that row's end: column 200 of a
    // 200-byte line at 100 columns gives 200 / 100 = 2, which is capped to row 1.
    return std::min(pos.coluna / colunas(), linhasVisuais(pos.linha) - 1);
}

VistaTerminal::Topo VistaTerminal::topoAte(PosTerminal pos) const
{
    const int tela = linhasNaTela();
    int acumulado = linhaDentro(pos) + 1;
    qint64 n = pos.linha;
    for (;;) {
        if (acumulado >= tela)
            return {n, acumulado - tela};
        if (n <= m_linhas.primeira())
            return {m_linhas.primeira(), 0};
        --n;
        acumulado += linhasVisuais(n);
    }
}

int VistaTerminal::distancia(Topo de, Topo ate, int limite) const
{
    if (ate < de)
        return -1;
    if (ate.linha == de.linha)
        return ate.coluna - de.coluna <= limite ? ate.coluna - de.coluna : -1;
    int linhas = linhasVisuais(de.linha) - de.coluna;
    for (qint64 n = de.linha + 1; n < ate.linha; ++n) {
        linhas += linhasVisuais(n);
        if (linhas > limite)
            return -1;
    }
    linhas += ate.coluna;
    return linhas <= limite ? linhas : -1;
}

int VistaTerminal::linhaNaTela(PosTerminal pos) const
{
    const Topo alvo{pos.linha, linhaDentro(pos)};
    if (alvo < m_topo)
        return -1;
    const int tela = linhasNaTela();
    const int d = distancia(m_topo, alvo, tela);
    return d < 0 ? tela + 1 : d;
}

void VistaTerminal::garanteCursorVisivel()
{
    const PosTerminal cursor = m_linhas.cursor();
    const int linha = linhaNaTela(cursor);
    if (linha < 0)
        m_topo = {cursor.linha, linhaDentro(cursor)};
    else if (linha >= linhasNaTela())
        m_topo = topoAte(cursor);
}

void VistaTerminal::atualizaBarra()
{
    const Topo fim = topoDoFim();
    if (m_topo.linha < m_linhas.primeira())
        m_topo = {m_linhas.primeira(), 0};
    m_topo.coluna = std::min(m_topo.coluna, linhasVisuais(m_topo.linha) - 1);
    if (m_topo > fim)
        m_topo = fim;
    // m_noFim lets resizeEvent keep the end in view after the rows rewrap.
    m_noFim = m_topo == fim;
    m_ajustandoBarra = true;
    QScrollBar *barra = verticalScrollBar();
    barra->setRange(0, int(fim.linha - m_linhas.primeira()));
    barra->setPageStep(linhasNaTela());
    barra->setValue(int(m_topo.linha - m_linhas.primeira()));
    m_ajustandoBarra = false;
}

void VistaTerminal::scrollContentsBy(int, int)
{
    if (m_ajustandoBarra)
        return;
    const QScrollBar *barra = verticalScrollBar();
    const Topo fim = topoDoFim();
    // At its maximum the bar means the exact end top, which may start inside a line; any other
    // value means row 0 of that line.
    m_topo = barra->value() >= barra->maximum() ? fim : Topo{m_linhas.primeira() + barra->value(), 0};
    m_noFim = m_topo == fim;
    viewport()->update();
}

void VistaTerminal::insereRecebido(QByteArrayView texto)
{
    if (texto.isEmpty())
        return;
    // Only with the caret at the text's end and nothing selected does received text land after
    // what is drawn, so only then is a partial repaint tried.
    const bool noFimDoTexto = m_linhas.fimSelecao() == m_linhas.fim() && !m_linhas.temSelecao();
    const Topo antes = m_topo;
    const int tela = linhasNaTela();
    const int linhaAntes = noFimDoTexto ? linhaNaTela(m_linhas.fim()) : -1;
    m_linhas.insereRecebido(texto);
    auto *barra = qobject_cast<BarraTerminal *>(verticalScrollBar());
    // While the numbers change, the bar repaints at most once per its stream interval; the flag is
    // off again before any later change reaches the bar.
    if (barra)
        barra->setAdiaPintura(true);
    garanteCursorVisivel();
    atualizaBarra();
    if (barra)
        barra->setAdiaPintura(false);
    if (isVisible()) {
        // Text added at the end: what is drawn moves up by the rows scrolled, and only the row
        // the text began in and those below it are painted.
        const int rolou = linhaAntes >= 0 && linhaAntes < tela && antes.linha >= m_linhas.primeira()
                              ? distancia(antes, m_topo, tela - 1)
                              : -1;
        // rolou is how many rows the view moved. It is found only when the old end row was on
        // screen and the old top is still in the text, and only up to tela − 1. With the end on
        // row 20 and 3 rows scrolled, the pixels move up 3 rows and rows 17 down are repainted. If
        // the starting row scrolled off, the whole viewport is repainted.
        if (rolou >= 0 && linhaAntes - rolou >= 0) {
            if (rolou > 0)
                viewport()->scroll(0, -rolou * m_alturaLinha);
            const int y = kMargemTopo + (linhaAntes - rolou) * m_alturaLinha;
            viewport()->update(QRect(0, y, viewport()->width(), viewport()->height() - y));
        } else {
            viewport()->update();
        }
    }
    if (QAccessible::isActive()) {
        // A reader announces what arrived; it ends right before the caret.
        const qint64 cursor = posicaoCursor();
        // The inserted text is taken to end at the caret, one character per byte, so it starts
        // texto.size() characters before it.
        QAccessibleTextInsertEvent inserido(this, int(cursor - texto.size()), Cp1252::decode(texto));
        QAccessible::updateAccessibility(&inserido);
        QAccessibleTextCursorEvent evento(this, int(cursor));
        QAccessible::updateAccessibility(&evento);
    }
}

void VistaTerminal::setPlainText(const QString &texto)
{
    QString normal = texto;
    // CRLF is replaced first: turning lone CRs into LF first would make each CRLF two line ends.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_linhas.defineTexto(Cp1252::encode(normal));
    // After the whole text is replaced, the view starts at its first line.
    m_topo = {m_linhas.primeira(), 0};
    aposEdicao();
}

void VistaTerminal::clear()
{
    m_linhas.limpa();
    m_topo = {m_linhas.primeira(), 0};
    aposEdicao();
}

void VistaTerminal::selecionaDeslocamentos(qint64 ancora, qint64 posicao)
{
    // The first move sets the anchor; the second, extending, moves the caret to posicao, so the
    // selection runs between the two offsets.
    m_linhas.move(m_linhas.posicao(ancora));
    m_linhas.move(m_linhas.posicao(posicao), true);
    aposEdicao();
}

void VistaTerminal::copia() const
{
    // Without a selection the clipboard is left as it is.
    if (m_linhas.temSelecao())
        QApplication::clipboard()->setText(m_linhas.textoSelecionado());
}

void VistaTerminal::aposEdicao()
{
    // The caret is brought into view before the bar is set, so the bar shows the new top.
    garanteCursorVisivel();
    atualizaBarra();
    viewport()->update();
    avisaCursor();
}

void VistaTerminal::avisaCursor()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent evento(this, int(posicaoCursor()));
    QAccessible::updateAccessibility(&evento);
}

void VistaTerminal::digita(const QString &texto)
{
    QString normal = texto;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_linhas.digita(Cp1252::encode(normal));
    aposEdicao();
}

QRect VistaTerminal::retanguloCursor(PosTerminal pos) const
{
    // A position past its line is clamped first. Off the screen the row is -1 or tela + 1, which
    // gives a rect outside the viewport.
    pos = m_linhas.limita(pos);
    const int linha = linhaNaTela(pos);
    const int dentro = linhaDentro(pos);
    const int x = kMargem + int(std::lround((pos.coluna - dentro * colunas()) * m_larguraCar));
    return QRect(x, kMargemTopo + linha * m_alturaLinha, 1, m_alturaLinha);
}

PosTerminal VistaTerminal::posicaoEm(QPoint ponto) const
{
    const int cols = colunas();
    // A click above the top margin counts as the top row.
    int linhas = std::max(0, (ponto.y() - kMargemTopo) / m_alturaLinha);
    if (ponto.y() < kMargemTopo)
        linhas = 0;
    qint64 n = m_topo.linha;
    int dentro = m_topo.coluna;
    // Walks down from the top, row by row, until the clicked row falls within a line; a click
    // below the last line returns the text's end.
    for (;;) {
        const int visuais = linhasVisuais(n);
        if (dentro + linhas < visuais) {
            dentro += linhas;
            break;
        }
        if (n >= m_linhas.ultima())
            return m_linhas.fim();
        linhas -= visuais - dentro;
        dentro = 0;
        ++n;
    }
    // Rounding to the nearest cell edge puts a click on a cell's right half after that character;
    // limita then keeps the column within the line.
    const int coluna = std::clamp(int(std::lround((ponto.x() - kMargem) / m_larguraCar)), 0, cols);
    return m_linhas.limita({n, dentro * cols + coluna});
}

void VistaTerminal::paintEvent(QPaintEvent *event)
{
    QPainter pintor(viewport());
    const QRect area = event->rect();
    pintor.fillRect(area, palette().base());
    pintor.setFont(font());
    const int cols = colunas();
    // Only rows that meet the event's rect are drawn; rows above it are counted through and
    // skipped.
    const int primeiraNaTela = std::max(0, (area.top() - kMargemTopo) / m_alturaLinha);
    const int ultimaNaTela = (area.bottom() - kMargemTopo) / m_alturaLinha;
    const bool temSelecao = m_linhas.temSelecao();
    const PosTerminal ini = m_linhas.inicioSelecao();
    const PosTerminal fim = m_linhas.fimSelecao();
    const PosTerminal cursor = m_linhas.cursor();
    const bool mostraCursor = hasFocus();
    const QColor corTexto = palette().color(QPalette::Text);
    const QColor corRealce = palette().color(QPalette::Highlight);
    const QColor corTextoRealce = palette().color(QPalette::HighlightedText);

    // Rows go as runs of glyphs taken from a table, one cell each: no text shaping per paint.
    // A row with a character the font lacks is drawn as text, one cell at a time, so that the
    // face that has it may draw it in its column.
    QList<quint32> indices;
    QList<QPointF> posicoes;
    QGlyphRun corrida;
    corrida.setRawFont(m_fonteCrua);
    // When every byte has a glyph in the table, the piece goes into one glyph run at fixed cell
    // offsets; posicoes grows only as needed and is kept between calls. A single byte with glyph 0
    // sends the whole piece to drawText, one cell per character.
    const auto desenha = [&](qreal x, int y, QByteArrayView pedaco) {
        indices.resize(pedaco.size());
        bool todos = m_fonteCrua.isValid();
        for (qsizetype i = 0; i < pedaco.size() && todos; ++i) {
            indices[i] = m_glifos[static_cast<unsigned char>(pedaco[i])];
            todos = indices[i] != 0;
        }
        if (todos) {
            while (posicoes.size() < pedaco.size())
                posicoes.append(QPointF(qreal(posicoes.size()) * m_larguraCar, 0));
            corrida.setGlyphIndexes(indices);
            corrida.setPositions(posicoes.first(pedaco.size()));
            pintor.drawGlyphRun(QPointF(x, y + m_ascendente), corrida);
            return;
        }
        QString texto = Cp1252::decode(pedaco);
        apagaControles(texto);
        for (qsizetype i = 0; i < texto.size(); ++i)
            pintor.drawText(QPointF(x + qreal(i) * m_larguraCar, y + m_ascendente), QString(texto.at(i)));
    };

    qint64 n = m_topo.linha;
    int dentro = m_topo.coluna;
    // The first line starts at m_topo's row, and each later line at its row 0.
    for (int linhaTela = 0; linhaTela <= ultimaNaTela && n <= m_linhas.ultima(); ++n, dentro = 0) {
        const QByteArrayView bytes = m_linhas.linha(n);
        const int visuais = linhasVisuais(n);
        for (; dentro < visuais && linhaTela <= ultimaNaTela; ++dentro, ++linhaTela) {
            if (linhaTela < primeiraNaTela)
                continue;
            const int y = kMargemTopo + linhaTela * m_alturaLinha;
            const int c0 = dentro * cols;
            const int c1 = std::min<int>(int(bytes.size()), c0 + cols);
            const QByteArrayView pedaco = bytes.sliced(c0, c1 - c0);
            pintor.setPen(corTexto);
            desenha(kMargem, y, pedaco);
            // Selected cells are filled with the highlight over the text just drawn, and their
            // text is drawn again in the highlight's text colour. The extra line-end cell gets the
            // fill but no text, because the redrawn piece stops at c1.
            if (temSelecao && ini.linha <= n && n <= fim.linha) {
                const int a = ini.linha < n ? c0 : std::max(c0, ini.coluna);
                // A selected line end shows as one more cell at the end of the line's last row.
                const int fimLinha = dentro == visuais - 1 ? c1 + 1 : c1;
                const int b = fim.linha > n ? fimLinha : std::min(c1, fim.coluna);
                if (a < b) {
                    const qreal xa = kMargem + (a - c0) * m_larguraCar;
                    pintor.fillRect(QRectF(xa, y, (b - a) * m_larguraCar, m_alturaLinha), corRealce);
                    pintor.setPen(corTextoRealce);
                    desenha(xa, y, pedaco.sliced(a - c0, std::min(b, c1) - a));
                }
            }
            // The caret is drawn only while the view has focus: one pixel wide, on a whole pixel.
            if (mostraCursor && n == cursor.linha && dentro == linhaDentro(cursor)) {
                const qreal x = kMargem + (cursor.coluna - c0) * m_larguraCar;
                pintor.fillRect(QRectF(std::round(x), y, 1, m_alturaLinha), corTexto);
            }
        }
    }
}

void VistaTerminal::resizeEvent(QResizeEvent *event)
{
    // Read before the base handler runs, because the new width rewraps the lines and the old end
    // top would no longer show the end.
    const bool noFim = m_noFim;
    QAbstractScrollArea::resizeEvent(event);
    if (noFim)
        m_topo = topoDoFim();
    atualizaBarra();
    viewport()->update();
}
