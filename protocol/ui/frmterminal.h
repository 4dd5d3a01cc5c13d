#pragma once
// The terminal window: an MDI child that shows everything received while the terminal view is
// active and writes every typed key to the port. Widget layer over the serial link.

#include "protocol/terminaltext.h"

#include <QByteArray>
#include <QWidget>

class QPlainTextEdit;
struct AppState;

class FrmTerminal : public QWidget
{
    Q_OBJECT
public:
    explicit FrmTerminal(AppState &state, QWidget *parent = nullptr);

    QPlainTextEdit *texto() const { return m_text1; }
    // Received input, inserted behind the current selection; the caret ends behind it.
    void insereRecebido(const QByteArray &bytes);
    void limpaTexto(); // "Limpa Texto": empty and focus

Q_SIGNALS:
    void teclaDigitada(const QByteArray &bytes); // one typed character, Enter as CR alone
    void fechado();                              // the window closed: TerminalAberto goes false

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AppState &m_state;
    QPlainTextEdit *m_text1 = nullptr;
    TextoTerminal m_conversor;
};
