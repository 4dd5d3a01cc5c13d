#include "ronda/executorserial.h"

#include "serial/modem.h"
#include "serial/portconfig.h"
#include "serial/serialline.h"
#include "serial/seriallink.h"
#include "store/errors.h"

#include <QTimer>

namespace {
// Keeps the boxes ConfiguraPorta would show: the number already goes back to the round.
class SemCaixas : public ErrorView
{
public:
    void mostraCaixa(const CaixaErro &) override {}
};
} // namespace

ExecutorSerial::ExecutorSerial(SerialLink &link, Modem &modem, QObject *parent)
    : ExecutorEstacao(parent), m_link(link), m_modem(modem)
{
}

bool ExecutorSerial::reservaLinha()
{
    return !m_link.ocupado();
}

template <typename Passo> void ExecutorSerial::agenda(Passo passo)
{
    // From the event loop, so that the answer comes after the call that asked for it.
    QTimer::singleShot(0, this, [this, passo] { Q_EMIT concluido(passo()); });
}

void ExecutorSerial::configuraPorta(const QString &cfgSerial)
{
    agenda([this, cfgSerial] {
        SemCaixas caixas;
        const ResultadoPorta porta = ConfiguraPorta(m_link, cfgSerial, caixas);
        ResultadoPasso r;
        r.recusada = porta.resultado == Resultado::Recusado;
        r.numErro = porta.numErro;
        return r;
    });
}

void ExecutorSerial::disca(const QString &prefixo, const QString &fone)
{
    agenda([this, prefixo, fone] {
        // The result code is what the "InfoModem" panel shows after "Discando ", less its blank.
        QStringList painel;
        const QMetaObject::Connection c =
            connect(&m_modem, &Modem::infoModem, this, [&painel](const QString &texto, bool) { painel << texto; });
        m_modem.Disca(prefixo, fone);
        disconnect(c);
        ResultadoPasso r;
        r.recusada = m_modem.ultimaRecusada();
        r.texto = painel.value(1).trimmed();
        if (!m_link.line().isOpen())
            r.numErro = Erro::DispositivoNaoAberto;
        return r;
    });
}

void ExecutorSerial::comunica(TipoTroca tipo, const QString &letra, const QString &ident, const QString &comando)
{
    agenda([this, tipo, letra, ident, comando] {
        const RespostaEstacao resposta = ComunicaEstacao(m_link, tipo, letra, ident, comando);
        ResultadoPasso r;
        r.recusada = resposta.recusada;
        r.numErro = resposta.numErro;
        r.texto = resposta.texto;
        return r;
    });
}

void ExecutorSerial::desliga()
{
    agenda([this] {
        m_modem.Desliga();
        return ResultadoPasso();
    });
}
