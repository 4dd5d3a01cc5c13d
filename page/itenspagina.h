#pragma once
// The custom page's display items: three parallel lists (titles, shown values, stored lines of
// section #2#) and the window of 13 rows that the scroll bar moves over them. Core layer.

#include "page/valoritem.h"
#include "page/resposta.h"

#include <QList>
#include <QStringList>

class ItensPagina
{
public:
    static constexpr int kLinhasVisiveis = 13;

    // Section #2# of a station table, walked line by line: from the first line holding the
    // section's key up to and including the first end marker after it (or one past the table's
    // end), header and last line dropped. No section gives no items.
    static ItensPagina CarregaItens(const QStringList &tabela);
    // The stored lines given, in order, every value "0" (the configuration dialog's "&OK").
    static ItensPagina deLinhas(const QStringList &linhas);

    int tamanho() const { return int(m_linhas.size()); }
    const QStringList &titulos() const { return m_titulos; } // List1
    const QStringList &valores() const { return m_valores; } // List2
    const QStringList &linhas() const { return m_linhas; }   // List3
    const ItemTela &item(int i) const { return m_itens[i]; }

    // A block reading: one shown value per item, in order (LeVariaveis' List2).
    void aplicaBloco(const RespostaPreparada &bloco, QChar separador);
    // Shown values kept from an earlier reading, one per item in order (missing ones read "0").
    void restauraValores(const QStringList &valores);

    // Scroll range of the table: 1 to n - 12, or 1 to 1 with 13 items or fewer.
    static int maximoRolagem(int n) { return n > kLinhasVisiveis ? n - (kLinhasVisiveis - 1) : 1; }
    // Title and value of row `linha` (0..12) at scroll value v: item v + linha (1-based), empty past the end.
    QString tituloLinha(int v, int linha) const;
    QString valorLinha(int v, int linha) const;

private:
    void acrescenta(const QString &linha);

    QStringList m_titulos;
    QStringList m_valores;
    QStringList m_linhas;
    QList<ItemTela> m_itens;
};

// Combo1: "Posição k" for k = 1 to 86 before any reading; "Posição k = <value>" after one.
QStringList posicoesIniciais();
QStringList posicoesBloco(const RespostaPreparada &bloco);
