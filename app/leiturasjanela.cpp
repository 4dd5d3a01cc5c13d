#include "app/leiturasjanela.h"

#include "app/activityindicator.h"
#include "app/mdiform1.h"
#include "historico/historico.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/frmregistrotrocas.h"
#include "page/ui/frmpersonalizada.h"
#include "serial/clock.h"
#include "sessao/sessaoestacao.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStatusBar>

LeiturasJanela::LeiturasJanela(MDIForm1 &janela)
    : QObject(&janela), m_janela(janela), m_sessao(janela.sessao()),
      m_preferencias(
          new QSettings(QDir(janela.pastaPrograma()).filePath(kArquivoPreferencias), QSettings::IniFormat, this)),
      m_automatica(new LeituraAutomatica(m_sessao.relogio(), this))
{
    m_automatica->setLeitura([this] {
        // Holding for the terminal view, there is no page to read into.
        return m_pagina ? m_pagina->leituraAutomatica() : LeituraAutomatica::Resultado::LinhaOcupada;
    });
    connect(m_automatica, &LeituraAutomatica::estadoMudou, this, &LeiturasJanela::mostraEstado);
    connect(&m_sessao, &SessaoEstacao::trocaConcluida, this, &LeiturasJanela::gravaTroca);
    connect(&m_sessao, &SessaoEstacao::estacaoMudou, this, &LeiturasJanela::estacaoMudou);
    // A reading is kept at the time of its stamp, so that the stamp shown again is the same.
    connect(&m_sessao, &SessaoEstacao::leituraCarimbada, this, [this](const QDateTime &quando) { m_carimbo = quando; });
    connect(&m_sessao, &SessaoEstacao::portaPerdida, m_automatica,
            [this] { m_automatica->setEspera(LeituraAutomatica::Espera::PortaPerdida, true); });
    connect(&m_sessao, &SessaoEstacao::portaReaberta, m_automatica,
            [this] { m_automatica->setEspera(LeituraAutomatica::Espera::PortaPerdida, false); });
    // With no wait box for a timed reading, the main window's indicator shows the line at work.
    connect(&m_sessao.link(), &SerialLink::atividade, this, [this] {
        if (m_indicador && m_automatica->ligada() && !m_janela.terminalAberto())
            m_indicador->pulso();
    });
    connect(&m_banco, &BancoLeituras::falhaGravacao, this,
            [this](const QString &detalhe) { avisaFalha(QStringLiteral("Leituras não gravadas: %1").arg(detalhe)); });

    // Shown only while timed reading is on: its state and the time of the next reading.
    m_painel = new QLabel(&m_janela);
    m_painel->setObjectName(QStringLiteral("Automática"));
    m_painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_painel->setContentsMargins(4, 0, 4, 0);
    m_painel->hide();
    m_janela.statusBar()->addPermanentWidget(m_painel);
    m_indicador = m_janela.indicadorAtividade();
}

LeiturasJanela::~LeiturasJanela() = default;

void LeiturasJanela::abreBanco()
{
    if (m_banco.aberto())
        return;
    const AberturaLeituras abertura = m_banco.abre(m_janela.caminho(kArquivoLeituras));
    const QString texto = textoAbertura(abertura);
    if (!texto.isEmpty())
        avisaFalha(texto);
}

void LeiturasJanela::avisaFalha(const QString &texto)
{
    if (m_falhaDita)
        return;
    m_falhaDita = true;
    m_janela.avisa(texto);
}

ChaveEstacao LeiturasJanela::chaveAtual() const
{
    ChaveEstacao chave = chaveEstacao(m_sessao.estacao());
    chave.arquivo = caminhoEstacao(chave.arquivo);
    return chave;
}

QString LeiturasJanela::caminhoEstacao(const QString &arquivo) const
{
    // "QLM.INI" may name the file without its folder: one station, one key, whatever the spelling.
    return arquivo.isEmpty() ? arquivo : QDir::cleanPath(m_janela.caminho(arquivo));
}

void LeiturasJanela::gravaTroca(const Troca &troca)
{
    RegistroTroca registro = registroTroca(troca);
    registro.estacao.arquivo = caminhoEstacao(registro.estacao.arquivo);
    m_banco.gravaTroca(registro);
}

qint64 LeiturasJanela::instanteLeitura()
{
    const QDateTime quando = m_carimbo.isValid() ? m_carimbo : m_sessao.relogio().currentDateTime();
    m_carimbo = QDateTime();
    return quando.toMSecsSinceEpoch();
}

void LeiturasJanela::gravaLeitura(const ItensPagina &itens, const RespostaPreparada &bloco)
{
    const qint64 agora = instanteLeitura();
    m_banco.gravaLeitura(leituraVariaveis(chaveAtual(), agora, itens, bloco));
}

