#pragma once
// A station's readings over a time range as CSV for a Brazilian spreadsheet: ";" between fields,
// the decimal comma, "AAAA-MM-DD HH:MM:SS" in local time, one column per item headed
// "title (unit)", UTF-8 with a BOM, CR LF line ends. Written through QSaveFile: a failure leaves
// no partial file. Runs on any thread with its own connection. Core layer (QtCore + QtSql).

#include "leituras/registros.h"

#include <QByteArray>
#include <QObject>
#include <QSaveFile>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

struct PedidoExportacao
{
    QString banco; // the database file
    ChaveEstacao estacao;
    qint64 de = 0; // UTC ms, both ends included
    qint64 ate = 0;
    QString destino; // the CSV file
};

struct ResultadoExportacao
{
    enum class Estado { Gravado, Vazio, Cancelado, FalhaBanco, FalhaArquivo };
    Estado estado = Estado::FalhaArquivo;
    qint64 linhas = 0;  // readings written
    qint64 colunas = 0; // items
    QString detalhe;    // the engine's or the system's reason

    bool ok() const { return estado == Estado::Gravado || estado == Estado::Vazio; }
};

// The Portuguese message for a result.
QString textoExportacao(const ResultadoExportacao &resultado);

// The export itself. `progresso` gets the share done (0..1000) now and then; `cancelar` is read
// between batches.
ResultadoExportacao exportaCsv(const PedidoExportacao &pedido, const std::function<void(int)> &progresso = {},
                               const std::atomic_bool *cancelar = nullptr);

// An export from some source, with exportaCsv's arguments (the server's has one of its own).
using Exportador = std::function<ResultadoExportacao(
    const PedidoExportacao &pedido, const std::function<void(int)> &progresso, const std::atomic_bool *cancelar)>;

// The pieces of the file, for an export that reads another source and must write the same bytes.
// A cell: a number of a non-conditional item as its shortest exact decimal with the comma, else
// the text shown ("Sem Registro" left empty), quoted when it holds ";", a quote or a line end.
// Numbers are never changed; a text a spreadsheet would take for a formula gets a leading "'".
void acrescentaCelulaCsv(QByteArray &linha, bool numerica, std::optional<double> numero, QByteArrayView textoUtf8);
// A text cell by the same rules (quoted when needed, a formula neutralised).
void acrescentaTextoCsv(QByteArray &linha, QByteArrayView utf8);
// A column's heading, "title (unit)" with the unit trimmed, or the title alone, as a cell.
void acrescentaTituloCsv(QByteArray &linha, const QString &titulo, const QString &unidade);
// A name for the save dialog to propose: `base` with the characters the dialog or a file system
// would read otherwise (quotes, slashes, wildcards, control characters) as "_", ending in
// ".extensao".
QString nomeArquivoSeguro(const QString &base, const QString &extensao);
// The start of the file: the BOM and the time column's heading.
QByteArray inicioCsv();
// A row's time cell: "AAAA-MM-DD HH:MM:SS" in local time.
QByteArray dataHoraCsv(qint64 instante);

// The file being written: rows gathered and written a megabyte at a time through QSaveFile.
class ArquivoCsv
{
public:
    ArquivoCsv(const QString &destino, const std::function<void(int)> &progresso, const std::atomic_bool *cancelar)
        : m_arquivo(destino), m_progresso(progresso), m_cancelar(cancelar)
    {
    }
    // Opens the file with the heading's line.
    bool abre(const QByteArray &cabecalho);
    // A row: its time cell, then each column's cell, then fimLinha (false: the write failed).
    void inicioLinha(qint64 instante) { m_buffer += dataHoraCsv(instante); }
    void celula(QByteArrayView bytes)
    {
        m_buffer += ';';
        m_buffer += bytes;
    }
    bool fimLinha();
    // Between batches: true when the export was cancelled (the file is dropped).
    bool cancelado();
    // feitas of total rows are written: the progress, when its share moved.
    void avanca(qsizetype feitas, qsizetype total);
    // Writes the rest and puts the file in place; false: nothing is left on disk.
    bool conclui();
    void cancela() { m_arquivo.cancelWriting(); }
    // r (counts so far) as a failed write with the system's reason; the file is dropped.
    ResultadoExportacao falha(ResultadoExportacao r);

private:
    QSaveFile m_arquivo;
    QByteArray m_buffer;
    std::function<void(int)> m_progresso;
    const std::atomic_bool *m_cancelar = nullptr;
    int m_ultimoProgresso = -1;
};

// The export on a thread of its own, for a window: progresso and terminada arrive on the
// thread that started it.
class ExportacaoCsv : public QObject
{
    Q_OBJECT
public:
    explicit ExportacaoCsv(QObject *parent = nullptr);
    ~ExportacaoCsv() override; // cancels and waits

    void inicia(const PedidoExportacao &pedido);
    // The same with another source's export.
    void inicia(const PedidoExportacao &pedido, const Exportador &exportador);
    void cancela();
    bool emCurso() const;

Q_SIGNALS:
    void progresso(int milesimos);
    void terminada(const ResultadoExportacao &resultado);

private:
    struct Privado;
    Privado *d;
};
