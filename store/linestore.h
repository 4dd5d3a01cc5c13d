#pragma once
// The three line tables (1 station, 2 settings, 3 spare), their sectioned addressing and their
// file format (code page 1252, CR LF after every line). Core layer (QtCore only).
//
// Every failure of a load or write is recorded in the NumErro that the store was given; nothing
// is shown from here.

#include <QString>
#include <QStringList>

#include <array>

// Section key for section n: control character 4, "#", n, "#".
QString chaveSecao(int n);
// End marker: control character 5 alone.
inline const QString kFimSecao = QStringLiteral("\x05");
// Answer of LeItem when no line holds the key.
inline const QString kNeRef = QStringLiteral("\x04NE_REF\x05");
// Answer of LeItem when the walk meets the end marker first: these 8 characters, then the
// end marker's offset in Str form (" 3").
inline const QString kNePos = QStringLiteral("\x04NE_POS\x05");

class LineStore
{
public:
    // Loads and writes record their failures in numErro (0 on success).
    explicit LineStore(qint16 &numErro);

    QString LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset, qint16 &indice) const;
    QString LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset) const;
    void GravaItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto, qint16 offset);
    void InsereItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto, qint16 offset);
    void ApagaItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset);
    void LimpaBloco(qint16 tabela, const QString &chave, const QString &fim);
    void CarregaLista(const QString &arquivo, qint16 tabela);
    void SalvaLista(const QString &arquivo, qint16 tabela);
    void GravaArquivo(const QString &arquivo, const QString &texto, int modo);

    // Whole-table access for the open command (which empties the station table) and for tests.
    const QStringList &linhas(qint16 tabela) const;
    void esvazia(qint16 tabela);

    qint16 &NumErro() { return m_numErro; }

private:
    // Implementation detail left to the store; may grow caches as long as results stay exact.
    qint16 &m_numErro;
    std::array<QStringList, 3> m_tabelas;
};
