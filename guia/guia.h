#pragma once
// The technician's guide as plain values: its chapters (one Markdown file each, in the order of
// their file names), a search over them, the chapter a window belongs to and the text of
// "Sobre o QLM". Core layer: no widget; guia/ui shows it.

#include <QList>
#include <QString>
#include <QStringList>

// Where the program finds the guide: built into its resources.
inline const QString kPastaGuia = QStringLiteral(":/guia");
// The dynamic property a window may carry to name its chapter (the file name without ".md").
inline constexpr char kPropriedadeCapitulo[] = "capituloGuia";

struct Capitulo
{
    QString chave;  // file name without ".md", e.g. "04-pagina-personalizada"
    QString titulo; // the first "# " heading
    QString texto;  // the whole Markdown
};

// The chapters of the folder, ordered by file name; empty when the folder has none.
QList<Capitulo> leCapitulos(const QString &pasta);
// The text of the first "# " heading, or an empty text.
QString tituloMarkdown(const QString &markdown);

struct Ocorrencia
{
    int capitulo = -1; // index in the list searched
    int posicao = 0;   // position of the match in the chapter's text
    QString trecho;    // the line it stands in, without Markdown's marks
};

// Every match of the term, chapter by chapter, ignoring case and accents ("parametro" finds
// "Parâmetro"). A blank term finds nothing.
QList<Ocorrencia> buscaGuia(const QList<Capitulo> &capitulos, const QString &termo);
// The text folded as the search compares it, one character for each character of the text.
QString dobraBusca(const QString &texto);

// The chapter for a window, by its class name (e.g. "FrmPersonalizada"); empty for a class the
// guide has no chapter of its own for.
QString capituloDaClasse(const QString &classe);
// Index of the chapter whose key is the given one, or whose key ends in "-" and it; -1 if none.
int indiceCapitulo(const QList<Capitulo> &capitulos, const QString &chave);

struct SobrePrograma
{
    QString versao;
    QString versaoQt;
    QString pasta;         // the program's folder in use
    QString bancoLeituras; // the readings database's file, empty when none is open
    QString servidor;      // the readings server as the preferences name it, empty when not used
};

// The text of "Sobre o QLM", as HTML for a message box.
QString textoSobre(const SobrePrograma &sobre);
