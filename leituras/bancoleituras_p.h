#pragma once
// What the parts of BancoLeituras share (bancoleituras*.cpp): the connection's state and the
// helpers for error texts and station keys. Not for use outside leituras/.

#include "leituras/agregacaofundo.h"
#include "leituras/agregadossqlite.h"
#include "leituras/bancoleituras.h"
#include "leituras/sqlitedireto.h"

#include <QHash>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <deque>
#include <memory>
#include <variant>

class Clock;
class ClockTimer;
class SystemClock;

namespace bancoleituras {
// Rows per execution of the bulk insert: one step then writes many rows, which roughly halves
// the engine's cost per value against one row per step.
constexpr int kLinhasPorComando = 32;
// Another connection (the export's, the rolling up's, another process's) may hold the file for a
// moment; a write waits this long (SQLite sleeps between tries) before it counts as failed.
constexpr int kEsperaOcupadoMs = 5000;

QString chave(const ChaveEstacao &e);
QString descreve(const QSqlError &e);
QByteArray sqlInsereValores(int linhas);
} // namespace bancoleituras

// The records a failed write left to write later, in their order.
struct Retencao
{
    using Registro = std::variant<LeituraVariaveis, LeituraParametros, RegistroTroca>;
    bool ativa = false; // a write failed: the file is closed, records wait here
    QString caminho;    // the file to open again
    std::deque<Registro> registros;
    int leituras = 0;    // variables and parameters readings among them
    int descartadas = 0; // dropped past kMaxRetidos
    int pausaMs = 0;     // the last pause between tries
    QString estado;      // estadoGravacao()
};

struct BancoLeituras::Privado
{
    ~Privado();
    Clock *relogio = nullptr;
    std::unique_ptr<SystemClock> relogioProprio;
    ClockTimer *tentativa = nullptr; // the next try; made on first need
    Retencao retencao;
    bool esvaziando = false; // writing kept records: a failure keeps them where they are

    QString nome; // the connection's name, unique to this object
    QString caminho;
    bool aberto = false;
    bool falhaAvisada = false;
    QString danificado; // a damaged file abre() set aside, still read for the last reading
    // acompanha(): the connection's data_version and the newest rows at the last look
    bool orientado = false; // the first look took its bearings
    qint64 versaoVista = 0;
    qint64 leituraVista = 0;
    qint64 trocaVista = 0;
    QHash<QString, qint64> estacoes;
    QHash<QPair<qint64, QString>, qint64> itens;
    // Finalized before the connection closes: one row, and kLinhasPorComando rows at once.
    std::unique_ptr<ComandoSqlite> insereValor, insereValores;
    std::unique_ptr<GravacaoAgregados> agregados;
    // The rolling up of the readings an upgraded file had (bancoleituras_agregados.cpp).
    std::unique_ptr<AgregacaoFundo> agregacao;
    int progressoAgregacao = 100;
    quint64 geracaoAgregacao = 0; // a step's news from an earlier file is dropped

    QSqlDatabase db() const { return QSqlDatabase::database(nome, false); }
    ComandoSqlite &comandoValor()
    {
        if (!insereValor)
            insereValor =
                std::make_unique<ComandoSqlite>(handleSqlite(db()), bancoleituras::sqlInsereValores(1).constData());
        return *insereValor;
    }
    GravacaoAgregados &gravacaoAgregados()
    {
        if (!agregados)
            agregados = std::make_unique<GravacaoAgregados>(handleSqlite(db()));
        return *agregados;
    }
    ComandoSqlite &comandoValores()
    {
        if (!insereValores) {
            insereValores = std::make_unique<ComandoSqlite>(
                handleSqlite(db()), bancoleituras::sqlInsereValores(bancoleituras::kLinhasPorComando).constData());
        }
        return *insereValores;
    }
};
