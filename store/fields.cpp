/*
 * Reads, splits and edits comma-separated records and measures plain texts, with every position
 * 1-based. A field that opens with a double quote runs to the next double quote, and anything
 * after that quote up to the next comma is skipped. Any other field runs to the next comma.
 * inicioCampo walks to a field's start for LeCampo and ApagaCampo, while camposRegistro makes the
 * same walk once for all fields. The text helpers return new strings and leave their inputs
 * unchanged.
 */
#include "store/fields.h"

#include <algorithm>

namespace {
// Where field n of a record begins (0-based), or -1 when the record has fewer fields.
qsizetype inicioCampo(const QString &registro, int n)
{
    qsizetype pos = 0;
    // Skips n-1 fields. For n = 3 on a,"b,c",d the quoted second field hides its comma, and the
    // walk lands on d at index 8.
    for (int k = 1; k < n; ++k) {
        qsizetype virgula;
        // pos equals the size right after a trailing comma. That last field is empty and has no
        // comma after it, so asking for the field beyond it gives -1.
        if (pos < registro.size() && registro[pos] == u'"') {
            const qsizetype fecha = registro.indexOf(u'"', pos + 1);
            if (fecha < 0)
                return -1; // an unclosed quote runs to the end: no field after it
            virgula = registro.indexOf(u',', fecha + 1);
        } else {
            virgula = registro.indexOf(u',', pos);
        }
        if (virgula < 0)
            return -1;
        pos = virgula + 1;
    }
    return pos;
}
} // namespace

QString LeCampo(const QString &registro, int n)
{
    // An empty field and a missing one both read as an empty string.
    if (n < 1)
        return {};
    const qsizetype inicio = inicioCampo(registro, n);
    if (inicio < 0)
        return {}; // past the last field
    if (inicio < registro.size() && registro[inicio] == u'"') {
        const qsizetype fecha = registro.indexOf(u'"', inicio + 1);
        // An unclosed quote yields everything after it, as inicioCampo treats the record as ending
        // there.
        return fecha < 0 ? registro.mid(inicio + 1) : registro.mid(inicio + 1, fecha - inicio - 1);
    }
    const qsizetype virgula = registro.indexOf(u',', inicio);
    return virgula < 0 ? registro.mid(inicio) : registro.mid(inicio, virgula - inicio);
}

QStringList camposRegistro(const QString &registro)
{
    // There is always at least one field: an empty record gives one empty field, and a,b, gives a,
    // b and an empty third field.
    QStringList campos;
    qsizetype pos = 0;
    const qsizetype n = registro.size();
    for (;;) {
        qsizetype virgula;
        if (pos < n && registro[pos] == u'"') {
            const qsizetype fecha = registro.indexOf(u'"', pos + 1);
            if (fecha < 0) {
                campos.append(registro.mid(pos + 1));
                break;
            }
            campos.append(registro.mid(pos + 1, fecha - pos - 1));
            // Text between the closing quote and the next comma is dropped, just as LeCampo drops
            // it.
            virgula = registro.indexOf(u',', fecha + 1);
        } else {
            virgula = registro.indexOf(u',', pos);
            campos.append(virgula < 0 ? registro.mid(pos) : registro.mid(pos, virgula - pos));
        }
        if (virgula < 0)
            break;
        pos = virgula + 1;
    }
    return campos;
}

QString ApagaCampo(const QString &registro, int n)
{
    // n below 1, or a field past the last, returns the record unchanged.
    if (n < 1)
        return registro;
    const qsizetype inicio = inicioCampo(registro, n);
    if (inicio < 0)
        return registro; // no such field: nothing to remove

    QString resultado = registro.left(inicio);
    if (inicio < registro.size() && registro[inicio] == u'"') {
        const qsizetype fecha = registro.indexOf(u'"', inicio + 1);
        // Without a closing quote the field runs to the end, so only the part before it is kept.
        if (fecha >= 0) {
            qsizetype depois = fecha + 1;
            // Only a comma directly after the closing quote goes with the field; any text between
            // the two stays.
            if (depois < registro.size() && registro[depois] == u',')
                ++depois;
            resultado += registro.mid(depois);
        }
    } else {
        const qsizetype virgula = registro.indexOf(u',', inicio);
        if (virgula >= 0)
            resultado += registro.mid(virgula + 1);
    }
    // Removing the last field leaves the comma before it, so a,b,c with n=3 becomes a,b. This also
    // drops a trailing empty field: a,b, with n=1 gives b.
    if (resultado.endsWith(u','))
        resultado.chop(1);
    return resultado;
}

QString SobrepoeTexto(const QString &texto, const QString &peca, int posicao)
{
    // A piece longer than texto replaces it whole; otherwise the length of texto is kept.
    if (texto.size() < peca.size())
        return peca;
    const qint64 pos = posicao < 1 ? 1 : posicao;
    // A piece that would run past the end is pulled back to end flush: abcde with XY at 5 gives
    // abcXY.
    if (pos - 1 + peca.size() > texto.size())
        return texto.left(texto.size() - peca.size()) + peca;
    return texto.left(pos - 1) + peca + texto.mid(pos - 1 + peca.size());
}

QString SubstituiTexto(const QString &texto, const QString &procura, const QString &troca)
{
    // An empty search text would match everywhere, so texto comes back as it is.
    if (procura.isEmpty())
        return texto;
    // Searching the new text right after each inserted replacement is the same as walking the
    // given text once: the replacement itself is never searched.
    QString resultado;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype achou = texto.indexOf(procura, pos);
        if (achou < 0)
            break;
        resultado += QStringView(texto).mid(pos, achou - pos);
        resultado += troca;
        // Matches never overlap: replacing aa by b in aaa gives ba.
        pos = achou + procura.size();
    }
    resultado += QStringView(texto).mid(pos);
    return resultado;
}

int ContaOcorrencias(int inicio, const QString &texto, const QString &procura)
{
    // Matches are counted from the 1-based inicio without overlap, and a start below 1 means the
    // beginning. For example, aa in aaaa from 2 counts 1.
    if (procura.isEmpty())
        return 0;
    qsizetype pos = inicio < 1 ? 0 : qsizetype(inicio) - 1;
    int conta = 0;
    // A start beyond the end plus one skips the loop and counts 0.
    while (pos <= texto.size()) {
        const qsizetype achou = texto.indexOf(procura, pos);
        if (achou < 0)
            break;
        ++conta;
        pos = achou + procura.size();
    }
    return conta;
}

QString NomeBase(const QString &caminho)
{
    // "\" is the folder separator of the station paths; "/" is the platform's own, and a path the
    // file dialog gives on Linux holds only that one.
    const qsizetype barra = std::max(caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'));
    const QString nome = caminho.mid(barra + 1);
    // The extension starts at the first dot, so a.b.txt gives a, and .ini gives an empty name.
    const qsizetype ponto = nome.indexOf(u'.');
    return ponto < 0 ? nome : nome.left(ponto);
}

bool caractereControle(QChar c)
{
    // Tab, CR and LF lie below 0x20, so they count as control characters too.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString semControles(const QString &texto)
{
    // Removes every control character, line breaks and tabs included, and keeps the rest in order.
    QString r = texto;
    r.removeIf(caractereControle);
    return r;
}
