/*
 * Fixed lists and small string builders for the command console: operacoes() and grupos() give the
 * combo box items by index, tamanhoGrupo() and posicoes() derive a group's position list from one
 * size table, and comando() joins the four fields that Transmite sends.
 */
#include "protocol/console.h"

#include <array>

namespace Console {

namespace {
// One size per entry of grupos(), in the same order; tamanhoGrupo indexes it directly, so the two
// lists must keep equal length and order.
constexpr std::array<int, 5> kTamanhos = {8, 75, 128, 24, 6};
}

const QStringList &operacoes()
{
    static const QStringList lista = {QStringLiteral("Leitura"), QStringLiteral("Escrita"), QStringLiteral("Ajuda"),
                                      QStringLiteral("Transf. de bloco")};
    return lista;
}

const QStringList &grupos()
{
    static const QStringList lista = {QStringLiteral("Entr. Analógicas"), QStringLiteral("Entr. Digitais"),
                                      QStringLiteral("Variáveis de Ajuste"), QStringLiteral("Relés de Saída"),
                                      QStringLiteral("Saídas Analógicas")};
    return lista;
}

int tamanhoGrupo(int grupo)
{
    if (grupo < 0 || grupo >= int(kTamanhos.size()))
        return 0;
    return kTamanhos[std::size_t(grupo)];
}

QStringList posicoes(int grupo)
{
    QStringList lista;
    // An invalid group gives n = 0, so the list comes back empty; group 4 gives "1" to "6".
    const int n = tamanhoGrupo(grupo);
    lista.reserve(n);
    for (int i = 1; i <= n; ++i)
        lista.append(QString::number(i));
    return lista;
}

Campos camposVisiveis(int operacao)
{
    switch (operacao) {
    case 0: // Leitura: nothing to write
        return {true, true, false};
    case 1: // Escrita
        return {true, true, true};
    default: // Ajuda, Transf. de bloco: the operation alone
        return {false, false, false};
    }
}

QString legendaPainel(QChar campo, const QString &valor)
{
    return QLatin1Char(' ') + campo + QLatin1String(": ") + valor;
}

QString comando(const QString &y, const QString &z, const QString &t, const QString &w)
{
    return y + QLatin1Char(',') + z + QLatin1Char(',') + t + QLatin1Char(',') + w;
}

QString letraEstacao(const QString &textoEstacao)
{
    return textoEstacao.size() >= 9 ? textoEstacao.mid(8, 1) : QString();
}

} // namespace Console
