#pragma once
// The plain records the readings database takes and gives: a reading of a station's variables or
// parameters, one exchange of the journal, and what queries answer. Filled by whoever read the
// station; nothing here knows the line or the page. Core layer (QtCore only).

#include "protocol/tipotroca.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A station as the journal and the readings know it: its file, its letter and its identifier.
struct ChaveEstacao
{
    QString arquivo; // the station file's path
    QString letra;   // "B".."Z"
    QString ident;   // four digits

    bool vazia() const { return arquivo.isEmpty() && letra.isEmpty() && ident.isEmpty(); }
    bool operator==(const ChaveEstacao &) const = default;
};

// One display item at the time of a reading: how it was configured, and what it showed.
struct ValorItem
{
    QString titulo;
    QString unidade;
    int posicao = 0; // the block position it reads
    int forma = 0;   // 0 literal, 1 formatted, 2 conditional (any other number is kept as read)
    QString linha;   // the stored line of section #2#, unchanged: the item's identity in history
    QString bruto;   // the block field as received (empty past the block)
    QString texto;   // the text the row showed ("Sem Registro" when the position had no value)
};

struct LeituraVariaveis
{
    ChaveEstacao estacao;
    qint64 instante = 0; // UTC ms
    QList<ValorItem> valores;
    qint64 intervalo = 0; // ms, timed reading's interval when it took this one; 0 for any other
};

struct ValorParametro
{
    int indice = 0; // parameter k, 1-based
    QString titulo;
    QString valor;
};

struct LeituraParametros
{
    ChaveEstacao estacao;
    qint64 instante = 0; // UTC ms
    QList<ValorParametro> valores;
};

enum class ResultadoTroca : int {
    Respondida = 0,
    Silenciosa = 1,    // nothing came back
    Recusada = 2,      // the line was busy with another exchange: nothing was sent
    PortaPerdida = 3,  // the device vanished during the exchange
    FalhaDiscagem = 4, // the modem answered BUSY, NO CARRIER, ... (in `codigo`)
};

// One finished exchange, as the journal keeps it.
struct RegistroTroca
{
    TipoTroca tipo = TipoTroca::Variaveis;
    QString comando;      // kComandoBloco, "ATDT5551234", ...; empty when there is none
    QByteArray enviado;   // every byte written
    QByteArray recebido;  // every byte read
    qint64 instante = 0;  // start, UTC ms
    qint64 duracao = 0;   // ms
    ChaveEstacao estacao; // empty for a modem command without a station
    ResultadoTroca resultado = ResultadoTroca::Respondida;
    QString codigo; // the modem's result code of a failed dial ("BUSY"), else empty
};

// A journal row as stored, with its local sequence number.
struct TrocaGravada
{
    qint64 id = 0;
    RegistroTroca troca;
};

// A display item as the database knows it: one per distinct stored line of a station.
struct ItemRegistrado
{
    qint64 id = 0;
    QString titulo;
    QString unidade;
    int forma = 0;
    int posicao = 0;
    QString linha;
    qint64 primeiro = 0; // UTC ms of the first and the last reading that holds it
    qint64 ultimo = 0;
};

struct ValorLido
{
    qint64 item = 0;
    QString titulo;
    QString unidade;
    int forma = 0;
    int posicao = 0;
    QString linha;
    QString bruto;
    QString texto;
    std::optional<double> numero;
};

struct UltimaLeitura
{
    qint64 leitura = 0;
    qint64 instante = 0;      // UTC ms
    QList<ValorLido> valores; // by item id: the order the items were first stored
};

// One point of an item's series; no number when the field read as none or had no value.
struct PontoSerie
{
    qint64 instante = 0; // UTC ms
    std::optional<double> valor;
    qint64 intervalo = 0; // ms, the reading's LeituraVariaveis::intervalo; 0 when not known
};

// One item's line as the trend draws it: its points, or, when passo > 0, points made from its
// rollups' buckets of passo ms (pontosAgregados, tendencia.h).
struct SerieTendencia
{
    QList<PontoSerie> pontos;
    qint64 passo = 0;
};

// One station file of a collection round, as its report shows it.
struct LinhaRonda
{
    qint64 ronda = 0; // the round's start, UTC ms: every row of that round has it
    int ordem = 0;    // the file's place in the round, from 1
    QString arquivo;
    QString letra; // empty when the file gave no station
    QString ident;
    qint64 inicio = 0; // UTC ms
    qint64 fim = 0;
    int tentativas = 0;
    QString desfecho; // "lida", "ocupada", ...
    QString detalhe;
    QStringList alarmes;

    bool operator==(const LinhaRonda &) const = default;
};
