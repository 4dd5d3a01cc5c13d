#include "page/itemtela.h"

#include "store/numtext.h"

#include <cmath>
#include <limits>

bool AvaliaCondicao(double valor, qint16 codigo, double limite)
{
    switch (codigo) {
    case 1:
        return valor == limite;
    case 2:
        return valor < limite;
    case 3:
        return valor > limite;
    case 4:
        return valor <= limite;
    case 5:
        return valor >= limite;
    default:
        return false;
    }
}

QString formaInteira(double valor)
{
    if (!std::isfinite(valor))
        return valor > 0 ? QStringLiteral(" ") + QString::number(valor) : QString::number(valor);
    const double inteiro = std::floor(valor) + 0.0; // + 0.0: no "-0"
    const QString digitos = QString::number(inteiro, 'f', 0);
    return inteiro >= 0 ? QLatin1Char(' ') + digitos : digitos;
}

QString formaDecimal(double valor, QChar separador)
{
    if (!std::isfinite(valor))
        return QString::number(valor);
    // From 2^52 on every double is whole: no tenth to round, and valor * 10 could overflow.
    if (std::fabs(valor) >= 4503599627370496.0)
        return QString::number(valor, 'f', 0) + separador;
    // Ties go away from zero, as a printed form does.
    const double decimos = std::round(valor * 10.0);
    if (decimos == 0)
        return QString(separador); // also a negative value that rounds to nothing: no "-"
    QString digitos = QString::number(std::fabs(decimos), 'f', 0);
    // The last digit is the tenth; the rest is the whole part, without a zero that carries nothing.
    const QChar decimo = digitos.back();
    digitos.chop(1);
    QString texto = decimos < 0 ? QStringLiteral("-") : QString();
    texto += digitos;
    texto += separador;
    if (decimo != u'0')
        texto += decimo;
    return texto;
}

namespace {
// The 16-bit counts of the station and the page: a position p must leave room for p + 1.
constexpr int kMaiorPosicao = std::numeric_limits<qint16>::max() - 1;

int posicaoValida(const QString &campo)
{
    const double v = numeroInicial(campo);
    if (!(v >= 1.0 && v <= double(kMaiorPosicao) + 0.5))
        return 0;
    const qint32 p = arredonda(v);
    return p >= 1 && p <= kMaiorPosicao ? p : 0;
}
} // namespace

ItemTela ItemTela::le(const QString &linha)
{
    ItemTela item;
    item.linha = linha;
    const QStringList c = camposRegistro(linha);
    auto campo = [&c](int n) { return n >= 1 && n <= c.size() ? c[n - 1] : QString(); };
    item.titulo = campo(1);
    item.tipo = numeroInicial(campo(2));
    item.posicao = posicaoValida(campo(3));
    if (item.tipo == 0) {
        item.unidade = campo(4);
    } else if (item.tipo == 1) {
        item.decimal = numeroInicial(campo(4)) == 1.0;
        item.unidade = campo(5);
    } else if (item.tipo == 2) {
        for (int j = 1; j <= 5; ++j) {
            CondicaoItem &cond = item.condicoes[size_t(j - 1)];
            cond.codigo = inteiroInicial(campo(3 * j + 1));
            cond.limite = numeroInicial(campo(3 * j + 2));
            cond.texto = campo(3 * j + 3);
        }
    }
    return item;
}

QString ItemTela::valor(const RespostaPreparada &bloco, QChar separador) const
{
    if (posicao < 1 || posicao + 1 > bloco.barras)
        return kSemRegistro;
    const QString bruto = bloco.campo(posicao + 1);
    if (tipo == 0)
        return bruto + unidade;
    if (tipo == 1) {
        const double v = numeroInicial(bruto);
        return (decimal ? formaDecimal(v, separador) : formaInteira(v)) + unidade;
    }
    if (tipo == 2) {
        const double v = numeroInicial(bruto);
        QString texto;
        for (const CondicaoItem &cond : condicoes) {
            if (AvaliaCondicao(v, cond.codigo, cond.limite))
                texto = cond.texto;
        }
        return texto;
    }
    // A kind no dialog writes: the value as the station sent it, so the row still says something true.
    return bruto;
}
