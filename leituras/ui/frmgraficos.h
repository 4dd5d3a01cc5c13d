#pragma once
// "Gráficos": the trend of a station's numeric items over the last hour, day or week or a chosen
// interval. The window holds the controls and asks for the data; VistaTendencia draws it
// (leituras/ui/vistatendencia.h). The data stays whole in memory; new readings are added as the
// database stores them. "Exportar Leituras..." asks for the range in its own dialog (the range
// shown, up to now when the newest reading is in view) and writes it as CSV (exportaCsv);
// "Salvar Imagem..." writes the chart as PNG with the station, items and range on it. With a
// readings server configured, "Origem" chooses whether all of it comes from this computer or from
// the server; either way the window reads through a FonteLeituras and never waits on it.

#include "leituras/registros.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class BancoLeituras;
class ExportacaoCsv;
class FonteLeituras;
class LeitorLeituras;
class QChartView;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QPushButton;
class VistaTendencia;
struct ResultadoExportacao;

class FrmGraficos : public QWidget
{
    Q_OBJECT
public:
    // Now, UTC ms.
    using Relogio = std::function<qint64()>;
    // The save dialog: the chosen path, empty when cancelled.
    using EscolheArquivo = std::function<QString(QWidget *pai, const QString &proposto, const QString &filtro)>;
    // The export's range as the user confirmed it: UTC ms, both ends included.
    struct IntervaloExportacao
    {
        qint64 de = 0;
        qint64 ate = 0;
        bool ateAgora = false; // up to the moment of the export, whatever ate says
    };

    enum class Periodo { UltimaHora, UltimoDia, UltimaSemana, Intervalo };
    enum class Origem { Local, Servidor };

    explicit FrmGraficos(BancoLeituras &banco, QWidget *parent = nullptr, Relogio relogio = {});
    ~FrmGraficos() override;

    void setEscolheArquivo(EscolheArquivo escolhe) { m_escolhe = std::move(escolhe); }
    // The readings server as a second origin (the window takes it): "Origem" shows.
    void setFonteServidor(FonteLeituras *fonte);
    void setOrigem(Origem origem);
    Origem origem() const;

    // For the main window and tests: choose without the controls' signals going through a user.
    void selecionaEstacao(const ChaveEstacao &estacao);
    void marcaItens(const QList<qint64> &itens);
    void setPeriodo(Periodo periodo);
    void setIntervalo(const QDateTime &de, const QDateTime &ate);

    QChartView *vista() const;
    VistaTendencia *tendencia() const { return m_vista; }
    // The range chosen, UTC ms (the drawing may show less: a zoom, or data much shorter).
    qint64 de() const { return m_de; }
    qint64 ate() const { return m_ate; }
    // What the export's dialog offers: the range shown, and whether it reaches the newest reading.
    IntervaloExportacao intervaloExportacao() const;
    // The caption "Salvar Imagem..." puts on the picture: station, items and range.
    QString legendaImagem() const;

public Q_SLOTS:
    void atualizaEstacoes();
    void exporta();
    void salvaImagem();

Q_SIGNALS:
    void redesenhado();                // the chart shows the data again
    void exportacaoTerminada(bool ok); // after "Exportar Leituras..."
    void consultaTerminada();          // every query asked so far has its answer
    void imagemGravada(bool ok, const QString &detalhe);

private:
    void montaControles();
    void estacaoEscolhida();
    void periodoEscolhido();
    void recarrega();
    // The lines of a zoom's range read again, finer, when they came from rollups.
    void detalha(qint64 de, qint64 ate);
    void calculaIntervalo();
    void aoRedesenhar();
    void leituraNova(const ChaveEstacao &estacao, qint64 instante);
    // Asks the current origin; depois runs on this thread with the answers, unless a newer
    // question made them stale (pedido).
    struct Respostas;
    void consulta(std::function<void(LeitorLeituras &, Respostas &)> trabalho,
                  std::function<void(const Respostas &)> depois, bool atualiza = true);
    void origemEscolhida();
    std::optional<IntervaloExportacao> perguntaIntervalo();
    void mostraResultado(const ResultadoExportacao &resultado);
    QList<qint64> itensMarcados() const;
    QStringList partesLegenda() const; // station, items, range
    QString nomeProposto(const QString &extensao) const;

    FonteLeituras *m_local = nullptr;
    FonteLeituras *m_servidor = nullptr;
    FonteLeituras *m_fonte = nullptr; // one of the two
    quint64 m_pedido = 0;             // the last question whose answers count
    int m_pendentes = 0;
    QString m_erroConsulta; // the reason the last answer came short
    Relogio m_relogio;
    EscolheArquivo m_escolhe;
    ExportacaoCsv *m_exportacao = nullptr;

    QWidget *m_linhaOrigem = nullptr;
    QComboBox *m_origem = nullptr;
    QComboBox *m_estacao = nullptr;
    QListWidget *m_itens = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateTimeEdit *m_editDe = nullptr;
    QDateTimeEdit *m_editAte = nullptr;
    QPushButton *m_exportar = nullptr;
    QPushButton *m_imagem = nullptr;
    QPushButton *m_inteiro = nullptr; // shows the whole range after a zoom
    QLabel *m_situacao = nullptr;
    VistaTendencia *m_vista = nullptr;

    QList<ChaveEstacao> m_estacoes;
    std::optional<ChaveEstacao> m_estacaoAtual;
    QList<ItemRegistrado> m_itensEstacao;
    qint64 m_de = 0;
    qint64 m_ate = 0;
    QString m_textoExportacao; // the file and range of the export under way, for its message
};
