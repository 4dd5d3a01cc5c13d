#include "serial/portconfig.h"

#include "serial/cfgserial.h"
#include "serial/serialline.h"
#include "serial/seriallink.h"
#include "store/cp1252.h"

namespace {

// Runs the steps that can fail; answers the number of the first failure, 0 when all went well.
// The dial prefix is taken once the port is open, before the echo.
qint16 configura(SerialLink &link, const QString &cfg, QString &prefixo)
{
    SerialLine &linha = link.line();

    if (linha.isOpen())
        linha.close();
    if (const qint16 e = linha.setPortNumber(CfgSerial::numeroPorta(cfg)))
        return e;
    if (const qint16 e = linha.setSettings(CfgSerial::textoPorta(cfg)))
        return e;
    if (const qint16 e = linha.open())
        return e;
    if (const qint16 e = linha.setThresholds(1, 1))
        return e;
    prefixo = CfgSerial::prefixoDiscagem(cfg);

    if (CfgSerial::modo(cfg) == CfgSerial::kModoModem) {
        const QString eco = CfgSerial::comandoEco(cfg);
        if (!eco.isEmpty()) {
            if (const qint16 e = linha.write(Cp1252::encode(eco)))
                return e;
        }
        link.Espera(500);
    }
    return 0;
}

} // namespace

ResultadoPorta ConfiguraPorta(SerialLink &link, const QString &cfg)
{
    ResultadoPorta r;
    ReservaLinha reserva(link, SerialLink::Detentor::Configuracao);
    if (!reserva.obtida()) {
        r.resultado = Resultado::Recusado;
        return r;
    }
    r.numErro = configura(link, cfg, r.prefixoDiscagem);
    return r;
}
