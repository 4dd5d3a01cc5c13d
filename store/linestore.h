#pragma once
// The three line tables (1 station, 2 settings, 3 spare), their sectioned addressing and their
// file format (code page 1252, CR LF after every line). Core layer (QtCore only).
//
// Loads, writes and the operations that can overflow a table answer an error number (0 on
// success); the caller keeps it. Nothing is shown from here.

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

// The tables by the numbers the operations take.
namespace Tabela {
constexpr qint16 Estacao = 1;      // the open station file
constexpr qint16 Configuracao = 2; // the program's settings file
constexpr qint16 Reserva = 3;
} // namespace Tabela

// Section key for section n: control character 4, "#", n, "#".
QString chaveSecao(int n);
// End marker: control character 5 alone.
inline const QString kFimSecao = QStringLiteral("\x05");
// Answer of LeItem when no line holds the key.
inline const QString kNeRef = QStringLiteral("\x04NE_REF\x05");
// Answer of LeItem when the walk meets the end marker first: these 8 characters, then the
// end marker's offset in Str form (" 3").
inline const QString kNePos = QStringLiteral("\x04NE_POS\x05");

// Indexes and offsets are 16-bit: no table grows past this many lines. A load or write that
// would pass it changes nothing and answers Erro::Estouro.
constexpr int kMaxLinhas = 32767;
// A file larger than this is not a settings file; loading it answers Erro::MemoriaInsuficiente.
constexpr qint64 kMaxBytesArquivo = 64 * 1024 * 1024;

// The error number for a failed file operation on path, from the system's errno value (0 when
// unknown: then the path itself is examined). Reading tells "file missing" (53) from "folder
// missing" (76).
qint16 numeroErroArquivo(int erro, const QString &caminho, bool leitura);

class LineStore
{
public:
    QString LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset, qint16 &indice) const;
    QString LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset) const;
    qint16 GravaItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto, qint16 offset);
    qint16 InsereItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto, qint16 offset);
    void ApagaItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset);
    void LimpaBloco(qint16 tabela, const QString &chave, const QString &fim);
    qint16 CarregaLista(const QString &arquivo, qint16 tabela);
    qint16 SalvaLista(const QString &arquivo, qint16 tabela);
    qint16 GravaArquivo(const QString &arquivo, const QString &texto, int modo);

    // Whole-table access for the open command (which empties the station table) and for tests.
    const QStringList &linhas(qint16 tabela) const;
    void esvazia(qint16 tabela);
    // Puts these lines in place of the table's (at most kMaxLinhas of them are kept).
    void substitui(qint16 tabela, const QStringList &linhas);

private:
    // Where a key's section lies: header index and end-marker index (-1 when absent). A caller's
    // loop over a section's offsets must stay linear, so each table remembers the sections it
    // has found until its next change.
    struct Secao
    {
        int cabecalho = -1;
        int fim = -1;
    };
    enum class Achado { NeRef, NePos, Linha, Alem };
    struct Busca
    {
        Achado achado = Achado::NeRef;
        int indice = -1; // table index of the line, the end marker, or one past the table
        QString texto;
    };

    static int numero(qint16 tabela);
    Secao secao(int t, const QString &chave, const QString &fim) const;
    Busca procura(int t, const QString &chave, const QString &fim, qint16 offset) const;
    bool cabe(int t, int linhasNovas);
    void mudou(int t);
    static qint16 escreve(const QString &arquivo, const QByteArray &bytes, bool substituiArquivo);

    std::array<QStringList, 3> m_tabelas;
    mutable std::array<QHash<std::pair<QString, QString>, Secao>, 3> m_secoes;
};
