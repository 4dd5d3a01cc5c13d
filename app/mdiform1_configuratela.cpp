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
    // Its "&OK" writes the station file; the dialog is for looking only while the collector runs.
    const bool somenteLeitura = m_programa.somenteLeitura();
    FrmCfgTela dialogo(sessao().arquivoAtual(), this);
    dialogo.carregaItens(pagina->itens().linhas());

    // The store's answer may name a new station file; the writes below go to it.
    QString arquivo;
    ArquivosTela arquivos;
    arquivos.pedeArquivo = [this](const QString &proposto) {
        const QString escolhido = DialogoArquivo(proposto, DialogoModo::Salvar);
        m_programa.protecao().escolhidoParaGravar(escolhido);
        return escolhido;
    };
    arquivos.gravaIni = [this, &arquivo] {
        sessao().setArquivo(arquivo);
        sessao().setNumErro(0);
        gravaIni(); // not over a "QLM.INI" that could not be loaded
        return sessao().numErro();
    };
    // A station file that could not be loaded whole is not written over: a new name is asked first.
    arquivos.arquivoGravavel = m_programa.protecao().gravavel(sessao().arquivoAtual());
    arquivos.gravaEstacao = [this, &arquivo] {
        sessao().setArquivo(arquivo);
        if (!m_programa.protecao().gravavel(sessao().arquivoAtual()))
            return qint16(0);
        sessao().setNumErro(store().SalvaLista(caminho(sessao().arquivoAtual()), Tabela::Estacao));
        return sessao().numErro();
    };
    dialogo.setConfirmacao([&](const GravacaoTela &gravacao) {
        if (somenteLeitura) {
            // Closed unsaved, the refusal said where the dialog was.
            recusaSomenteLeitura();
            dialogo.reject();
            return false;
        }
        arquivo = sessao().arquivoAtual();
        const ResultadoGravacaoTela r = GravaConfiguracaoTela(store(), arquivo, gravacao, arquivos);
        sessao().setArquivo(arquivo);
        if (r.cancelado)
            return false;
        // A failed write is shown; the items stay in memory for a later save.
        for (const qint16 erro : {r.erroTabela, r.erroIni, r.erroEstacao}) {
            if (erro != 0) {
                sessao().setNumErro(erro);
                MostraErro(erro, m_erros);
            }
        }
        if (r.arquivoMudou && r.erroEstacao == 0)
            Q_EMIT arquivoEscolhido(sessao().arquivoAtual()); // the recent files, as "Salvar Como"
        if (pagina)
            pagina->substituiItens(gravacao.linhas, r.legenda);
        return true;
    });
    if (dialogo.exec() == QDialog::Accepted && pagina) {
        if (QMdiSubWindow *sub = janelaPagina())
            m_mdi->setActiveSubWindow(sub);
    }
}
