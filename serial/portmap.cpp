/*
 * Maps COM numbers to devices: platform defaults, parsing of "COMn=device" lines, reading them
 * from the settings table and writing them back in place.
 */
#include "serial/portmap.h"

#include "store/linestore.h"

#include <QRegularExpression>
#include <QStringList>

QString dispositivoPadrao(int porta)
{
    if (porta < 1 || porta > 4)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(porta);
#else
    // COM1 opens /dev/ttyS0: port n maps to ttyS(n-1).
    return QStringLiteral("/dev/ttyS%1").arg(porta - 1);
#endif
}

MapaPortas leMapaPortas(const QStringList &linhas)
{
    // Up to three digits; the device starts at its first non-blank, and the lazy match drops
    // trailing blanks, so " com 2 = /dev/ttyUSB1 " gives 2 -> "/dev/ttyUSB1".
    static const QRegularExpression re(QStringLiteral("^\\s*COM\\s*(\\d{1,3})\\s*=\\s*(\\S.*?)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    MapaPortas mapa;
    for (const QString &linha : linhas) {
        const auto m = re.match(linha);
        if (!m.hasMatch())
            continue;
        const int porta = m.captured(1).toInt();
        // COM0 is dropped; a number given twice keeps its last line, since insert replaces.
        if (porta >= 1)
            mapa.insert(porta, m.captured(2));
    }
    return mapa;
}

MapaPortas mapaPortas(const LineStore &store)
{
    const QString chave = chaveSecao(kSecaoPortas);
    QStringList linhas;
    // Offsets 1 to 255 are read in turn, stopping at the first that answers kNeRef or holds the
    // first eight characters of kNePos.
    for (qint16 offset = 1; offset < 256; ++offset) {
        const QString linha = store.LeItem(Tabela::Configuracao, chave, kFimSecao, offset);
        if (linha == kNeRef || linha.contains(kNePos.left(8)))
            break;
        linhas << linha;
    }
    return leMapaPortas(linhas);
}

void gravaMapaPortas(LineStore &store, const MapaPortas &mapa)
{
    const QString chave = chaveSecao(kSecaoPortas);
    QStringList secao;
    if (!mapa.isEmpty()) {
        secao << chave;
        // QMap walks in ascending key order, so the lines come out by port number.
        for (auto i = mapa.cbegin(); i != mapa.cend(); ++i)
            secao << QStringLiteral("COM%1=%2").arg(i.key()).arg(i.value());
        secao << kFimSecao;
    }
    // In the place of the old section, so that a file written back unchanged is the same file.
    QStringList linhas = store.linhas(Tabela::Configuracao);
    qsizetype onde = linhas.indexOf(chave);
    if (onde >= 0) {
        qsizetype fim = linhas.indexOf(kFimSecao, onde + 1);
        // A section with no closing marker runs to the end of the table, and all of that is
        // removed.
        if (fim < 0)
            fim = linhas.size() - 1;
        linhas.remove(onde, fim - onde + 1);
    } else {
        // No old section: the new one goes at the end; an empty map then leaves the lines as they
        // were.
        onde = linhas.size();
    }
    for (qsizetype i = 0; i < secao.size(); ++i)
        linhas.insert(onde + i, secao.at(i));
    store.substitui(Tabela::Configuracao, linhas);
}
