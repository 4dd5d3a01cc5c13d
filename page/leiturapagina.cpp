#include "page/leiturapagina.h"

#include "page/parametros.h"
#include "page/resposta.h"
#include "protocol/comandos.h"
#include "store/linestore.h"

LeituraPagina::LeituraPagina(ContextoPagina &contexto, QObject *parent) : QObject(parent), m_ctx(contexto) {}

LeituraPagina::Ocupacao::Ocupacao(LeituraPagina &leitura) : m_leitura(&leitura)
{
    if (++leitura.m_ocupada == 1)
        Q_EMIT leitura.ocupacaoMudou(true);
}

LeituraPagina::Ocupacao::~Ocupacao()
{
    if (m_leitura && --m_leitura->m_ocupada == 0)
        Q_EMIT m_leitura->ocupacaoMudou(false);
}

void LeituraPagina::carregaItens()
{
    m_itens = ItensPagina::CarregaItens(m_ctx.store().linhas(Tabela::Estacao));
    Q_EMIT itensMudaram();
}

void LeituraPagina::substituiItens(const QStringList &linhas)
{
    m_itens = ItensPagina::deLinhas(linhas);
    Q_EMIT itensMudaram();
}

std::optional<LeituraLembrada> LeituraPagina::lembra()
{
    std::optional<LeituraLembrada> lembrada = m_ctx.leituraLembrada(m_itens);
    if (lembrada) {
        m_itens.restauraValores(lembrada->valores);
        Q_EMIT itensMudaram();
    }
    return lembrada;
}

// One exchange, under the wait box when it has a text (a timed reading goes without: every few
// seconds it would only be in the way). Nothing when this object went meanwhile, or when the line
// was taken (said through the context, which outlives it).
std::optional<RespostaEstacao> LeituraPagina::le(TipoTroca tipo, const QString &comando, const QString &espera)
{
    QPointer<LeituraPagina> vivo(this);
    ContextoPagina &ctx = m_ctx;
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

bool LeituraPagina::variaveis(bool comEspera)
{
    const auto resposta =
        le(TipoTroca::Variaveis, kComandoBloco, comEspera ? QStringLiteral("Lendo Variáveis.") : QString());
    if (!resposta)
        return false;
    const QDateTime instante = m_ctx.agora();
    const RespostaPreparada bloco = PreparaResposta(resposta->texto);
    m_itens.aplicaBloco(bloco, separadorDecimal());
    // A station that did not answer: the page shows what came (nothing), but it is no reading:
    // not stamped, not kept, so the last reading stays the last one the station gave.
    if (!resposta->semResposta)
        m_ctx.carimbaLeitura(instante);
    Q_EMIT variaveisLidas(posicoesBloco(bloco), instante);
    if (!resposta->semResposta)
        m_ctx.leituraFeita(m_itens, bloco, instante);
    return true;
}

bool LeituraPagina::parametros()
{
    const auto resposta = le(TipoTroca::Parametros, kComandoParametros, QStringLiteral("Lendo Parâmetros."));
    if (!resposta)
        return false;
    const QDateTime instante = m_ctx.agora();
    const RespostaPreparada lidos = PreparaResposta(resposta->texto);
    const QStringList entradas = ::LeParametros(m_ctx.store(), lidos);
    if (!resposta->semResposta)
        m_ctx.carimbaLeitura(instante);
    Q_EMIT parametrosLidos(entradas, instante);
    if (!resposta->semResposta)
        m_ctx.parametrosLidos(lidos, instante);
    return true;
}

bool LeituraPagina::leVariaveis(bool comEspera)
{
    if (ocupada())
        return false;
    const Ocupacao ocupacao(*this);
    return variaveis(comEspera);
}

bool LeituraPagina::leParametros()
{
    if (ocupada())
        return false;
    const Ocupacao ocupacao(*this);
    return parametros();
}

void LeituraPagina::geral()
{
    if (ocupada())
        return;
    QPointer<LeituraPagina> vivo(this);
    ContextoPagina &ctx = m_ctx;
    const Ocupacao ocupacao(*this);
    // The readings go out whatever the dial's outcome; a dial refused (the line was held) ends it.
    if (!ctx.discaSePreciso() || !vivo)
        return;
    if (!variaveis(true))
        return;
    ctx.espera(kPausaGeral);
    if (!vivo)
        return;
    parametros();
}

LeituraAutomatica::Resultado LeituraPagina::leituraAutomatica()
{
    // Never queued behind another command: the tick is skipped and counted.
    if (ocupada() || m_ctx.linhaOcupada())
        return LeituraAutomatica::Resultado::LinhaOcupada;
    QPointer<LeituraPagina> vivo(this);
    const Ocupacao ocupacao(*this);
    if (!m_ctx.discaSePreciso())
        return LeituraAutomatica::Resultado::LinhaOcupada;
    // Unlike "Geral", no request goes to a modem whose dial did not connect: it would answer
    // ERROR, and an unattended run would keep that as a reading.
    if (!vivo)
        return LeituraAutomatica::Resultado::Lida;
    if (m_ctx.precisaDiscar())
        return LeituraAutomatica::Resultado::SemConexao;
    variaveis(false);
    return LeituraAutomatica::Resultado::Lida;
}
