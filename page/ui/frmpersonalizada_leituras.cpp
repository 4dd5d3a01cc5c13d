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

namespace {
const QString kComandoBloco = QStringLiteral("3,3,3,3");
const QString kComandoParametros = QStringLiteral("7,7,7,7");

QChar separadorDecimal()
{
    const QString ponto = QLocale().decimalPoint();
    return ponto.isEmpty() ? QChar(u'.') : ponto.front();
}

// One reading under the wait box. Nothing when the page went away meanwhile, or when the line was
// taken (said in the Info panel). The context outlives the page: it is used, never the page.
// A timed reading goes without the box (every few seconds it would only be in the way).
std::optional<RespostaEstacao> le(FrmPersonalizada *pagina, ContextoPagina &ctx, TipoTroca tipo, const QString &comando,
                                  const QString &espera)
{
    QPointer<FrmPersonalizada> vivo(pagina);
    if (!espera.isEmpty())
        ctx.abreEspera(espera);
    RespostaEstacao resposta = ctx.comunica(tipo, comando);
    if (!espera.isEmpty())
        ctx.fechaEspera();
    if (!vivo)
        return std::nullopt;
    if (resposta.recusada) {
        ctx.avisaRecusa();
        return std::nullopt;
    }
    return resposta;
}
} // namespace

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

void FrmPersonalizada::ajustaOcupacao()
{
    const bool livre = !ocupada();
    m_toolbar->setEnabled(livre);
    m_combo2->setEnabled(livre);
}

bool FrmPersonalizada::leituraVariaveis(bool comEspera)
{
    const auto resposta = le(this, m_ctx, TipoTroca::Variaveis, kComandoBloco,
                             comEspera ? QStringLiteral("Lendo Variáveis.") : QString());
    if (!resposta)
        return false;
    const RespostaPreparada bloco = PreparaResposta(resposta->texto);
    static_cast<QStringListModel *>(m_combo1->model())->setStringList(posicoesBloco(bloco));
    m_itens.aplicaBloco(bloco, separadorDecimal());
    AtualizaLinhas();
    carimba();
    m_ctx.leituraFeita(m_itens, bloco);
    return true;
}

bool FrmPersonalizada::leituraParametros()
{
    const auto resposta =
        le(this, m_ctx, TipoTroca::Parametros, kComandoParametros, QStringLiteral("Lendo Parâmetros."));
    if (!resposta)
        return false;
    const RespostaPreparada parametros = PreparaResposta(resposta->texto);
    const QStringList entradas = ::LeParametros(m_ctx.store(), parametros);
    m_combo2->clear();
    m_combo2->addItems(entradas);
    m_combo2->setCurrentIndex(-1);
    carimba();
    m_ctx.parametrosLidos(parametros);
    return true;
}

void FrmPersonalizada::LeVariaveis()
{
    if (ocupada())
        return;
    const Ocupacao ocupacao(this);
    leituraVariaveis();
}

void FrmPersonalizada::LeParametros()
{
    if (ocupada())
        return;
    const Ocupacao ocupacao(this);
    leituraParametros();
}

void FrmPersonalizada::Geral()
{
    if (ocupada())
        return;
    QPointer<FrmPersonalizada> vivo(this);
    ContextoPagina &ctx = m_ctx;
    const Ocupacao ocupacao(this);
    // The readings go out whatever the dial's outcome; a dial refused (the line was held) ends it.
    if (!ctx.discaSePreciso() || !vivo)
        return;
    if (!leituraVariaveis())
        return;
    ctx.espera(500);
    if (!vivo)
        return;
    leituraParametros();
}

void FrmPersonalizada::carimba()
{
    m_tempoOk->stop(); // a new stamp replaces a pending "OK" and what it was to give back
    m_ctx.carimbaLeitura();
}
