#include "display/gravacaotela.h"

#include "store/fields.h"
#include "store/linestore.h"

ResultadoGravacaoTela GravaConfiguracaoTela(LineStore &store, QString &arquivoAtual, const GravacaoTela &gravacao,
                                            const ArquivosTela &arquivos)
{
    ResultadoGravacaoTela r;
    // The name is asked before anything changes, so that a cancelled dialog leaves the table,
    // the files and the page exactly as they were and the dialog can stay open with its list.
    QString novoArquivo;
    if (gravacao.titulo != NomeBase(arquivoAtual) || !arquivos.arquivoGravavel) {
        novoArquivo = arquivos.pedeArquivo(gravacao.titulo);
        if (novoArquivo.isEmpty()) {
            r.cancelado = true;
            return r;
        }
    }

    const QString secao2 = chaveSecao(2);
    store.LimpaBloco(Tabela::Estacao, secao2, kFimSecao);
    for (int i = 0; i < gravacao.linhas.size(); ++i) {
        const qint16 erro = store.InsereItem(Tabela::Estacao, secao2, kFimSecao, gravacao.linhas[i],
                                             qint16(std::min(i + 1, int(kMaxLinhas))));
        if (erro != 0 && r.erroTabela == 0)
            r.erroTabela = erro;
    }

    if (!novoArquivo.isEmpty()) {
        arquivoAtual = novoArquivo;
        r.arquivoMudou = true;
        store.GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, arquivoAtual, 1);
        r.erroIni = arquivos.gravaIni();
    }

    r.legenda = NomeBase(arquivoAtual);
    const qint16 erroTitulo = store.GravaItem(Tabela::Estacao, chaveSecao(1), kFimSecao, r.legenda, 3);
    if (erroTitulo != 0 && r.erroTabela == 0)
        r.erroTabela = erroTitulo;
    r.erroEstacao = arquivos.gravaEstacao();
    return r;
}
