#pragma once
// The terminal's text box: the lines of a LinhasTerminal in a fixed-pitch font, wrapped at the
// width of the box, with caret, selection, copy and editing by keys. Only the rows on screen
// are laid out and painted, so the cost of a redraw does not grow with what the box holds, and
// text added at the end scrolls what is drawn and paints the new rows only. A screen reader
// reads it through the accessible text interface. Widget layer.

#include "protocol/terminaltext.h"

#include <QAbstractScrollArea>
#include <QRawFont>

#include <array>

class VistaTerminal : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit VistaTerminal(QWidget *parent = nullptr);

    const LinhasTerminal &linhas() const { return m_linhas; }

    // Received text in code page 1252 with "\n" line ends: behind the selection, the caret
    // behind it and in view.
    void insereRecebido(QByteArrayView texto);

    QString toPlainText() const { return m_linhas.texto(); }
    void setPlainText(const QString &texto);
    void clear();

    // Caret and selection as character offsets into toPlainText().
    qint64 posicaoCursor() const { return m_linhas.deslocamento(m_linhas.cursor()); }
    void selecionaDeslocamentos(qint64 ancora, qint64 posicao);
    QString textoSelecionado() const { return m_linhas.textoSelecionado(); }
    void copia() const;
    // The copy key with text selected: the box copies it, before any shortcut of the window
    // on that key, and nothing of it goes to the line.
    bool copiaSelecao(const QKeyEvent *tecla) const;

    // Geometry in viewport coordinates.
    QRect retanguloCursor(PosTerminal pos) const; // the caret drawn at pos, one pixel wide
    PosTerminal posicaoEm(QPoint ponto) const;
    int colunas() const; // characters in one row of the box
    int linhasNaTela() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery consulta) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static void instalaAcesso(); // the accessible text interface, once per program

    // The first row on screen: a line and the wrapped row of it (coluna counts rows here).
    struct Topo
    {
        qint64 linha = 0;
        int coluna = 0;
        friend auto operator<=>(const Topo &, const Topo &) = default;
        friend bool operator==(const Topo &, const Topo &) = default;
    };
    int linhasVisuais(qint64 linha) const;
    int linhaDentro(PosTerminal pos) const; // the wrapped row of its line that pos is on
    Topo topoAte(PosTerminal pos) const;    // the top at which pos's row is the last on screen
    Topo topoDoFim() const { return topoAte(m_linhas.fim()); }
    int distancia(Topo de, Topo ate, int limite) const; // rows, or -1 when more than limite
    // Rows from the top of the screen to `pos`'s row; -1 above the screen, > linhasNaTela() below.
    int linhaNaTela(PosTerminal pos) const;
    void garanteCursorVisivel();
    void atualizaBarra();
    void aposEdicao(); // after a change by keys or mouse: caret in view, repaint, tell a reader
    void mede();
    void digita(const QString &texto);
    void avisaCursor();

    LinhasTerminal m_linhas;
    Topo m_topo;
    // Glyphs of the 256 characters of the code page in the box's font, 0 where the font has none
    // (those rows are drawn as text, with the fallback faces).
    QRawFont m_fonteCrua;
    std::array<quint32, 256> m_glifos{};
    qreal m_larguraCar = 8;
    int m_alturaLinha = 14;
    int m_ascendente = 11;
    bool m_arrastando = false;
    bool m_noFim = true; // the end of the text is on screen: a resize keeps it there
    bool m_ajustandoBarra = false;
};
