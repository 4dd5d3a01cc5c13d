#pragma once
// Values derived from the eight-digit serial settings string (CfgSerial). Pure functions;
// a short or odd string gives the results a missing or odd position gives. Core layer.

#include <QString>

namespace CfgSerial {
int numeroPorta(const QString &cfg);         // position 1 + 1; empty or non-numeric counts as 0
QString velocidade(const QString &cfg);      // "1200".."19200", or empty
QString paridade(const QString &cfg);        // "N", "O", "E", or empty
int bitsDados(const QString &cfg);           // last digit of (position 4 + 7)
int bitsParada(const QString &cfg);          // last digit of (position 5 + 1)
QString textoPorta(const QString &cfg);      // "1200,N,8,1"
QString prefixoDiscagem(const QString &cfg); // "ATDP" when position 8 is "1", else "ATDT"
QString comandoEco(const QString &cfg);      // "ate1\r" / "ate0\r" in modem mode, else empty
// Connection mode: the digit at position 7 (0 local, 1 modem; any other digit gives the modem's
// controls without the modem's own handling); 0 when the position is missing or not a digit.
constexpr int kModoLocal = 0;
constexpr int kModoModem = 1;
int modo(const QString &cfg);
bool modoModem(const QString &cfg); // the modem mode: modo() is not kModoLocal
} // namespace CfgSerial
