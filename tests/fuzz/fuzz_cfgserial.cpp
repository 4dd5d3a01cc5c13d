// The settings string and the number texts on arbitrary input: no crash, results in range.

#include "serial/cfgserial.h"
#include "store/cp1252.h"
#include "store/numtext.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Aborting turns any broken property into a crash, so the fuzzer keeps the input that caused it.
void confere(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString cfg = Cp1252::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));

    const int porta = CfgSerial::numeroPorta(cfg);
    // Whatever the text holds, the port number must land in 1..10.
    confere(porta >= 1 && porta <= 10);
    const int dados = CfgSerial::bitsDados(cfg);
    const int parada = CfgSerial::bitsParada(cfg);
    confere(dados >= 0 && dados <= 9 && parada >= 0 && parada <= 9);
    // The port text must be the other four parts joined by commas: speed "9600", parity "n", 8
    // data bits and 1 stop bit give "9600,n,8,1".
    confere(CfgSerial::textoPorta(cfg) == CfgSerial::velocidade(cfg) + u',' + CfgSerial::paridade(cfg) + u',' +
                                              QString::number(dados) + u',' + QString::number(parada));
    const QString prefixo = CfgSerial::prefixoDiscagem(cfg);
    confere(prefixo == u"ATDT" || prefixo == u"ATDP");
    const QString eco = CfgSerial::comandoEco(cfg);
    confere(eco.isEmpty() || eco == u"ate1\r" || eco == u"ate0\r");
    // An echo command may only appear in modem mode.
    confere(eco.isEmpty() || CfgSerial::modoModem(cfg));

    // The same bytes as a number text.
    const double valor = numeroInicial(cfg);
    const qint32 inteiro = arredonda(valor);
    const qint16 curto = inteiroInicial(cfg);
    // The short integer is the rounded value clamped to the qint16 range, so a text reading 40000
    // must give 32767.
    confere(curto == qBound<qint32>(-32768, inteiro, 32767));
    // Writing the short integer back as text must read back unchanged.
    confere(inteiroInicial(strNum(curto)) == curto);
    return 0;
}
