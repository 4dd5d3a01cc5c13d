/*
 * Turns a round's results into database rows and back. linhaRonda flattens one station's report
 * row, storing times as epoch milliseconds with 0 for an unset time, and relatorioGravado rebuilds
 * a report from such rows. GravacaoRonda listens to the Ronda it is given: each reading goes to
 * the write hook when one is set, otherwise to the database, and each finished station becomes one
 * row keyed by the round's start and its place in the report.
 */
#include "ronda/gravacaoronda.h"

#include "historico/historico.h"
#include "leituras/bancoleituras.h"

LinhaRonda linhaRonda(const EstacaoRonda &estacao, int ordem, const QDateTime &inicioRonda)
{
    LinhaRonda r;
    r.ronda = inicioRonda.toMSecsSinceEpoch();
    r.ordem = ordem;
    r.arquivo = estacao.arquivo;
    r.letra = estacao.letra;
    r.ident = estacao.ident;
    // An invalid time is stored as 0, which relatorioGravado turns back into an invalid QDateTime.
    r.inicio = estacao.inicio.isValid() ? estacao.inicio.toMSecsSinceEpoch() : 0;
    r.fim = estacao.fim.isValid() ? estacao.fim.toMSecsSinceEpoch() : 0;
    r.tentativas = estacao.tentativas;
    // The outcome is kept as its display text, so relatorioGravado has to match it back against
    // textoDesfecho.
    r.desfecho = textoDesfecho(estacao.desfecho);
    r.detalhe = estacao.detalhe;
    r.alarmes = estacao.alarmes;
    return r;
}

RelatorioRonda relatorioGravado(const QList<LinhaRonda> &linhas)
{
    // Only positive values are times; 0 or a negative value gives an invalid QDateTime.
    auto momento = [](qint64 ms) { return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms) : QDateTime(); };
    RelatorioRonda r;
    if (linhas.isEmpty())
        return r;
    // Every row of one round carries the same ronda value, so the first row's gives the start.
    r.inicio = momento(linhas.first().ronda);
    for (const LinhaRonda &l : linhas) {
        EstacaoRonda e;
        e.arquivo = l.arquivo;
        e.letra = l.letra;
        e.ident = l.ident;
        // With no key the display name stays empty, as it does in a live report whose file gave
        // none.
        if (!l.letra.isEmpty())
            e.estacao = QStringLiteral("Estação %1 %2").arg(l.letra, l.ident);
        e.inicio = momento(l.inicio);
        e.fim = momento(l.fim);
        e.tentativas = l.tentativas;
        // A text no enumerator produces stays NaoLida; the loop covers every outcome only while
        // Lida and NaoLida remain the enum's first and last values.
        e.desfecho = DesfechoRonda::NaoLida;
        for (int d = int(DesfechoRonda::Lida); d <= int(DesfechoRonda::NaoLida); ++d) {
            if (textoDesfecho(DesfechoRonda(d)) == l.desfecho)
                e.desfecho = DesfechoRonda(d);
        }
        e.detalhe = l.detalhe;
        e.alarmes = l.alarmes;
        // The report ends at the latest station end among the rows, since the rows keep no end of
        // the round itself.
        if (e.fim.isValid() && (!r.fim.isValid() || e.fim > r.fim))
            r.fim = e.fim;
        r.estacoes.append(e);
    }
    return r;
}

GravacaoRonda::GravacaoRonda(Ronda &ronda, QObject *parent) : QObject(parent), m_ronda(ronda)
{
    connect(&ronda, &Ronda::leituraEstacao, this, &GravacaoRonda::gravaLeitura);
    connect(&ronda, &Ronda::estacaoConcluida, this, &GravacaoRonda::gravaEstacao);
}

void GravacaoRonda::gravaLeitura(const LeituraEstacao &leitura)
{
    // The alarms hear of the reading even with no database to keep it.
    if (!leitura.valores.isEmpty() || !leitura.resposta.isEmpty()) {
        // The same records as a page reading of that station file.
        const LeituraVariaveis variaveis =
            leituraVariaveis(leitura.chave(), leitura.momento.toMSecsSinceEpoch(), leitura.valores);
        // When a hook is set it replaces the database's plain write even if a database is present.
        if (m_grava)
            m_grava(variaveis);
        else if (m_banco)
            m_banco->gravaLeitura(variaveis);
    }
    // Parameters bypass the hook and are written only with a database, and only when the parameter
    // step produced values.
    if (m_banco && !leitura.parametros.valores.isEmpty())
        m_banco->gravaParametros(leitura.parametros);
}

void GravacaoRonda::gravaEstacao(const EstacaoRonda &estacao)
{
    // Without a database the row is dropped; the report itself stays in Ronda.
    if (!m_banco)
        return;
    // estacaoConcluida comes after the row joined the report: its place is the report's size.
    m_banco->gravaLinhaRonda(linhaRonda(estacao, int(m_ronda.relatorio().estacoes.size()), m_ronda.relatorio().inicio));
}
