/*
 * Reads the serial settings string one character per position and turns each character into a port
 * value: port number, speed, parity, data and stop bits, dial prefix, echo command and mode. Each
 * function reads its own position through posicao, so a short string only empties or zeroes the
 * positions it lacks.
 */
#include "serial/cfgserial.h"

#include "store/numtext.h"

namespace {
// Position p (1-based) of the string; a missing position is empty.
QString posicao(const QString &cfg, int p)
{
    // mid past the end of the string returns an empty string, which callers treat as a missing
    // position.
    return cfg.mid(p - 1, 1);
}

// The numeric value of one position: its leading number, 0 when empty or not a digit.
int valor(const QString &cfg, int p)
{
    return int(numeroInicial(posicao(cfg, p)));
}
} // namespace

namespace CfgSerial {

int numeroPorta(const QString &cfg)
{
    // Port numbers start at 1: "0" and a missing position both give port 1.
    return valor(cfg, 1) + 1;
}

QString velocidade(const QString &cfg)
{
    static const char *const velocidades[] = {"1200", "2400", "9600", "14400", "19200"};
    const QString p = posicao(cfg, 2);
    // The digits 0 to 4 index the speed table, e.g. "2" gives "9600"; any other character gives an
    // empty string.
    for (int i = 0; i < 5; ++i) {
        if (p == QString::number(i))
            return QString::fromLatin1(velocidades[i]);
    }
    return {};
}

QString paridade(const QString &cfg)
{
    const QString p = posicao(cfg, 3);
    if (p == u"0")
        return QStringLiteral("N");
    if (p == u"1")
        return QStringLiteral("O");
    if (p == u"2")
        return QStringLiteral("E");
    return {};
}

int bitsDados(const QString &cfg)
{
    // Position 4 holding "1" gives 8 bits; holding "3" gives (3 + 7) % 10 = 0.
    return (valor(cfg, 4) + 7) % 10;
}

int bitsParada(const QString &cfg)
{
    return (valor(cfg, 5) + 1) % 10;
}

QString textoPorta(const QString &cfg)
{
    return velocidade(cfg) + u',' + paridade(cfg) + u',' + QString::number(bitsDados(cfg)) + u',' +
           QString::number(bitsParada(cfg));
}

QString prefixoDiscagem(const QString &cfg)
{
    return posicao(cfg, 8) == u"1" ? QStringLiteral("ATDP") : QStringLiteral("ATDT");
}

QString comandoEco(const QString &cfg)
{
    // Only mode 1 sends an echo command; other modem digits (2 to 9) make modoModem true but get
    // none.
    if (modo(cfg) != kModoModem)
        return {};
    const QString eco = posicao(cfg, 6);
    if (eco == u"0")
        return QStringLiteral("ate1\r");
    if (eco == u"1")
        return QStringLiteral("ate0\r");
    return {};
}

int modo(const QString &cfg)
{
    const QString p = posicao(cfg, 7);
    // Only the first character is read, so the digit's value is the mode; anything else counts as
    // local.
    return !p.isEmpty() && p[0] >= u'0' && p[0] <= u'9' ? p[0].unicode() - u'0' : kModoLocal;
}

bool modoModem(const QString &cfg)
{
    return modo(cfg) != kModoLocal;
}

} // namespace CfgSerial
