#include "display/gravacaotela.h"

#include "store/fields.h"
#include "store/linestore.h"

ResultadoGravacaoTela GravaConfiguracaoTela(LineStore &store, QString &arquivoAtual, const GravacaoTela &gravacao,
                                            const std::function<QString(const QString &)> &pedeArquivo,
                                            const std::function<QString(const QString &)> &caminho)
{
    ResultadoGravacaoTela r;
    // The name is asked before anything changes, so that a cancelled dialog leaves the table,
    // the files and the page exactly as they were and the dialog can stay open with its list.
    QString novoArquivo;
    if (gravacao.titulo != NomeBase(arquivoAtual)) {
        novoArquivo = pedeArquivo(gravacao.titulo);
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
        store.SalvaLista(caminho(QStringLiteral("QLM.INI")), 2);
        r.erroIni = store.NumErro();
    }

    r.legenda = NomeBase(arquivoAtual);
    store.GravaItem(1, chaveSecao(1), kFimSecao, r.legenda, 3);
    store.SalvaLista(caminho(arquivoAtual), 1);
    r.erroEstacao = store.NumErro();
    return r;
}
