/*
 * Builds the custom page's display items from stored lines and reads them through a 13-row
 * scrolling window. CarregaItens and deLinhas both pass each line to acrescenta, which appends the
 * title, a "0" value, the raw line and the parsed item at the same index, so the four lists stay
 * parallel. aplicaBloco and restauraValores replace only the values and keep the count.
 * tituloLinha and valorLinha map a 1-based scroll value and a row to an item through entrada.
 */
#include "page/itenspagina.h"

#include "store/linestore.h"

namespace {
QString entrada(const QStringList &lista, int v, int linha)
{
    // Scroll value 1, row 0 gives item 0; value 3, row 12 gives item 14. Any index outside the
    // list gives an empty string, so rows past the last item show blank.
    const qsizetype i = qsizetype(v) + linha - 1;
    return i >= 0 && i < lista.size() ? lista[i] : QString();
}
} // namespace

ItensPagina ItensPagina::CarregaItens(const QStringList &tabela)
{
    ItensPagina itens;
    const QString chave = chaveSecao(2);
    qsizetype cabecalho = -1;
    for (qsizetype i = 0; i < tabela.size(); ++i) {
        // Only the first line holding the key counts as the header; later matches are read as body
        // lines.
        if (tabela[i].contains(chave)) {
            cabecalho = i;
            break;
        }
    }
    if (cabecalho < 0)
        return itens;
    // The body: after the header, up to the end marker or the table's end (the line read one
    // past the end is empty and is the one dropped then).
    for (qsizetype i = cabecalho + 1; i < tabela.size() && tabela[i] != kFimSecao; ++i)
        itens.acrescenta(tabela[i]);
    return itens;
}

ItensPagina ItensPagina::deLinhas(const QStringList &linhas)
{
    ItensPagina itens;
    for (const QString &linha : linhas)
        itens.acrescenta(linha);
    return itens;
}

void ItensPagina::acrescenta(const QString &linha)
{
    ItemTela item = ItemTela::le(linha);
    m_titulos.append(item.titulo);
    // Every value reads "0" until a block is applied or kept values are restored.
    m_valores.append(QStringLiteral("0"));
    m_linhas.append(linha);
    m_itens.append(std::move(item));
}

void ItensPagina::aplicaBloco(const RespostaPreparada &bloco, QChar separador)
{
    QStringList valores;
    valores.reserve(m_itens.size());
    for (const ItemTela &item : std::as_const(m_itens))
        valores.append(valorItem(item, bloco, separador));
    // One value per item, in item order, so the lists stay the same length.
    m_valores = valores;
}

void ItensPagina::restauraValores(const QStringList &valores)
{
    // Bounded by the current item count: extra kept values are dropped, and missing ones read "0".
    for (qsizetype i = 0; i < m_valores.size(); ++i)
        m_valores[i] = valores.value(i, QStringLiteral("0"));
}

QString ItensPagina::tituloLinha(int v, int linha) const
{
    return entrada(m_titulos, v, linha);
}

QString ItensPagina::valorLinha(int v, int linha) const
{
    return entrada(m_valores, v, linha);
}

QStringList posicoesIniciais()
{
    QStringList lista;
    for (int k = 1; k <= 86; ++k)
        lista.append(QStringLiteral("Posição ") + QString::number(k));
    return lista;
}

QStringList posicoesBloco(const RespostaPreparada &bloco)
{
    QStringList lista;
    const int n = bloco.quantidade();
    lista.reserve(n);
    for (int k = 1; k <= n; ++k)
        lista.append(QStringLiteral("Posição ") + QString::number(k) + QStringLiteral(" = ") + bloco.campo(k + 1));
    return lista;
}
