#pragma once
// The terminal window: an MDI child that shows everything received while the terminal view is
// active and writes every typed key to the port. Widget layer over the serial link; its display
// interval runs on the Clock it is given (serial/clock.h).

#include "protocol/terminaltext.h"
#include "protocol/ui/vistaterminal.h"

#include <QByteArray>
#include <QWidget>

class Clock;
class ClockTimer;

class FrmTerminal : public QWidget
{
    Q_OBJECT
public:
    // arquivoAtual: the station file's path, which the title follows; owned by the application.
    // clock: the time of the display interval.
    FrmTerminal(const QString &arquivoAtual, Clock &clock, QWidget *parent = nullptr);

    VistaTerminal *texto() const { return m_text1; }
    // Received input, inserted behind the current selection; the caret ends behind it. Input that
    // follows within kIntervaloTela ms of the last insertion is gathered and inserted in one go
    // with the first read after that interval, so a steady stream costs about four insertions and
    // repaints a second instead of one per read, and no wake-up of their own. When the line falls
    // quiet, what is gathered goes in kFolgaTela ms later at most.
    void insereRecebido(const QByteArray &bytes);
    // Inserts what is still gathered now (before a key or a click changes the caret, and for
    // callers that need the text at once).
    void descarrega();
    static constexpr int kIntervaloTela = 250; // ms
    static constexpr int kFolgaTela = 50;      // ms: longer than the serial line's read pause
    // Most characters inserted in one go; the rest follows at once after pending events, so a
    // burst never holds the window for long. A burst's lot is what a fast line brings in one
    // interval: inserting it takes a few milliseconds, and a burst then costs four repaints a
    // second like a steady stream instead of one per 64 KiB.
    static constexpr int kLoteMaximo = 1024 * 1024;
    // Received and not inserted yet: above this the window says it is behind (atrasado), so
    // that the line stops reading until it has caught up with half of it. A pseudo-terminal can
    // bring input faster than any window shows it; without this the backlog, not the bounded
    // text, would set the program's memory. A serial line never comes near it.
    static constexpr qsizetype kAtrasoMaximo = 4 * 1024 * 1024;
    qsizetype pendentes() const { return m_pendente.size() - m_lidos; }
    void limpaTexto(); // "Limpa Texto": empty and focus

Q_SIGNALS:
    void teclaDigitada(const QByteArray &bytes); // one typed character, Enter as CR alone
    void fechado();                              // the window closed: the terminal view is over
    void atrasado(bool atrasado);                // the backlog crossed kAtrasoMaximo, or caught up

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void aoIntervalo();
    void insereLote();
    void avaliaAtraso();

    const QString &m_arquivoAtual;
    VistaTerminal *m_text1 = nullptr;
    TextoTerminal m_conversor;
    QByteArray m_pendente; // received, not inserted yet from m_lidos on
    qsizetype m_lidos = 0;
    Clock &m_relogio;
    ClockTimer *m_tela = nullptr; // inserts m_pendente at the end of the interval
    qint64 m_ultima = -1;         // ns on m_relogio of the last insertion, -1 before the first
    bool m_atrasado = false;
};
