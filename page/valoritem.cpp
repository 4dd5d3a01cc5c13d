#include "page/valoritem.h"

#include "store/numtext.h"

#include <QLocale>

#include <cmath>

QChar separadorDecimal()
{
    const QString ponto = QLocale().decimalPoint();
    return ponto.isEmpty() ? QChar(u'.') : ponto.front();
}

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

QString valorItem(const ItemTela &item, const RespostaPreparada &bloco, QChar separador)
{
    const int posicao = item.posicaoBloco();
    if (posicao < 1 || posicao + 1 > bloco.barras)
        return kSemRegistro;
    const QString bruto = bloco.campo(posicao + 1);
    switch (item.forma) {
    case FormaItem::Literal:
        return bruto + item.unidade;
    case FormaItem::Formatado: {
        const double v = numeroInicial(bruto);
        return (item.formato == FormatoItem::Decimal ? formaDecimal(v, separador) : formaInteira(v)) + item.unidade;
    }
    case FormaItem::Condicional: {
        const double v = numeroInicial(bruto);
        QString texto;
        for (const Condicao &cond : item.condicoes) {
            if (AvaliaCondicao(v, cond.codigo, numeroInicial(cond.limite)))
                texto = cond.texto;
        }
        return texto;
    }
    case FormaItem::Outra:
        break;
    }
    // The value as the station sent it, so the row still says something true.
    return bruto;
}