void LeiturasJanela::gravaParametros(const RespostaPreparada &resposta)
{
    const qint64 agora = instanteLeitura();
    m_banco.gravaParametros(leituraParametros(chaveAtual(), agora, titulosParametros(m_janela.store()), resposta));
}

std::optional<LeituraLembrada> LeiturasJanela::leituraLembrada(const ItensPagina &itens) const
{
    const std::optional<UltimaLeitura> ultima = m_banco.ultimaLeitura(chaveAtual());
    if (!ultima)
        return std::nullopt;
    return lembraLeitura(*ultima, itens);
}

void LeiturasJanela::ligaPagina(FrmPersonalizada *pagina)
{
    m_pagina = pagina;
    estacaoMudou();
    pagina->mostraAutomatica(m_automatica->ligada(), m_automatica->intervalo());
    connect(pagina, &FrmPersonalizada::automaticaPedida, this, &LeiturasJanela::alternaAutomatica);
    connect(pagina, &FrmPersonalizada::intervaloPedido, this, &LeiturasJanela::mudaIntervalo);
    connect(pagina, &QObject::destroyed, this, [this] {
        // The page is only a QObject by now: nothing below may reach it as a page.
        m_pagina.clear();
        // Closed by the user it stops; gone for the terminal view it only holds.
        if (!m_terminal)
            m_automatica->desliga();
    });
}

void LeiturasJanela::setTerminal(bool ativo)
{
    m_terminal = ativo;
    m_automatica->setEspera(LeituraAutomatica::Espera::Terminal, ativo);
}

void LeiturasJanela::estacaoMudou()
{
    const QString arquivo = m_sessao.arquivoAtual();
    if (arquivo == m_arquivo)
        return;
    // Another station file: its own interval, and no reading on a timer the user set for the last.
    m_arquivo = arquivo;
    m_automatica->desliga();
    m_automatica->setIntervalo(
        m_preferencias->value(chaveIntervalo(arquivo), LeituraAutomatica::kIntervaloPadrao).toInt());
    if (m_pagina)
        m_pagina->mostraAutomatica(false, m_automatica->intervalo());
}

void LeiturasJanela::alternaAutomatica(bool ligar)
{
    if (ligar)
        m_automatica->liga();
    else
        m_automatica->desliga();
    if (m_pagina)
        m_pagina->mostraAutomatica(m_automatica->ligada(), m_automatica->intervalo());
}

void LeiturasJanela::mudaIntervalo(int segundos)
{
    m_automatica->setIntervalo(segundos);
    // In the program's preferences, never in the station file.
    m_preferencias->setValue(chaveIntervalo(m_sessao.arquivoAtual()), m_automatica->intervalo());
}

void LeiturasJanela::mostraEstado()
{
    if (!m_painel || !m_indicador)
        return; // the main window is being destroyed
    const QString texto = m_automatica->textoEstado(QLocale());
    m_painel->setText(texto);
    m_painel->setVisible(!texto.isEmpty());
    m_indicador->setVisible(m_janela.terminalAberto() || m_automatica->ligada());
    if (m_pagina && m_pagina->botaoAutomatica()->isChecked() != m_automatica->ligada())
        m_pagina->mostraAutomatica(m_automatica->ligada(), m_automatica->intervalo());
}

void LeiturasJanela::mostraFilha(QWidget *filha)
{
    QMdiArea *area = m_janela.areaMdi();
    auto *sub = qobject_cast<QMdiSubWindow *>(filha->parentWidget());
    if (!sub) {
        sub = area->addSubWindow(filha);
        sub->resize(area->size() * 0.8);
    }
    sub->show();
    area->setActiveSubWindow(sub);
}

FrmRegistroTrocas *LeiturasJanela::abreRegistroTrocas()
{
    if (!m_registro)
        m_registro = new FrmRegistroTrocas(m_banco);
    mostraFilha(m_registro);
    return m_registro;
}

FrmGraficos *LeiturasJanela::abreGraficos()
{
    if (!m_graficos) {
        Clock &relogio = m_sessao.relogio();
        m_graficos =
            new FrmGraficos(m_banco, nullptr, [&relogio] { return relogio.currentDateTime().toMSecsSinceEpoch(); });
        m_janela.ofereceServidor(*m_graficos);
        m_graficos->selecionaEstacao(chaveAtual());
    }
    mostraFilha(m_graficos);
    return m_graficos;
}

void LeiturasJanela::exportaLeituras()
{
    FrmGraficos *graficos = abreGraficos();
    graficos->selecionaEstacao(chaveAtual());
    graficos->exporta();
}
