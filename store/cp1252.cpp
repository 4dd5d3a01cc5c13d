#include "store/cp1252.h"

#include <array>

namespace {
// 0x80..0x9F. The five bytes Windows leaves undefined (81, 8D, 8F, 90, 9D) map to the C1
// control of the same value, so that any byte read from a station file is written back as it was.
constexpr std::array<char16_t, 32> kAlto = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char paraByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kAlto.size(); ++i) {
        if (kAlto[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}
} // namespace

namespace Cp1252 {

QString decode(QByteArrayView bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *out = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kAlto[b - 0x80]) : QChar(b);
    }
    return texto;
}

QByteArray encode(QStringView text)
{
    QByteArray bytes;
    encodeAppend(text, bytes);
    return bytes;
}

void encodeAppend(QStringView text, QByteArray &bytes)
{
    const qsizetype antes = bytes.size();
    bytes.resize(antes + text.size());
    char *out = bytes.data() + antes;
    const QChar *in = text.data();
    const qsizetype n = text.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[k++] = static_cast<char>(c);
            continue;
        }
        // A character beyond the 16-bit plane is one character: one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < n && in[i + 1].isLowSurrogate())
            ++i;
        out[k++] = paraByte(c);
    }
    bytes.resize(antes + k);
}

} // namespace Cp1252
