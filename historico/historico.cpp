/*
 * Turns what the program reads into the readings database's records, and the last stored reading
 * back into what a page shows. leituraVariaveis and leituraParametros copy values into records
 * keyed by station and instant. registroTroca maps an exchange of the session onto a journal row.
 * lembraLeitura rebuilds the page's item texts and the position list from stored values, without
 * the block itself.
 */
#include "historico/historico.h"

#include <QHash>

#include <algorithm>

ChaveEstacao chaveEstacao(const Estacao &estacao)
{
    return ChaveEstacao{estacao.arquivo, estacao.letra, estacao.ident};
}

LeituraVariaveis leituraVariaveis(const ChaveEstacao &estacao, qint64 instante, const QList<ValorBloco> &valores)
{
    LeituraVariaveis leitura{estacao, instante, {}};
    leitura.valores.reserve(valores.size());
    for (const ValorBloco &v : valores)
        leitura.valores.append({v.titulo, v.unidade, v.posicao, v.forma, v.linha, v.bruto, v.texto});
    return leitura;
}

LeituraParametros leituraParametros(const ChaveEstacao &estacao, qint64 instante, const QStringList &titulos,
                                    const RespostaPreparada &resposta)
{
    LeituraParametros leitura{estacao, instante, {}};
    const int n = resposta.quantidade();
    leitura.valores.reserve(n);
    // Parameter k takes title k-1, and QStringList::value gives an empty text past the end. It
    // also takes answer field k+1: with n = 3, parameters 1 to 3 read fields 2 to 4.
    for (int k = 1; k <= n; ++k)
        leitura.valores.append(ValorParametro{k, titulos.value(k - 1), resposta.campo(k + 1)});
    return leitura;
}

RegistroTroca registroTroca(const Troca &troca)
{
    RegistroTroca r;
    // A value sent to the station is journaled as the console's command it is.
    r.tipo = troca.tipo == TipoTroca::EnvioParametro ? TipoTroca::Console : troca.tipo;
    // A Desfecho not listed here leaves r.resultado as RegistroTroca's construction set it.
    switch (troca.desfecho) {
    case Desfecho::Respondida:
        r.resultado = ResultadoTroca::Respondida;
        break;
    case Desfecho::Silenciosa:
        r.resultado = ResultadoTroca::Silenciosa;
        break;
    case Desfecho::Recusada:
        r.resultado = ResultadoTroca::Recusada;
        break;
    case Desfecho::PortaPerdida:
        r.resultado = ResultadoTroca::PortaPerdida;
        break;
    case Desfecho::DiscagemFalhou:
        r.resultado = ResultadoTroca::FalhaDiscagem;
        break;
    }
    r.comando = troca.comando;
    r.enviado = troca.enviado;
    r.recebido = troca.recebido;
    r.instante = troca.inicioUtcMs;
    r.duracao = troca.duracaoMs;
    r.estacao = ChaveEstacao{troca.arquivo, troca.letra, troca.ident};
    // Only a failed dial carries the modem's code; every other outcome leaves r.codigo untouched.
    if (troca.desfecho == Desfecho::DiscagemFalhou)
        r.codigo = troca.codigoModem;
    return r;
}

LeituraLembrada lembraLeitura(const UltimaLeitura &leitura, const ItensPagina &itens)
{
    LeituraLembrada lembrada;
    lembrada.instante = QDateTime::fromMSecsSinceEpoch(leitura.instante, Qt::UTC);
    QHash<QString, const ValorLido *> porLinha;
    QHash<int, QString> porPosicao;
    int ultimaPosicao = 0;
    for (const ValorLido &v : leitura.valores) {
        // QHash::insert replaces, so of two values with the same line the later one is matched.
        porLinha.insert(v.linha, &v);
        // Values at a position below 1, and values without a record, stay out of the position list
        // but still match their item by line.
        if (v.posicao >= 1 && v.texto != kSemRegistro) {
            porPosicao.insert(v.posicao, v.bruto);
            ultimaPosicao = std::max(ultimaPosicao, v.posicao);
        }
    }
    lembrada.valores.reserve(itens.tamanho());
    for (const QString &linha : itens.linhas()) {
        const ValorLido *v = porLinha.value(linha);
        // An item whose line has no stored value shows "0".
        lembrada.valores.append(v ? v->texto : QStringLiteral("0"));
    }
    const QStringList iniciais = posicoesIniciais();
    // The list is as long as the longer of the initial positions and the farthest position read.
    // With 86 initial entries and a value at position 90, there are 90 entries, and 87 to 89 have
    // no value.
    const int n = std::max(int(iniciais.size()), ultimaPosicao);
    lembrada.posicoes.reserve(n);
    for (int k = 1; k <= n; ++k) {
        QString entrada = QStringLiteral("Posição ") + QString::number(k);
        if (const auto it = porPosicao.constFind(k); it != porPosicao.cend())
            entrada += QStringLiteral(" = ") + *it;
        lembrada.posicoes.append(entrada);
    }
    return lembrada;
}
