#include "page/ui/frmpersonalizada.h"

#include "page/contextopagina.h"
#include "page/parametros.h"
#include "page/resposta.h"
#include "page/ui/frmpersonalizada_ocupacao.h"
#include "serial/clock.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolBar>

#include <optional>

// The toolbar and the selector's keys, and the readings: "Leitura", "Parâmetros" and "Geral".

void FrmPersonalizada::toolbarClick(Comando comando)
{
    if (ocupada())
        return;
    switch (comando) {
    case Comando::Configura:
        Q_EMIT configuraPedida();
        break;
    case Comando::Parametros:
        LeParametros();
        break;
    case Comando::Leitura:
        LeVariaveis();
        break;
    case Comando::Geral:
        Geral();
        break;
    case Comando::Edita:
        EditaTitulo();
        break;
    case Comando::Envia:
        botao(QStringLiteral("Envia"))->setEnabled(true);
        botao(QStringLiteral("Edita"))->setEnabled(true);
        teclaCombo2(13);
        break;
    }
}

bool FrmPersonalizada::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo2 && event->type() == QEvent::KeyPress) {
        // Keys that type a character, as a key-press handler sees them; arrows and bare
        // modifiers are not among them.
        const auto *tecla = static_cast<QKeyEvent *>(event);
        int codigo = -1;
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            codigo = 13;
        else if (tecla->key() == Qt::Key_Y && (tecla->modifiers() & Qt::ControlModifier))
            codigo = 25;
        else if (!tecla->text().isEmpty())
            codigo = tecla->text().front().unicode();
        if (codigo >= 0) {
            QPointer<FrmPersonalizada> vivo(this);
            teclaCombo2(codigo);
            if (!vivo)
                return true;
        }
    } else if (watched == m_panelTabela && event->type() == QEvent::Wheel) {
        // The wheel over the rows scrolls them, as over the scroll bar.
        QCoreApplication::sendEvent(m_vscroll, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmPersonalizada::teclaCombo2(int codigo)
{
    if (ocupada())
        return;
    QPointer<FrmPersonalizada> vivo(this);
    if (codigo == 13) {
        const Envio envio = EnviaParametro();
        if (!vivo || envio == Envio::SemValor)
            return; // no value typed: "Envia" keeps its state
    } else if (codigo == 25 && m_combo2->currentIndex() >= 0) {
        ApagaTitulo();
    }
    botao(QStringLiteral("Envia"))->setEnabled(false);
}

void FrmPersonalizada::ajustaOcupacao(bool ocupada)
{
    // The selector that had the focus gets it back once the reading or send is over.
    if (ocupada)
        m_focoNoCombo = m_combo2->hasFocus();
    m_toolbar->setEnabled(!ocupada);
    m_combo2->setEnabled(!ocupada);
    if (!ocupada && m_focoNoCombo)
        m_combo2->setFocus();
}

void FrmPersonalizada::mostraVariaveis(const QStringList &posicoes)
{
    static_cast<QStringListModel *>(m_combo1->model())->setStringList(posicoes);
    AtualizaLinhas();
    m_tempoOk->stop(); // a new stamp replaces a pending "OK" and what it was to give back
}

void FrmPersonalizada::mostraParametros(const QStringList &entradas)
{
    m_combo2->clear();
    m_combo2->addItems(entradas);
    m_combo2->setCurrentIndex(-1);
    m_tempoOk->stop();
}

void FrmPersonalizada::LeVariaveis()
{
    m_leitura.leVariaveis();
}

void FrmPersonalizada::LeParametros()
{
    m_leitura.leParametros();
}

void FrmPersonalizada::Geral()
{
    m_leitura.geral();
}
