#pragma once
// The journal as a table for a view: rows are fetched by pages of ids when shown, so hundreds of
// thousands of exchanges cost only the ids of the current filter. Newest at the bottom; new
// exchanges are appended as the database stores them. Core layer (QtCore + QtSql).

#include "leituras/registros.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>

class BancoLeituras;
class QIODevice;

// What the journal shows: rows whose command, bytes (as shown), station or outcome hold `texto`
// (any case), of one station or of all, with one of `resultados` (none: any), between `de` and
// `ate` (UTC ms, both included).
struct FiltroTrocas
{
    QString texto;
    std::optional<ChaveEstacao> estacao;
    QList<ResultadoTroca> resultados;
    std::optional<qint64> de;
    std::optional<qint64> ate;
};

class ModeloTrocas : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What happened first, the bytes last: the received text is the long one and takes what is left.
    enum Coluna {
        ColInstante,
        ColEstacao,
        ColTipo,
        ColComando,
        ColResultado,
        ColDuracao,
        ColEnviado,
        ColRecebido,
        NumColunas
    };

    // True for an exchange that failed (silent, refused, port lost, dial failed): the view marks
    // its row.
    static constexpr int PapelFalha = Qt::UserRole + 1;

    explicit ModeloTrocas(BancoLeituras &banco, QObject *parent = nullptr);
    ~ModeloTrocas() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows whose command, bytes (as shown), station or outcome hold `texto` (any case), of one
    // station or of all (nothing). Reloads the ids.
    void setFiltro(const QString &texto, std::optional<ChaveEstacao> estacao);
    void setFiltro(const FiltroTrocas &filtro);
    QString filtroTexto() const;
    const FiltroTrocas &filtro() const;

    // The exchange on a row.
    std::optional<TrocaGravada> troca(int linha) const;
    // Every row of the filter as text, one line each, in order. False when a write failed.
    bool gravaTexto(QIODevice &destino) const;
    // One row as the text file holds it (tab-separated columns).
    QString linhaTexto(int linha) const;
    // Every row of the filter as a spreadsheet file, by the readings export's rules (";", UTF-8
    // with a BOM, CR LF, "AAAA-MM-DD HH:MM:SS", formulas neutralised). False when a write failed.
    bool gravaCsv(QIODevice &destino) const;

private:
    bool grava(QIODevice &destino, const QByteArray &cabecalho,
               const std::function<void(QByteArray &, const TrocaGravada &)> &linha) const;

    struct Privado;
    Privado *d;
};

// The texts of the kinds and outcomes, as the journal shows them.
QString textoTipo(TipoTroca tipo);
QString textoResultado(ResultadoTroca resultado, const QString &codigo);
// "1 troca", "2 trocas".
QString textoContagemTrocas(qsizetype trocas);
