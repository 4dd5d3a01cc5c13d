// The custom page's reading of a station answer and of a stored display line, on arbitrary
// bytes: no crash, the prepared record reads like LeCampo, and every item gets exactly one value.

#include "page/itenspagina.h"
#include "page/resposta.h"
#include "page/valoritem.h"
#include "store/cp1252.h"
#include "store/fields.h"
#include "store/numtext.h"

#include <QByteArray>
#include <QList>

#include <cmath>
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
    // The answer, then stored display lines, separated by NUL bytes.
    const QList<QByteArray> partes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString resposta = Cp1252::decode(partes.value(0));
    const RespostaPreparada r = PreparaResposta(resposta);

    confere(r.barras == resposta.count(u'/'));
    confere(r.quantidade() == (r.barras > 1 ? r.barras - 1 : 0));
    confere(!r.registro.contains(u'/') && !r.registro.contains(u' ') && !r.registro.contains(u'\r') &&
            !r.registro.contains(u'\n'));
    confere(!r.campos.isEmpty());
    for (int k = 1; k <= r.campos.size() + 1; ++k)
        confere(r.campo(k) == LeCampo(r.registro, k));

    QStringList linhas;
    for (qsizetype i = 1; i < partes.size(); ++i)
        linhas << Cp1252::decode(partes[i]);
    ItensPagina itens = ItensPagina::deLinhas(linhas);
    itens.aplicaBloco(r, u',');
    confere(itens.valores().size() == linhas.size());
    for (int i = 0; i < itens.tamanho(); ++i) {
        const ItemTela &item = itens.item(i);
        confere(item.titulo == LeCampo(linhas[i], 1));
        const int posicao = item.posicaoBloco();
        if (posicao < 1 || posicao + 1 > r.barras)
            confere(itens.valores()[i] == kSemRegistro);
        const double v = numeroInicial(r.campo(posicao + 1));
        confere(formaDecimal(v, u',').count(u',') == 1 || !std::isfinite(v));
        confere(formaInteira(v).size() >= 2 || !std::isfinite(v));
    }
    confere(posicoesBloco(r).size() == r.quantidade());
    return 0;
}
