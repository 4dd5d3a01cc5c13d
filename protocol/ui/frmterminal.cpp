#include "protocol/ui/frmterminal.h"

#include "protocol/ui/fontemono.h"
#include "serial/clock.h"
#include "store/cp1252.h"
#include "store/fields.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

FrmTerminal::FrmTerminal(const QString &arquivoAtual, Clock &clock, QWidget *parent)
    : QWidget(parent), m_arquivoAtual(arquivoAtual), m_relogio(clock), m_tela(clock.createTimer(this))
{
    setObjectName(QStringLiteral("FrmTerminal"));
    setWindowTitle(QStringLiteral("Terminal"));
    m_text1 = new VistaTerminal(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(QStringLiteral("Terminal"));
    m_text1->setFont(fonteCourier());
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->installEventFilter(this);
    m_text1->viewport()->installEventFilter(this);
    connect(m_tela, &ClockTimer::timeout, this, &FrmTerminal::aoIntervalo);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text1);
    setFocusProxy(m_text1);
}

void FrmTerminal::insereRecebido(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_lidos > 0 && m_lidos >= m_pendente.size() / 2) {
        m_pendente.remove(0, m_lidos);
        m_lidos = 0;
    }
    m_pendente += bytes;
    avaliaAtraso();
    const qint64 passado = m_ultima >= 0 ? (m_relogio.nsecsElapsed() - m_ultima) / 1000000 : kIntervaloTela;
    if (passado >= kIntervaloTela) {
        // A quiet line (shown at once, as a typed key's echo must) or a stream whose interval is
        // over: shown with this read, not by a wake-up of the timer's own.
        m_tela->stop();
        aoIntervalo();
    } else if (!m_tela->isActive()) {
        m_tela->start(int(kIntervaloTela - passado) + kFolgaTela);
    }
}

void FrmTerminal::descarrega()
{
    m_tela->stop();
    while (m_lidos < m_pendente.size())
        insereLote();
}

void FrmTerminal::aoIntervalo()
{
    insereLote();
    if (m_lidos < m_pendente.size())
        m_tela->start(0); // the rest of a burst, once pending input and paints had their turn
}

void FrmTerminal::insereLote()
{
    // Lots are taken from the front by an offset: removing each from a long backlog would move
    // the whole backlog every time.
    const qsizetype tamanho = std::min<qsizetype>(m_pendente.size() - m_lidos, kLoteMaximo);
    const QByteArrayView lote = QByteArrayView(m_pendente).sliced(m_lidos, tamanho);
    m_ultima = m_relogio.nsecsElapsed();
    m_text1->insereRecebido(m_conversor.converteBytes(lote, m_text1->linhas().fimSelecao().coluna));
    m_lidos += tamanho;
    if (m_lidos == m_pendente.size()) {
        m_pendente.clear();
        m_lidos = 0;
    }
    avaliaAtraso();
}

void FrmTerminal::avaliaAtraso()
{
    const bool atrasado = m_atrasado ? pendentes() > kAtrasoMaximo / 2 : pendentes() > kAtrasoMaximo;
    if (atrasado == m_atrasado)
        return;
    m_atrasado = atrasado;
    Q_EMIT this->atrasado(atrasado);
}

void FrmTerminal::limpaTexto()
{
    // What arrived before the clear goes with it.
    m_pendente.clear();
    m_lidos = 0;
    m_tela->stop();
    avaliaAtraso();
    m_text1->clear();
    m_conversor.reinicia();
    m_text1->setFocus();
}

bool FrmTerminal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    // Copying moves nothing and sends nothing: text arriving meanwhile would end the selection.
    if (watched == m_text1 && tipo == QEvent::KeyPress && m_text1->copiaSelecao(static_cast<QKeyEvent *>(event)))
        return QWidget::eventFilter(watched, event);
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
    if (m_atrasado) {
        // Whoever stopped reading for this window must not wait for it any longer.
        m_atrasado = false;
        Q_EMIT atrasado(false);
    }
    Q_EMIT fechado();
    QWidget::closeEvent(event);
}

void FrmTerminal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setWindowTitle(NomeBase(m_arquivoAtual));
}
