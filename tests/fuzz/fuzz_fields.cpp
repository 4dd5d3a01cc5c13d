// The field utilities on arbitrary texts: no crash, and the results keep their stated shapes.

#include "store/cp1252.h"
#include "store/fields.h"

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
    // Both leading bytes are needed as numbers, so shorter inputs are skipped.
    if (size < 2)
        return 0;
    // Two bytes of numbers, then up to three texts separated by NUL bytes.
    const int n = static_cast<int8_t>(data[0]);
    const int pos = static_cast<int8_t>(data[1]);
    const QList<QByteArray> partes =
        QByteArray(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2)).split('\0');
    // Absent parts become empty texts, so inputs with fewer than three texts still run every
    // check.
    auto parte = [&](qsizetype i) { return i < partes.size() ? Cp1252::decode(partes[i]) : QString(); };
    const QString texto = parte(0);
    const QString outro = parte(1);
    const QString terceiro = parte(2);

    const QString campo = LeCampo(texto, n);
    confere(campo.size() <= texto.size());
    // Field 1 of a text that opens with a quote must come back with no quote in it.
    confere(!campo.contains(u'"') || !texto.startsWith(u'"') || n != 1);

    const QString sem = ApagaCampo(texto, n);
    confere(sem.size() <= texto.size());
    // A field number below 1 must remove nothing.
    if (n < 1)
        confere(sem == texto);

    const QString sobre = SobrepoeTexto(texto, outro, pos);
    confere(texto.size() < outro.size() ? sobre == outro : sobre.size() == texto.size());

    const QString troca = SubstituiTexto(texto, outro, terceiro);
    const int conta = ContaOcorrencias(1, texto, outro);
    confere(conta >= 0 && conta <= texto.size());
    // Each occurrence changes the length by the difference of the two texts: "abab", "b" to "xyz"
    // counts 2 and gives 4 + 2*2 = 8.
    confere(troca.size() == texto.size() + qsizetype(conta) * (terceiro.size() - outro.size()));
    confere(SubstituiTexto(texto, outro, outro) == texto);
    // Counting from a later start may never find more than counting from 1.
    confere(ContaOcorrencias(pos, texto, outro) <= conta || pos < 1);

    const QString nome = NomeBase(texto);
    confere(!nome.contains(u'\\') && !nome.contains(u'/') && !nome.contains(u'.'));
    return 0;
}
