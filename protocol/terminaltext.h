#pragma once
// What the terminal view makes of received bytes: code page 1252 text in which CR LF, a lone CR
// and a lone LF each end one line, also when a CR LF pair is split across two reads, and in
// which a line that never ends is broken every kLinhaMaxima characters so that the view never
// lays out one huge line. Core layer.

#include <QByteArrayView>
#include <QString>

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
    void reinicia() { m_crPendente = false; }

private:
    bool m_crPendente = false; // the last read ended with CR: an LF that follows belongs to it
};
