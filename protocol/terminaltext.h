#pragma once
// What the terminal view makes of received bytes, and the lines it holds. Core layer.
//
// TextoTerminal: code page 1252 text in which CR LF, a lone CR and a lone LF each end one line,
// also when a CR LF pair is split across two reads, and in which a line that never ends is
// broken every kLinhaMaxima characters so that the view never lays out one huge line.
//
// LinhasTerminal: the text the view shows, one code page 1252 byte per character, as lines in
// a ring: the newest kLinhasMaximas lines and at most kBytesMaximos bytes of text, the oldest
// going first. Holds the caret and the selection and applies the insertion rules: received
// text goes behind the selection and the caret ends behind it; typed text replaces the
// selection. Positions are (line, column) with absolute line numbers that stay with their line
// while older lines go, so a caret or a scroll position never moves with the ring.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <compare>
#include <deque>

class TextoTerminal
{
public:
    // Longest line the view holds before it breaks it (characters). Lines this long are noise or
    // a block transfer; the view wraps them anyway.
    static constexpr int kLinhaMaxima = 1024;
    // Lines the view keeps; the oldest go first.
    static constexpr int kLinhasMaximas = 100000;

    // The text to insert for one read. `colunaAtual` is the length of the line the caret is on
    // before the insertion (used only for the long-line break).
    QString converte(QByteArrayView bytes, int colunaAtual);
    // The same in code page 1252, with "\n" as the only line end.
    QByteArray converteBytes(QByteArrayView bytes, int colunaAtual);
    void reinicia() { m_crPendente = false; }

private:
    bool m_crPendente = false; // the last read ended with CR: an LF that follows belongs to it
};

struct PosTerminal
{
    qint64 linha = 0; // absolute line number
    int coluna = 0;
    friend bool operator==(const PosTerminal &, const PosTerminal &) = default;
    friend auto operator<=>(const PosTerminal &, const PosTerminal &) = default;
};

class LinhasTerminal
{
public:
    // Text, not counting the line ends. 100,000 lines of 80 characters fit; a flood of long
    // lines of noise is held to the same memory.
    static constexpr qsizetype kBytesMaximos = 8 * 1024 * 1024;

    explicit LinhasTerminal(int linhasMaximas = TextoTerminal::kLinhasMaximas, qsizetype bytesMaximos = kBytesMaximos);

    // Absolute numbers of the lines held: primeira() .. ultima(). There is always one line.
    qint64 primeira() const { return m_primeira; }
    qint64 ultima() const { return m_primeira + qint64(m_linhas.size()) - 1; }
    int quantas() const { return int(m_linhas.size()); }
    QByteArrayView linha(qint64 n) const; // empty outside the ring
    qsizetype bytes() const { return m_bytes; }
    // Characters as the text has them, with one "\n" between lines.
    qint64 caracteres() const { return m_bytes + qint64(m_linhas.size()) - 1; }

    PosTerminal cursor() const { return m_cursor; }
    PosTerminal ancora() const { return m_ancora; }
    bool temSelecao() const { return m_cursor != m_ancora; }
    PosTerminal inicioSelecao() const { return std::min(m_cursor, m_ancora); }
    PosTerminal fimSelecao() const { return std::max(m_cursor, m_ancora); }
    // Moves the caret (clamped into the text); keepAnchor extends the selection.
    void move(PosTerminal pos, bool manterAncora = false);
    void selecionaTudo();
    QString textoSelecionado() const { return texto(inicioSelecao(), fimSelecao()); }

    // Received text (code page 1252, "\n" ends a line): inserted behind the selection, the caret
    // behind it and nothing selected.
    void insereRecebido(QByteArrayView texto);
    // Typed or pasted text replaces the selection; the caret ends behind it.
    void digita(QByteArrayView texto);
    // Backspace (antes) or Delete: the selection, or one character (a line end joins lines).
    void apaga(bool antes);
    void limpa();
    void defineTexto(QByteArrayView texto); // caret at the start, as a text box does

    // The whole text, or a part of it, as the text box shows it.
    QString texto() const { return texto(inicio(), fim()); }
    QString texto(PosTerminal de, PosTerminal ate) const;
    QString texto(qint64 linha) const;
    PosTerminal inicio() const { return {m_primeira, 0}; }
    PosTerminal fim() const { return {ultima(), int(m_linhas.back().size())}; }

    // Character offsets into texto() (accessibility, tests). Linear in the lines held.
    qint64 deslocamento(PosTerminal pos) const;
    PosTerminal posicao(qint64 deslocamento) const;
    PosTerminal limita(PosTerminal pos) const;

private:
    PosTerminal insere(PosTerminal em, QByteArrayView texto);
    void remove(PosTerminal de, PosTerminal ate);
    void aplicaLimites();
    QByteArray &linhaRef(qint64 n) { return m_linhas[std::size_t(n - m_primeira)]; }

    std::deque<QByteArray> m_linhas;
    qint64 m_primeira = 0;
    qsizetype m_bytes = 0;
    PosTerminal m_cursor;
    PosTerminal m_ancora;
    int m_linhasMaximas;
    qsizetype m_bytesMaximos;
};
