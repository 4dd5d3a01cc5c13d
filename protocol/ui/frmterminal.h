#pragma once
// The terminal window: an MDI child that shows everything received while the terminal view is
// active and writes every typed key to the port. Widget layer over the serial link.

#include "protocol/terminaltext.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QPlainTextEdit;

class FrmTerminal : public QWidget
{
    Q_OBJECT
public:
    // arquivoAtual: the station file's path, which the title follows; owned by the application.
    explicit FrmTerminal(const QString &arquivoAtual, QWidget *parent = nullptr);

    QPlainTextEdit *texto() const { return m_text1; }
    // Received input, inserted behind the current selection; the caret ends behind it. Input that
    // follows within kIntervaloTela ms of the last insertion is gathered and inserted in one go
    // at the end of that interval, so a steady stream costs four insertions and repaints a
    // second instead of one per read. At the end of the text such a repaint scrolls what is
    // drawn and paints the new lines only (see insereLote); a full box, or text inserted before
    // the end, repaints the whole view.
    void insereRecebido(const QByteArray &bytes);
    // Inserts what is still gathered now (before a key or a click changes the caret, and for
    // callers that need the text at once).
    void descarrega();
    static constexpr int kIntervaloTela = 250; // ms
    // Most characters inserted in one go; the rest follows at once after pending events, so a
    // burst never holds the window for long.
    static constexpr int kLoteMaximo = 64 * 1024;
    // Lots of up to this many lines are inserted a line at a time (see insereLote).
    static constexpr int kLinhasPorLinha = 64;
    void limpaTexto(); // "Limpa Texto": empty and focus

Q_SIGNALS:
    void teclaDigitada(const QByteArray &bytes); // one typed character, Enter as CR alone
    void fechado();                              // the window closed: the terminal view is over

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void aoIntervalo();
    void insereLote();

    const QString &m_arquivoAtual;
    QPlainTextEdit *m_text1 = nullptr;
    TextoTerminal m_conversor;
    QByteArray m_pendente;  // received, not inserted yet
    QTimer m_tela;          // inserts m_pendente at the end of the interval
    QElapsedTimer m_ultima; // since the last insertion
};
