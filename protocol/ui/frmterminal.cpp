#include "protocol/ui/frmterminal.h"

#include "protocol/ui/fontemono.h"
#include "store/cp1252.h"
#include "store/fields.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <utility>

FrmTerminal::FrmTerminal(const QString &arquivoAtual, QWidget *parent) : QWidget(parent), m_arquivoAtual(arquivoAtual)
{
    setObjectName(QStringLiteral("FrmTerminal"));
    setWindowTitle(QStringLiteral("Terminal"));
    m_text1 = new QPlainTextEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(QStringLiteral("Terminal"));
    m_text1->setFont(fonteCourier());
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The oldest lines go once the limit is reached; this also turns the undo history off, which
    // would otherwise keep a copy of everything ever received.
    m_text1->setMaximumBlockCount(TextoTerminal::kLinhasMaximas);
    m_text1->installEventFilter(this);
    m_text1->viewport()->installEventFilter(this);
    m_tela.setSingleShot(true);
    connect(&m_tela, &QTimer::timeout, this, &FrmTerminal::aoIntervalo);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text1);
    setFocusProxy(m_text1);
}

void FrmTerminal::insereRecebido(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_pendente += bytes;
    if (m_tela.isActive())
        return;
    const qint64 passado = m_ultima.isValid() ? m_ultima.elapsed() : kIntervaloTela;
    if (passado >= kIntervaloTela)
        aoIntervalo(); // the line was quiet: show at once, as a typed key's echo must
    else
        m_tela.start(int(kIntervaloTela - passado));
}

void FrmTerminal::descarrega()
{
    m_tela.stop();
    while (!m_pendente.isEmpty())
        insereLote();
}

void FrmTerminal::aoIntervalo()
{
    insereLote();
    if (!m_pendente.isEmpty())
        m_tela.start(0); // the rest of a burst, once pending input and paints had their turn
}

void FrmTerminal::insereLote()
{
    QByteArray bytes;
    if (m_pendente.size() > kLoteMaximo) {
        bytes = m_pendente.left(kLoteMaximo);
        m_pendente.remove(0, kLoteMaximo);
    } else {
        bytes = std::exchange(m_pendente, QByteArray());
    }
    m_ultima.start();
    QTextCursor cursor = m_text1->textCursor();
    cursor.setPosition(cursor.selectionEnd());
    const QString texto = m_conversor.converte(bytes, cursor.positionInBlock());
    if (texto.isEmpty())
        return;
    // The box repaints only what an insertion touched when the insertion adds at most one line
    // and ends in the last line; anything else (several lines at once, a lone line end, text
    // before the end, the oldest line dropped at the limit) repaints all it shows. At the end of
    // a box that is not full, a lot therefore goes in a line at a time, each piece beginning
    // with its line end; a lone line end is written with a placeholder that goes at once.
    const int linhas = int(texto.count(QLatin1Char('\n')));
    if (cursor.atEnd() && linhas <= kLinhasPorLinha &&
        m_text1->document()->blockCount() + linhas <= TextoTerminal::kLinhasMaximas) {
        qsizetype inicio = 0;
        while (inicio < texto.size()) {
            qsizetype fim = texto.indexOf(QLatin1Char('\n'), inicio + 1);
            if (fim < 0)
                fim = texto.size();
            if (fim - inicio == 1 && texto.at(inicio) == QLatin1Char('\n')) {
                cursor.insertText(QStringLiteral("\n "));
                cursor.deletePreviousChar();
            } else {
                cursor.insertText(texto.sliced(inicio, fim - inicio));
            }
            inicio = fim;
        }
    } else {
        cursor.insertText(texto);
    }
    m_text1->setTextCursor(cursor);
}

void FrmTerminal::limpaTexto()
{
    // What arrived before the clear goes with it.
    m_pendente.clear();
    m_tela.stop();
    m_text1->clear();
    m_conversor.reinicia();
    m_text1->setFocus();
}

bool FrmTerminal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    // A key or a click moves the caret: what arrived before it goes in first, where it belongs.
    if ((watched == m_text1 && (tipo == QEvent::KeyPress || tipo == QEvent::InputMethod)) ||
        (watched == m_text1->viewport() && tipo == QEvent::MouseButtonPress))
        descarrega();
    if (watched == m_text1 && tipo == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        QByteArray bytes;
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            bytes = QByteArray(1, '\r'); // the line end on the wire is CR alone
        else
            bytes = Cp1252::encode(tecla->text());
        if (!bytes.isEmpty())
            Q_EMIT teclaDigitada(bytes);
        // Not consumed: the box shows the key where it was typed.
    }
    return QWidget::eventFilter(watched, event);
}

void FrmTerminal::closeEvent(QCloseEvent *event)
{
    Q_EMIT fechado();
    QWidget::closeEvent(event);
}

void FrmTerminal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setWindowTitle(NomeBase(m_arquivoAtual));
}
