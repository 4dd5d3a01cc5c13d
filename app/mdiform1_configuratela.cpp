// "Configura" of the custom page: the display configuration dialog opened with the page's items;
// its "&OK" stores them through the main window's files and refreshes the page.

#include "app/mdiform1.h"
#include "display/gravacaotela.h"
#include "display/ui/frmcfgtela.h"
#include "page/ui/frmpersonalizada.h"
#include "store/errors.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void MDIForm1::ConfiguraTela()
{
    QPointer<FrmPersonalizada> pagina = m_pagina;
    if (!pagina)
        return;
    FrmCfgTela dialogo(m_sessao.arquivoAtual(), this);
    dialogo.carregaItens(pagina->itens().linhas());

    // The store's answer may name a new station file; the writes below go to it.
    QString arquivo;
    ArquivosTela arquivos;
    arquivos.pedeArquivo = [this](const QString &proposto) {
        const QString escolhido = DialogoArquivo(proposto, DialogoModo::Salvar);
        m_protecao.escolhidoParaGravar(escolhido);
        return escolhido;
    };
    arquivos.gravaIni = [this, &arquivo] {
        m_sessao.setArquivo(arquivo);
        m_sessao.setNumErro(0);
        gravaIni(); // not over a "QLM.INI" that could not be loaded
        return m_sessao.numErro();
    };
    // A station file that could not be loaded whole is not written over: a new name is asked first.
    arquivos.arquivoGravavel = m_protecao.gravavel(m_sessao.arquivoAtual());
    arquivos.gravaEstacao = [this, &arquivo] {
        m_sessao.setArquivo(arquivo);
        if (!m_protecao.gravavel(m_sessao.arquivoAtual()))
            return qint16(0);
        m_sessao.setNumErro(m_store.SalvaLista(caminho(m_sessao.arquivoAtual()), Tabela::Estacao));
        return m_sessao.numErro();
    };
    dialogo.setConfirmacao([&](const GravacaoTela &gravacao) {
        arquivo = m_sessao.arquivoAtual();
        const ResultadoGravacaoTela r = GravaConfiguracaoTela(m_store, arquivo, gravacao, arquivos);
        m_sessao.setArquivo(arquivo);
        if (r.cancelado)
            return false;
        // A failed write is shown; the items stay in memory for a later save.
        for (const qint16 erro : {r.erroTabela, r.erroIni, r.erroEstacao}) {
            if (erro != 0) {
                m_sessao.setNumErro(erro);
                MostraErro(erro, m_erros);
            }
        }
        if (r.arquivoMudou && r.erroEstacao == 0)
            Q_EMIT arquivoEscolhido(m_sessao.arquivoAtual()); // the recent files, as "Salvar Como"
        if (pagina)
            pagina->substituiItens(gravacao.linhas, r.legenda);
        return true;
    });
    if (dialogo.exec() == QDialog::Accepted && pagina) {
        if (QMdiSubWindow *sub = janelaPagina())
            m_mdi->setActiveSubWindow(sub);
    }
}
