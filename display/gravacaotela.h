#pragma once
// What the display configuration's "&OK" stores: the items into section #2# of the station table,
// the page title at offset 3 of section #1#, a new station file name (asked when the title no
// longer matches the file, or when the file may not be written over) into the settings table and
// "QLM.INI", and the station file. Core layer (QtCore only): the file dialog comes in as a
// function, failures go out as numbers.

#include <QString>
#include <QStringList>

#include <functional>

class LineStore;

struct GravacaoTela
{
    QStringList linhas; // stored lines of section #2#, in the order of the list
    QString titulo;     // the page title as typed
};

struct ResultadoGravacaoTela
{
    // The file dialog was cancelled: nothing was stored or written, ArquivoAtual is unchanged.
    bool cancelado = false;
    QString legenda; // the page title now: the base name of ArquivoAtual
    bool arquivoMudou = false;
    qint16 erroTabela = 0;  // a line that did not fit in the station table (Erro::Estouro)
    qint16 erroIni = 0;     // writing "QLM.INI" (only when the file name changed)
    qint16 erroEstacao = 0; // writing the station file
};

// The files around the store, as the program reaches them.
struct ArquivosTela
{
    // The save dialog with a proposed name: the chosen path, or an empty text when cancelled.
    std::function<QString(const QString &proposto)> pedeArquivo;
    // Write the settings table to "QLM.INI" / the station table to ArquivoAtual (already
    // changed); each answers the error number, 0 when written.
    std::function<qint16()> gravaIni;
    std::function<qint16()> gravaEstacao;
    // False for a station file that exists but was not loaded whole: it is never written over,
    // so a name is asked as "Salvar" does, with the page title proposed.
    bool arquivoGravavel = true;
};

// arquivoAtual is changed when a new name was chosen.
ResultadoGravacaoTela GravaConfiguracaoTela(LineStore &store, QString &arquivoAtual, const GravacaoTela &gravacao,
                                            const ArquivosTela &arquivos);
