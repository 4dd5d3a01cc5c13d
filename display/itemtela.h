#pragma once
// The display item record ItemTela: one line of section #2# of the station file,
// `"<title>",<display line>`. The display line is `0,<position>,"<unit>"` (literal),
// `1,<position>,<format>,"<unit>"` (formatted) or `2,<position>,` and five conditions
// ` <code>,"<limit>","<text>",` (conditional). The custom page reads stored lines into it, the
// display configuration reads display lines into it and builds them back from it. Reading
// follows the field rules of LeCampo. Core layer (QtCore only).

#include <QString>

#include <array>

// Kinds of display item: field 1 of the display line read as an integer. Outra: any other number,
// which no dialog writes; such a line is kept as it is.
enum class FormaItem : qint16 { Literal = 0, Formatado = 1, Condicional = 2, Outra = -1 };

// Number format of a formatted item: one decimal place when the format field's value is 1,
// the integer form for anything else (as the page shows it).
enum class FormatoItem : qint16 { Inteiro = 0, Decimal = 1 };

// One condition of a conditional item. Codes: 0 not used, 1 "=", 2 "<", 3 ">", 4 "<=", 5 ">=";
// a line read from a file may hold any other code, which never holds.
struct Condicao
{
    qint16 codigo = 0;
    QString limite; // as typed; compared as its leading number
    QString texto;

    bool operator==(const Condicao &) const = default;
};

constexpr int kCondicoes = 5;
using Condicoes = std::array<Condicao, kCondicoes>;

struct ItemTela
{
    QString titulo;
    FormaItem forma = FormaItem::Literal;
    QString posicao; // as typed (no validation: "250" stays "250")
    FormatoItem formato = FormatoItem::Inteiro;
    QString unidade;     // literal and formatted
    Condicoes condicoes; // conditional

    // A stored line of section #2#: the title is field 1, the display line the rest. Missing
    // fields read empty (codes 0); a conditional line reads the same with or without its final comma.
    static ItemTela le(const QString &linhaArmazenada);

    // The block position the reading takes: the position read as an integer (nearest, halves to
    // even); 0 when that is below 1 or leaves no room for one more in the station's 16-bit counts.
    int posicaoBloco() const;

    bool operator==(const ItemTela &) const = default;
};

// A display line alone (the stored line without its title, as the dialog holds it); no title.
ItemTela LeLinhaItem(const QString &linhaItem);

// What a stored line may not hold inside a field: a double quote ends a quoted text on reading,
// a comma in the unquoted position shifts every later field, and a control character could pass
// for a section marker or end the line. The builders drop them; the dialog refuses them as typed.
QString limpaTexto(const QString &texto);
QString limpaPosicao(const QString &posicao);

QString MontaLinhaCondicional(const QString &posicao, const Condicoes &condicoes);
// The display line for the kind: literal, formatted or conditional. FormaItem::Outra gives an
// empty text: nothing builds such a line.
QString MontaLinhaItem(FormaItem forma, const QString &posicao, FormatoItem formato, const QString &unidade,
                       const Condicoes &condicoes);
QString MontaLinhaItem(const ItemTela &item);

// The stored line of section #2#: the title between double quotes, a comma, the display line.
QString MontaLinhaArmazenada(const QString &titulo, const QString &linhaItem);
