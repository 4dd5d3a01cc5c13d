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
    if (gravacao.titulo != NomeBase(arquivoAtual)) {
        novoArquivo = arquivos.pedeArquivo(gravacao.titulo);
        if (novoArquivo.isEmpty()) {
            r.cancelado = true;
            return r;
        }
    }

    const QString secao2 = chaveSecao(2);
    store.LimpaBloco(1, secao2, kFimSecao);
    for (int i = 0; i < gravacao.linhas.size(); ++i)
        store.InsereItem(1, secao2, kFimSecao, gravacao.linhas[i], qint16(std::min(i + 1, int(kMaxLinhas))));

    if (!novoArquivo.isEmpty()) {
        arquivoAtual = novoArquivo;
        r.arquivoMudou = true;
        store.GravaItem(2, chaveSecao(1), kFimSecao, arquivoAtual, 1);
        r.erroIni = arquivos.gravaIni();
    }

    r.legenda = NomeBase(arquivoAtual);
    store.GravaItem(1, chaveSecao(1), kFimSecao, r.legenda, 3);
    r.erroEstacao = arquivos.gravaEstacao();
    return r;
}
