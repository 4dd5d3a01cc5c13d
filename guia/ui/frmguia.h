#pragma once
// "Guia do QLM": the technician's guide in a window of its own. The chapters are a contents
// list; a chapter is Markdown shown by QTextBrowser, whose links lead to other chapters and whose
// pictures come from the same folder; the search box lists every line that holds the term.

#include "guia/guia.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

class FrmGuia : public QWidget
{
    Q_OBJECT
public:
    // pasta: where the chapters are (the program's resources, or a folder for a test).
    explicit FrmGuia(const QString &pasta = kPastaGuia, QWidget *pai = nullptr);

    // Shows the chapter by its key or the key's end ("linha" for "03-linha"); false when there
    // is none such (the window keeps its chapter).
    bool abreCapitulo(const QString &chave);
    // Fills the results list for the term, as the search box's Enter does; the number of lines.
    int busca(const QString &termo);
    int capituloAtual() const { return m_atual; }
    const QList<Capitulo> &capitulos() const { return m_capitulos; }

private:
    void mostra(int indice);
    void fonteMudou(const QUrl &url);
    void abreResultado(int linha);

    QString m_pasta;
    QList<Capitulo> m_capitulos;
    QList<Ocorrencia> m_achados;
    QString m_termo;
    int m_atual = -1;
    QListWidget *m_lista = nullptr;
    QLineEdit *m_busca = nullptr;
    QListWidget *m_resultados = nullptr;
    QTextBrowser *m_texto = nullptr;
};
