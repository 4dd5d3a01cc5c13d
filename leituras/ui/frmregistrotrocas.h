#pragma once
// "Registro de Trocas": the journal of exchanges in a table over ModeloTrocas, newest at the
// bottom, following new rows while scrolled to the bottom, with filters by text, station,
// outcome and period, and "Salvar..." (the shown rows as text, or as a spreadsheet file when the
// name ends in ".csv"). Thin window; the rules live in ModeloTrocas.

#include <QWidget>

#include <functional>

class BancoLeituras;
struct ChaveEstacao;
class QDateTime;
class ModeloTrocas;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

class FrmRegistroTrocas : public QWidget
{
    Q_OBJECT
public:
    // The save dialog as a seam: returns the chosen path, empty when cancelled. A path ending in
    // ".csv" gets the spreadsheet format, any other the text.
    using EscolheArquivo = std::function<QString(QWidget *pai, const QString &proposto)>;

    explicit FrmRegistroTrocas(BancoLeituras &banco, QWidget *parent = nullptr);

    void setEscolheArquivo(EscolheArquivo escolhe);
    ModeloTrocas *modelo() const;
    // True while the view shows the last row and so follows new ones.
    bool seguindo() const;
    // Shows one station's exchanges over [de, ate] (a round's time, say); the other filters are
    // cleared.
    void filtra(const ChaveEstacao &estacao, const QDateTime &de, const QDateTime &ate);

public Q_SLOTS:
    void salva();

Q_SIGNALS:
    // A save that failed, with the system's reason (the window also shows it).
    void falhaGravacao(const QString &detalhe);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void montaFiltros();
    // The station's column as wide as its longest name, within what the table leaves it.
    void ajustaEstacao();
    void atualizaEstacoes();
    void aplicaFiltro();
    void mostraContagem();
    void mostraAviso(const QString &texto);

    BancoLeituras &m_banco;
    ModeloTrocas *m_modelo = nullptr;
    QLineEdit *m_filtro = nullptr;
    QComboBox *m_estacao = nullptr;
    QComboBox *m_resultado = nullptr;
    QCheckBox *m_periodo = nullptr;
    QDateTimeEdit *m_de = nullptr;
    QDateTimeEdit *m_ate = nullptr;
    QPushButton *m_salvar = nullptr;
    QLabel *m_contagem = nullptr;
    QLabel *m_aviso = nullptr;
    QTableView *m_tabela = nullptr;
    QVBoxLayout *m_linhasFiltro = nullptr;
    QTimer *m_espera = nullptr; // the filter applies once typing pauses
    EscolheArquivo m_escolhe;
    bool m_seguindo = true;
};
