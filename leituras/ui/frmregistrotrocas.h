#pragma once
// "Registro de Trocas": the journal of exchanges in a table over ModeloTrocas, newest at the
// bottom, following new rows while scrolled to the bottom, with a text filter, a station filter
// and "Salvar" (the shown rows as text). Thin window; the rules live in ModeloTrocas.

#include <QWidget>

#include <functional>

class BancoLeituras;
class ModeloTrocas;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

class FrmRegistroTrocas : public QWidget
{
    Q_OBJECT
public:
    // The save dialog as a seam: returns the chosen path, empty when cancelled.
    using EscolheArquivo = std::function<QString(QWidget *pai, const QString &proposto)>;

    explicit FrmRegistroTrocas(BancoLeituras &banco, QWidget *parent = nullptr);

    void setEscolheArquivo(EscolheArquivo escolhe);
    ModeloTrocas *modelo() const;
    // True while the view shows the last row and so follows new ones.
    bool seguindo() const;

public Q_SLOTS:
    void salva();

Q_SIGNALS:
    // A save that failed, with the system's reason (the window also shows it).
    void falhaGravacao(const QString &detalhe);

private:
    void atualizaEstacoes();
    void aplicaFiltro();
    void mostraAviso(const QString &texto);

    BancoLeituras &m_banco;
    ModeloTrocas *m_modelo = nullptr;
    QLineEdit *m_filtro = nullptr;
    QComboBox *m_estacao = nullptr;
    QPushButton *m_salvar = nullptr;
    QLabel *m_contagem = nullptr;
    QLabel *m_aviso = nullptr;
    QTableView *m_tabela = nullptr;
    QTimer *m_espera = nullptr; // the filter applies once typing pauses
    EscolheArquivo m_escolhe;
    bool m_seguindo = true;
};
