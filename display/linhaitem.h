#pragma once
// The display item record: one line of section #2# of the station file, `"<title>",<display line>`.
// The display line is `0,<position>,"<unit>"` (literal), `1,<position>,<format>,"<unit>"`
// (formatted) or `2,<position>,` and five conditions ` <code>,"<limit>","<text>",` (conditional).
// Builds lines from their parts and reads them back with the field rules of LeCampo. Core layer
// (QtCore only).

#include <QString>

#include <array>

// Kinds of display item, as the first field of the display line holds them.
enum class FormaItem : qint16 { Literal = 0, Formatado = 1, Condicional = 2 };

// One condition of a conditional item. Codes: 0 not used, 1 "=", 2 "<", 3 ">", 4 "<=", 5 ">=".
struct Condicao
{
    qint16 codigo = 0;
    QString limite;
    QString texto;

    bool operator==(const Condicao &) const = default;
};

constexpr int kCondicoes = 5;
using Condicoes = std::array<Condicao, kCondicoes>;

// The parts of a display line. A line read from a file may hold any kind and any code: the
// reader keeps what it finds, so that nothing is lost before the user changes the item.
struct PartesItem
{
    qint16 forma = 0;    // field 1 read as an integer
    QString posicao;     // field 2, as typed (no validation: "250" stays "250")
    qint16 formato = 0;  // kind 1: field 3 read as an integer; 0 integer, anything else one decimal
    QString unidade;     // kind 0: field 3; kind 1: field 4
    Condicoes condicoes; // kind 2: fields 3j, 3j+1, 3j+2 for condition j

    bool operator==(const PartesItem &) const = default;
};

// What a stored line may not hold inside a field: a double quote ends a quoted text on reading,
// a comma in the unquoted position shifts every later field, and a control character could pass
// for a section marker or end the line. The builders drop them; the dialog refuses them as typed.
QString limpaTexto(const QString &texto);
QString limpaPosicao(const QString &posicao);

QString MontaLinhaCondicional(const QString &posicao, const Condicoes &condicoes);
// The display line for the kind: literal, formatted (decimal = one decimal place) or conditional.
// A kind other than 0, 1 and 2 gives an empty text: nothing builds such a line.
QString MontaLinhaItem(qint16 forma, const QString &posicao, bool decimal, const QString &unidade,
                       const Condicoes &condicoes);
QString MontaLinhaItem(const PartesItem &partes);

// Reads a display line (the stored line without its title). A conditional line reads the same
// with or without its final comma; missing fields read empty (codes 0).
PartesItem LeLinhaItem(const QString &linha);

// The stored line of section #2#: the title between double quotes, a comma, the display line.
QString MontaLinhaArmazenada(const QString &titulo, const QString &linhaItem);
