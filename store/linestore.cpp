#include "store/linestore.h"

#include "store/errors.h"
#include "store/numtext.h"

#include <algorithm>

// The tables in memory and their sectioned addressing; their files are in linestore_arquivo.cpp.

namespace {
// InStr semantics: an empty text is found in every line.
bool contem(const QString &linha, const QString &parte)
{
    return parte.isEmpty() || linha.contains(parte);
}

qint16 saturado(int v)
{
    return static_cast<qint16>(std::min(v, 32767));
}
} // namespace

QString chaveSecao(int n)
{
    return QStringLiteral("\x04#%1#").arg(n);
}

int LineStore::numero(qint16 tabela)
{
    // Any number but 2 or 3 is the station table.
    return tabela == Tabela::Configuracao ? 1 : tabela == Tabela::Reserva ? 2 : 0;
}

const QStringList &LineStore::linhas(qint16 tabela) const
{
    return m_tabelas[numero(tabela)];
}

void LineStore::esvazia(qint16 tabela)
{
    const int t = numero(tabela);
    m_tabelas[t].clear();
    mudou(t);
}

void LineStore::substitui(qint16 tabela, const QStringList &linhas)
{
    const int t = numero(tabela);
    m_tabelas[t] = linhas.mid(0, kMaxLinhas);
    mudou(t);
}

void LineStore::mudou(int t)
{
    m_secoes[t].clear();
}

bool LineStore::cabe(int t, int linhasNovas)
{
    return m_tabelas[t].size() + linhasNovas <= kMaxLinhas;
}

LineStore::Secao LineStore::secao(int t, const QString &chave, const QString &fim) const
{
    auto &cache = m_secoes[t];
    const auto par = std::make_pair(chave, fim);
    const auto achou = cache.constFind(par);
    if (achou != cache.constEnd())
        return *achou;

    // The position one past the last line reads as an empty line.
    const QStringList &tabela = m_tabelas[t];
    const int n = int(tabela.size());
    auto linha = [&](int j) -> const QString & {
        static const QString vazia;
        return j < n ? tabela[j] : vazia;
    };
    Secao s;
    for (int j = 0; j <= n; ++j) {
        if (contem(linha(j), chave)) {
            s.cabecalho = j;
            break;
        }
    }
    if (s.cabecalho >= 0) {
        for (int j = s.cabecalho; j <= n; ++j) {
            if (contem(linha(j), fim)) {
                s.fim = j;
                break;
            }
        }
    }
    if (cache.size() >= 64)
        cache.clear(); // keys come from callers: keep the memory bounded
    cache.insert(par, s);
    return s;
}

LineStore::Busca LineStore::procura(int t, const QString &chave, const QString &fim, qint16 offset) const
{
    const Secao s = secao(t, chave, fim);
    if (s.cabecalho < 0)
        return {Achado::NeRef, -1, kNeRef};

    // The walk tests the end marker before the offset on every line, so a negative offset, or
    // one at or past the end marker, meets the end marker.
    const QStringList &tabela = m_tabelas[t];
    const int n = int(tabela.size());
    if (s.fim >= 0) {
        if (offset < 0 || s.cabecalho + offset >= s.fim)
            return {Achado::NePos, s.fim, kNePos + strNum(s.fim - s.cabecalho)};
        const int j = s.cabecalho + offset;
        return {Achado::Linha, j, tabela[j]};
    }
    // No end marker: the section runs to the end of the table.
    const int j = s.cabecalho + offset;
    if (offset < 0 || j > n)
        return {Achado::Alem, n + 1, QString()};
    return {Achado::Linha, j, j < n ? tabela[j] : QString()};
}

QString LineStore::LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset, qint16 &indice) const
{
    const Busca b = procura(numero(tabela), chave, fim, offset);
    if (b.achado != Achado::NeRef)
        indice = saturado(b.indice);
    return b.texto;
}

QString LineStore::LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset) const
{
    qint16 indice = 0;
    return LeItem(tabela, chave, fim, offset, indice);
}

qint16 LineStore::GravaItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto,
                            qint16 offset)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const Busca b = procura(t, chave, fim, offset);
    switch (b.achado) {
    case Achado::NeRef:
        // A new section goes to the top and holds the text at offset 1, whatever was asked.
        if (!cabe(t, 3))
            return Erro::Estouro;
        linhas.insert(0, fim);
        linhas.insert(0, texto);
        linhas.insert(0, chave);
        break;
    case Achado::NePos:
        // At or past the end: the text becomes the last body line; no gap is filled.
        if (!cabe(t, 1))
            return Erro::Estouro;
        linhas.insert(b.indice, texto);
        break;
    case Achado::Linha:
        if (b.indice < linhas.size()) {
            linhas[b.indice] = texto;
            break;
        }
        [[fallthrough]];
    case Achado::Alem:
        // A section without end marker, asked past the table's end: append to it.
        if (!cabe(t, 1))
            return Erro::Estouro;
        linhas.append(texto);
        break;
    }
    mudou(t);
    return 0;
}

qint16 LineStore::InsereItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto,
                             qint16 offset)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const Busca b = procura(t, chave, fim, offset);
    if (b.achado == Achado::NeRef) {
        if (!cabe(t, 3))
            return Erro::Estouro;
        linhas.insert(0, fim);
        linhas.insert(0, texto);
        linhas.insert(0, chave);
    } else {
        if (!cabe(t, 1))
            return Erro::Estouro;
        linhas.insert(std::min<qsizetype>(b.indice, linhas.size()), texto);
    }
    mudou(t);
    return 0;
}

void LineStore::ApagaItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const Busca b = procura(t, chave, fim, offset);
    // Only a body line goes: never the header (offset 0), never the end marker, nothing past it.
    if (b.achado != Achado::Linha || offset < 1 || b.indice >= linhas.size())
        return;
    linhas.removeAt(b.indice);
    mudou(t);
}

void LineStore::LimpaBloco(qint16 tabela, const QString &chave, const QString &fim)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const int h = secao(t, chave, fim).cabecalho;
    const int n = int(linhas.size());
    if (h < 0 || h >= n)
        return;
    int k = h + 1;
    while (k < n && !contem(linhas[k], fim))
        ++k;
    if (k == h + 1)
        return;
    linhas.remove(h + 1, k - h - 1);
    mudou(t);
}
