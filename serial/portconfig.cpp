#include "serial/portconfig.h"

#include "serial/cfgserial.h"
#include "serial/serialline.h"
#include "serial/seriallink.h"
#include "store/appstate.h"
#include "store/cp1252.h"
#include "store/errors.h"

namespace {

// Runs the steps that can fail; answers the number of the first failure, 0 when all went well.
qint16 configura(SerialLink &link, const QString &cfg)
{
    SerialLine &linha = link.line();
    AppState &estado = link.state();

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
    estado.PrefixoDiscagem = CfgSerial::prefixoDiscagem(cfg);

    if (CfgSerial::modo(cfg) == CfgSerial::kModoModem) {
        // The modem's answer to the echo command must not reach the terminal window.
        const bool restaura = estado.TerminalAberto;
        estado.TerminalAberto = false;
        qint16 erro = 0;
        const QString eco = CfgSerial::comandoEco(cfg);
        if (!eco.isEmpty())
            erro = linha.write(Cp1252::encode(eco));
        if (erro == 0)
            link.Espera(500);
        if (restaura)
            estado.TerminalAberto = true;
        if (erro != 0)
            return erro;
    }
    return 0;
}

} // namespace

Resultado ConfiguraPorta(SerialLink &link, const QString &cfg, ErrorView &erros)
{
    ReservaLinha reserva(link);
    if (!reserva.obtida())
        return Resultado::Recusado;

    AppState &estado = link.state();
    estado.NumErro = 0;
    estado.NumErro = configura(link, cfg);
    MostraErro(estado.NumErro, erros);
    return Resultado::Feito;
}
