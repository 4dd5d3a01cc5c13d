#pragma once
// "Gráficos": the trend of a station's numeric items over the last hour, day or week or a chosen
// interval, one line per item labelled with its title and unit, a conditional item's limits as
// dashed lines with their texts, gaps left open. The data stays whole in memory; what is drawn is
// thinned to the plot's pixel columns (decimaSerie) and drawn again on resize and zoom. New
// readings are added as the database stores them. "Exportar Leituras..." writes the range as CSV
// (exportaCsv) and "Salvar Imagem..." the chart as PNG. With a readings server configured,
// "Origem" chooses whether all of it comes from this computer or from the server; either way the
// window reads through a FonteLeituras and never waits on it. Thin window over
// leituras/tendencia.h and leituras/fonteleituras.h.

#include "leituras/registros.h"

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class BancoLeituras;
class ExportacaoCsv;
class FonteLeituras;
class LeitorLeituras;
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
    void consultaTerminada();          // every query asked so far has its answer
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
    void leituraNova(const ChaveEstacao &estacao, qint64 instante);
    // Asks the current origin; depois runs on this thread with the answers, unless a newer
    // question made them stale (pedido).
    struct Respostas;
    void consulta(std::function<void(LeitorLeituras &, Respostas &)> trabalho,
                  std::function<void(const Respostas &)> depois, bool atualiza = true);
    void origemEscolhida();
    void aoMudarEixo();
    void mostraResultado(const ResultadoExportacao &resultado);
    QList<qint64> itensMarcados() const;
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
    QLabel *m_situacao = nullptr;
    QChartView *m_vista = nullptr;
    QChart *m_grafico = nullptr;
    QDateTimeAxis *m_eixoX = nullptr;
    QValueAxis *m_eixoY = nullptr;

    QList<ChaveEstacao> m_estacoes;
    std::optional<ChaveEstacao> m_estacaoAtual;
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
