#include "protocol/exchange.h"

#include "serial/serialline.h"
#include "serial/seriallink.h"
#include "store/cp1252.h"

namespace {

constexpr char kEnq = '\x05';
constexpr char kCr = '\r';

// Writes one step; false when the line is closed or the write failed: the exchange ends there
// with what has arrived so far, and numErro says why.
bool escreve(SerialLink &link, const QByteArray &bytes, qint16 &numErro)
{
    numErro = link.write(bytes);
    return numErro == 0;
}

// A quiet wait; false when the line never fell quiet within the bound or the device went away.
bool esperaSilencio(SerialLink &link)
{
    return link.EsperaSilencio() && link.line().isOpen();
}

} // namespace

RespostaEstacao ComunicaEstacao(SerialLink &link, TipoTroca tipo, const QString &letra, const QString &ident,
                                const QString &comando)
{
    RespostaEstacao resposta;
    ReservaLinha reserva(link);
    if (!reserva.obtida()) {
        resposta.recusada = true;
        return resposta;
    }

    const QByteArray inicio(1, tipo == TipoTroca::Relatorio ? '&' : kEnq);
    const QByteArray passos[] = {
        Cp1252::encode(letra),
        Cp1252::encode(ident) + kCr,
        Cp1252::encode(comando) + kCr,
    };

    link.clearBuffer();
    link.Espera(500);
    if (escreve(link, inicio, resposta.numErro)) {
        link.Espera(500);
        bool segue = true;
        for (const QByteArray &passo : passos) {
            // An empty letter writes nothing, but its quiet wait still follows.
            if (!passo.isEmpty() && !escreve(link, passo, resposta.numErro)) {
                segue = false;
                break;
            }
            if (!esperaSilencio(link)) {
                segue = false;
                break;
            }
        }
        if (segue && tipo == TipoTroca::Parametros)
            segue = escreve(link, QByteArrayLiteral("0\r"), resposta.numErro);
        if (segue)
            esperaSilencio(link);
    }

    resposta.texto = Cp1252::decode(link.buffer());
    link.clearBuffer();
    return resposta;
}
