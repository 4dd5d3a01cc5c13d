#include "app/leiturasjanela.h"

#include "app/activityindicator.h"
#include "app/filhamdi.h"
#include "app/mdiform1.h"
#include "app/painelstatus.h"
#include "leituras/ui/frmgraficos.h"
#include "leituras/ui/frmregistrotrocas.h"
#include "page/ui/frmpersonalizada.h"
#include "programa/programa.h"
#include "serial/clock.h"
#include "servidor/fonteservidor.h"

#include <QLocale>
#include <QStatusBar>

void ofereceServidor(FrmGraficos &janela, const QString &arquivoPreferencias)
{
    const ConfigServidor config = leConfigServidor(arquivoPreferencias);
    if (config.ativo)
        janela.setFonteServidor(new FonteServidor(config));
}

LeiturasJanela::LeiturasJanela(MDIForm1 &janela)
    : QObject(&janela), m_janela(janela), m_programa(janela.programa()), m_automatica(m_programa.automatica())
{
    SessaoEstacao &sessao = m_programa.sessao();
    connect(&m_automatica, &LeituraAutomatica::estadoMudou, this, &LeiturasJanela::mostraEstado);
    connect(&sessao, &SessaoEstacao::estacaoMudou, this, &LeiturasJanela::estacaoMudou);
    // With no wait box for a timed reading, the main window's indicator shows the line at work.
    connect(&sessao.link(), &SerialLink::atividade, this, [this] {
        if (m_indicador && m_automatica.ligada() && !m_janela.terminalAberto())
            m_indicador->pulso();
    });

    // Shown only while timed reading is on: its state and the time of the next reading.
    m_painel = painelPermanente(m_janela.statusBar(), QStringLiteral("Automática"));
    // As wide as its usual text from the start, so that "lendo" between two readings does not
    // make the bar jump each time.
    m_painel->setText(QStringLiteral("Leitura automática: próxima às 00:00:00"));
    m_painel->setMinimumWidth(m_painel->sizeHint().width());
    m_painel->clear();
    m_indicador = m_janela.indicadorAtividade();
}

LeiturasJanela::~LeiturasJanela() = default;

void LeiturasJanela::ligaPagina(FrmPersonalizada *pagina)
{
    m_pagina = pagina;
    pagina->mostraAutomatica(m_automatica.ligada(), m_automatica.intervalo());
    connect(pagina, &FrmPersonalizada::automaticaPedida, this, &LeiturasJanela::alternaAutomatica);
    connect(pagina, &FrmPersonalizada::intervaloPedido, &m_programa, &Programa::mudaIntervalo);
    connect(pagina, &QObject::destroyed, this, [this] {
        // The page is only a QObject by now: nothing below may reach it as a page.
        m_pagina.clear();
        // Closed by the user it stops; gone for the terminal view it only holds.
        if (!m_terminal)
            m_automatica.desliga();
    });
}

void LeiturasJanela::setTerminal(bool ativo)
{
    m_terminal = ativo;
    m_automatica.setEspera(LeituraAutomatica::Espera::Terminal, ativo);
}

void LeiturasJanela::estacaoMudou()
{
    // The run gave the new station file its own interval (and switched the timed reading off).
    if (m_pagina)
        m_pagina->mostraAutomatica(m_automatica.ligada(), m_automatica.intervalo());
}

void LeiturasJanela::alternaAutomatica(bool ligar)
{
    if (ligar && m_programa.somenteLeitura()) {
        // The collector has the line: timed reading stays off.
        m_janela.MostraInfo(kAvisoColeta);
        ligar = false;
    }
    if (ligar)
        m_automatica.liga();
    else
        m_automatica.desliga();
    if (m_pagina)
        m_pagina->mostraAutomatica(m_automatica.ligada(), m_automatica.intervalo());
}

void LeiturasJanela::mostraEstado()
{
    if (!m_painel || !m_indicador)
        return; // the main window is being destroyed
    const QString texto = m_automatica.textoEstado(QLocale());
    m_painel->setText(texto);
    m_painel->setVisible(!texto.isEmpty());
    m_indicador->setVisible(m_janela.terminalAberto() || m_automatica.ligada());
    if (m_pagina && m_pagina->botaoAutomatica()->isChecked() != m_automatica.ligada())
        m_pagina->mostraAutomatica(m_automatica.ligada(), m_automatica.intervalo());
}

FrmRegistroTrocas *LeiturasJanela::abreRegistroTrocas()
{
    if (!m_registro)
        m_registro = new FrmRegistroTrocas(m_programa.banco());
    mostraFilha(*m_janela.areaMdi(), m_registro);
    return m_registro;
}

FrmGraficos *LeiturasJanela::abreGraficos()
{
    if (!m_graficos) {
        Clock &relogio = m_programa.sessao().relogio();
        m_graficos = new FrmGraficos(m_programa.banco(), nullptr,
                                     [&relogio] { return relogio.currentDateTime().toMSecsSinceEpoch(); });
        ofereceServidor(*m_graficos, m_programa.preferencias().caminho());
        m_graficos->selecionaEstacao(m_programa.chaveAtual());
    }
    mostraFilha(*m_janela.areaMdi(), m_graficos);
    return m_graficos;
}

void LeiturasJanela::mostraEstacao(const ChaveEstacao &estacao, const QDateTime &de, const QDateTime &ate)
{
    FrmRegistroTrocas *registro = abreRegistroTrocas();
    registro->filtra(estacao, de, ate);
    FrmGraficos *graficos = abreGraficos();
    graficos->selecionaEstacao(estacao);
    graficos->setIntervalo(de, ate);
}

void LeiturasJanela::exportaLeituras()
{
    FrmGraficos *graficos = abreGraficos();
    graficos->selecionaEstacao(m_programa.chaveAtual());
    graficos->exporta();
}
