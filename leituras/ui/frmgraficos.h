#pragma once
// "Gráficos": the trend of a station's numeric items over the last hour, day or week or a chosen
// interval, one line per item labelled with its title and unit, a conditional item's limits as
// dashed lines with their texts, gaps left open. The data stays whole in memory; what is drawn is
// thinned to the plot's pixel columns (decimaSerie) and drawn again on resize and zoom. New
// readings are added as the database stores them. "Exportar Leituras..." writes the range as CSV
// (exportaCsv) and "Salvar Imagem..." the chart as PNG. Thin window over leituras/tendencia.h.

#include "leituras/registros.h"

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class BancoLeituras;
class ExportacaoCsv;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QDateTimeEdit;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QListWidget;
class QPushButton;
class QValueAxis;
struct ResultadoExportacao;

class FrmGraficos : public QWidget
{
    Q_OBJECT
public:
    // Now, UTC ms.
    using Relogio = std::function<qint64()>;
    // The save dialog: the chosen path, empty when cancelled.
    using EscolheArquivo = std::function<QString(QWidget *pai, const QString &proposto, const QString &filtro)>;

    enum class Periodo { UltimaHora, UltimoDia, UltimaSemana, Intervalo };

    explicit FrmGraficos(BancoLeituras &banco, QWidget *parent = nullptr, Relogio relogio = {});
    ~FrmGraficos() override;

    void setEscolheArquivo(EscolheArquivo escolhe) { m_escolhe = std::move(escolhe); }

    // For the main window and tests: choose without the controls' signals going through a user.
    void selecionaEstacao(const ChaveEstacao &estacao);
    void marcaItens(const QList<qint64> &itens);
    void setPeriodo(Periodo periodo);
    void setIntervalo(const QDateTime &de, const QDateTime &ate);

    QChartView *vista() const { return m_vista; }
    // The range drawn, UTC ms.
    qint64 de() const { return m_de; }
    qint64 ate() const { return m_ate; }

public Q_SLOTS:
    void atualizaEstacoes();
    void exporta();
    void salvaImagem();

Q_SIGNALS:
    void redesenhado();                // the chart shows the data again
    void exportacaoTerminada(bool ok); // after "Exportar Leituras..."
    void imagemGravada(bool ok, const QString &detalhe);

private:
    struct Curva
    {
        ItemRegistrado item;
        QList<PontoSerie> pontos; // the whole range, oldest first
        qint64 lacuna = 0;        // longest step still joined
    };

    void montaControles();
    void estacaoEscolhida();
    void periodoEscolhido();
    void recarrega();
    void calculaIntervalo();
    void redesenha();
    void desenhaLimites(const Curva &curva, const QColor &cor, qint64 de, qint64 ate);
    void posicionaRotulos();
    void leituraGravada(qint64 leitura, qint64 estacao, qint64 instante);
    void aoMudarEixo();
    void mostraResultado(const ResultadoExportacao &resultado);
    QList<qint64> itensMarcados() const;
    QString nomeProposto(const QString &extensao) const;

    BancoLeituras &m_banco;
    Relogio m_relogio;
    EscolheArquivo m_escolhe;
    ExportacaoCsv *m_exportacao = nullptr;

    QComboBox *m_estacao = nullptr;
    QListWidget *m_itens = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateTimeEdit *m_editDe = nullptr;
    QDateTimeEdit *m_editAte = nullptr;
    QPushButton *m_exportar = nullptr;
    QPushButton *m_imagem = nullptr;
    QLabel *m_situacao = nullptr;
    QChartView *m_vista = nullptr;
    QChart *m_grafico = nullptr;
    QDateTimeAxis *m_eixoX = nullptr;
    QValueAxis *m_eixoY = nullptr;

    QList<ChaveEstacao> m_estacoes;
    std::optional<qint64> m_idEstacao;
    QList<ItemRegistrado> m_itensEstacao;
    QList<Curva> m_curvas;
    struct Rotulo
    {
        QGraphicsSimpleTextItem *texto;
        QLineSeries *linha; // the limit's line, whose axes place the text
        double valor;
    };
    QList<Rotulo> m_rotulos;
    qint64 m_de = 0;
    qint64 m_ate = 0;
    std::optional<std::pair<qint64, qint64>> m_zoom; // a range chosen with the mouse
    bool m_desenhando = false;
    int m_colunas = 0;  // of the last drawing
    QTimer m_redesenho; // gathers resizes, zooms and new readings into one drawing
};
