#include "protocol/terminaltext.h"

#include "store/cp1252.h"

QString TextoTerminal::converte(QByteArrayView bytes, int colunaAtual)
{
    const QString texto = Cp1252::decode(bytes);
    QString saida;
    saida.reserve(texto.size() + texto.size() / kLinhaMaxima + 1);
    int coluna = colunaAtual;
    for (const QChar c : texto) {
        if (c == QLatin1Char('\n') && m_crPendente) {
            m_crPendente = false;
            continue;
        }
        m_crPendente = c == QLatin1Char('\r');
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            saida.append(QLatin1Char('\n'));
            coluna = 0;
            continue;
        }
        if (coluna >= kLinhaMaxima) {
            saida.append(QLatin1Char('\n'));
            coluna = 0;
        }
        saida.append(c);
        ++coluna;
    }
    return saida;
}
