#pragma once
// The recent station files in the "&Arquivo" menu: up to four entries between "S&alvar Como"
// and "&Saída", the latest first; choosing one opens it as "&Abrir" does with a file chosen in
// the dialog. The list is kept in an INI file between runs. Widget layer over arquivosrecentes.h.

#include <QList>
#include <QObject>
#include <QString>

class MDIForm1;
class QAction;
class QSettings;

class MenuRecentes : public QObject
{
    Q_OBJECT
public:
    MenuRecentes(MDIForm1 &janela, const QString &arquivoIni);

    QStringList lista() const { return m_lista; }
    QList<QAction *> acoes() const { return m_acoes; }
    void registra(const QString &caminho); // a station file opened or saved under a new name

private:
    void atualiza();
    void guarda();
    void abre(int indice);

    MDIForm1 &m_janela;
    QSettings *m_config;
    QStringList m_lista;
    QAction *m_separador = nullptr;
    QList<QAction *> m_acoes;
};
