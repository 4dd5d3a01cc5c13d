// The display item reader on arbitrary lines, and the builder on arbitrary parts: no crash, and
// build -> read -> build gives the same line.

#include "display/itemtela.h"
#include "store/cp1252.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {
void confere(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The input as a display line read from a file.
    const QString linha = Cp1252::decode(bytes);
    const ItemTela lidas = LeLinhaItem(linha);
    const QString uma = MontaLinhaItem(lidas);
    if (lidas.forma != FormaItem::Outra) {
        confere(!uma.isEmpty());
        confere(MontaLinhaItem(LeLinhaItem(uma)) == uma);
    } else {
        confere(uma.isEmpty());
    }

    // The input as parts typed into the dialog: kind, format and codes from the first bytes,
    // the texts split at NUL bytes.
    if (size < 7)
        return 0;
    ItemTela p;
    p.forma = FormaItem(data[0] % 3);
    p.formato = FormatoItem(data[1] % 2);
    const QList<QByteArray> textos = bytes.mid(7).split('\0');
    auto texto = [&](qsizetype i) { return i < textos.size() ? Cp1252::decode(textos[i]) : QString(); };
    p.posicao = limpaPosicao(texto(0));
    p.unidade = limpaTexto(texto(1));
    for (int j = 0; j < kCondicoes; ++j) {
        p.condicoes[j].codigo = qint16(static_cast<int8_t>(data[2 + j]));
        p.condicoes[j].limite = limpaTexto(texto(2 + 2 * j));
        p.condicoes[j].texto = limpaTexto(texto(3 + 2 * j));
    }
    const QString montada = MontaLinhaItem(p);
    const ItemTela relidas = LeLinhaItem(montada);
    confere(MontaLinhaItem(relidas) == montada);
    // Every part the line encodes comes back as it was typed.
    confere(relidas.forma == p.forma);
    confere(relidas.posicao == p.posicao);
    if (p.forma == FormaItem::Literal)
        confere(relidas.unidade == p.unidade);
    if (p.forma == FormaItem::Formatado)
        confere(relidas.unidade == p.unidade && relidas.formato == p.formato);
    if (p.forma == FormaItem::Condicional)
        confere(relidas.condicoes == p.condicoes);
    return 0;
}
