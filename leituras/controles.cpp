/*
 * Turns a line's bytes into display text: each run of printable bytes is decoded as code page 1252
 * in one call, and each control byte (0x00 to 0x1F, and 0x7F) becomes its name in angle brackets.
 * For example, the bytes "A", 0x05, "B", 0x0D give "A<ENQ>B<CR>".
 */
#include "leituras/controles.h"

#include "store/cp1252.h"

#include <array>

namespace {
// Indexed by the byte value from 0 to 31. DEL (0x7F) is named separately.
constexpr std::array<const char *, 32> kNomes = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",  "VT",  "FF", "CR", "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US",
};
} // namespace

QString mostraControles(QByteArrayView bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    qsizetype inicio = 0; // start of the printable run not yet decoded
    // Decodes the pending printable run from inicio up to fim, if it is not empty.
    auto fechaTrecho = [&](qsizetype fim) {
        if (fim > inicio)
            texto += Cp1252::decode(bytes.sliced(inicio, fim - inicio));
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Bytes from 0x80 upward count as printable and are left to the code page 1252 decoding.
        if (c >= 0x20 && c != 0x7F)
            continue;
        fechaTrecho(i);
        inicio = i + 1;
        texto += QLatin1Char('<');
        texto += QLatin1String(c == 0x7F ? "DEL" : kNomes[c]);
        texto += QLatin1Char('>');
    }
    fechaTrecho(bytes.size());
    return texto;
}
