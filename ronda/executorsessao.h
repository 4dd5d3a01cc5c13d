#pragma once
// The round's executor over the station session: the round holds the session, and each step is
// the session's own command (configure the port, "Disca", an exchange, "Desliga Fone") on the
// round's station, so each is dialled, read and hung up as the manual command does it and each
// is a Troca for the journal. Run from the event loop; the answer is emitted once the command
// returns. Port errors go back to the round, never to a box: nobody may be there to close it.
// Core layer.

#include "ronda/executorestacao.h"
#include "sessao/troca.h"

class SessaoEstacao;

class ExecutorSessao : public ExecutorEstacao
{
    Q_OBJECT
public:
    explicit ExecutorSessao(SessaoEstacao &sessao, QObject *parent = nullptr);

    bool reservaLinha() override;
    void liberaLinha() override;

    void estacaoAtual(const QString &arquivo, const QString &letra, const QString &ident) override;
    void configuraPorta(const QString &cfgSerial) override;
    void disca(const QString &prefixo, const QString &fone) override;
    void comunica(TipoTroca tipo, const QString &letra, const QString &ident, const QString &comando) override;
    void desliga() override;

private:
    template <typename Passo> void agenda(Passo passo);

    SessaoEstacao &m_sessao;
    Estacao m_estacao; // the round's station as far as its steps have named it
};
