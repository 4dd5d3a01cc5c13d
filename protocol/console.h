#pragma once
// The command console's rules: the groups and their sizes, which fields each operation shows,
// the panel captions and the command that "Transmite" sends. Pure functions. Core layer.

#include <QString>
#include <QStringList>

namespace Console {

// Operations (Y) and groups (Z) in list order: the list index is the field's value.
const QStringList &operacoes(); // "Leitura", "Escrita", "Ajuda", "Transf. de bloco"
const QStringList &grupos();    // "Entr. Analógicas" ... "Saídas Analógicas"

// Positions offered for a group: 8, 75, 128, 24, 6; 0 for an index outside the list.
int tamanhoGrupo(int grupo);
// "1" up to the group's size, ascending.
QStringList posicoes(int grupo);

// Which of CmbZ, CmbT and TxtW an operation leaves shown (CmbY itself always shows).
struct Campos
{
    bool z = true;
    bool t = true;
    bool w = true;
    bool operator==(const Campos &) const = default;
};
Campos camposVisiveis(int operacao);

// " Y: " followed by the field's value, for the panels PanelY..PanelW.
QString legendaPainel(QChar campo, const QString &valor);

// The fields joined by commas, unchecked: T and W go out as typed.
QString comando(const QString &y, const QString &z, const QString &t, const QString &w);

// Station letter: the ninth character of the station box's text ("Estação B" -> "B"),
// empty when the text is shorter.
QString letraEstacao(const QString &textoEstacao);

} // namespace Console
