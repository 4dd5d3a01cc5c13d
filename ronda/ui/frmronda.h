#pragma once
// "Ronda de Coleta": the round's station files (add, remove, reorder), what to read, tries and
// pause, when it starts, the alarm texts; "Iniciar", "Parar", the progress and the report of the
// last round with its CSV export. A view over the runner, which outlives it; the settings go to
// the preferences file. Widget layer.

#include "ronda/configronda.h"
#include "ronda/relatorioronda.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class Ronda;

class FrmRonda : public QWidget
{
    Q_OBJECT
public:
    FrmRonda(Ronda &ronda, const QString &arquivoPreferencias, QWidget *parent = nullptr);
    ~FrmRonda() override;

    // The file dialogs, for tests: station files to add (empty: cancelled), the CSV's path.
    using EscolheArquivos = std::function<QStringList(QWidget *pai)>;
    using EscolheDestino = std::function<QString(QWidget *pai)>;
    void setEscolheArquivos(EscolheArquivos escolhe) { m_escolheArquivos = std::move(escolhe); }
    void setEscolheDestino(EscolheDestino escolhe) { m_escolheDestino = std::move(escolhe); }

    ConfigRonda config() const;
    void setConfig(const ConfigRonda &config);
    void salva() const;

    // Another program runs the rounds (the collector): "Iniciar" and "Parar" are refused with
    // `aviso`, and the settings are not saved.
    void setSomenteLeitura(const QString &aviso);
    // A round's report as shown after it ended (one kept in the readings database).
    void mostraRelatorio(const RelatorioRonda &relatorio);

    // The report row's station and the round's time (start to end, or to now while it runs),
    // as "Ver Leituras da Estação" asks for them.
    void pedeLeituras(int linha);

Q_SIGNALS:
    // A report row's context menu or double click: that station's readings over [de, ate].
    void leiturasPedidas(const QString &arquivo, const QString &letra, const QString &ident, const QDateTime &de,
                         const QDateTime &ate);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void adiciona();
    void remove();
    void move(int passo);
    void inicia();
    void exporta();
    void acrescentaLinha(const EstacaoRonda &estacao);
    void ajusta();
    void aoAgendar(const QDateTime &proximo);

    Ronda &m_ronda;
    QString m_preferencias;
    EscolheArquivos m_escolheArquivos;
    EscolheDestino m_escolheDestino;
    RelatorioRonda m_ultimo;
    QString m_somenteLeitura; // the refusal's text while another program runs the rounds

    QListWidget *m_lista;
    QPushButton *m_adicionar;
    QPushButton *m_remover;
    QPushButton *m_subir;
    QPushButton *m_descer;
    QComboBox *m_leitura;
    QSpinBox *m_tentativas;
    QSpinBox *m_pausa;
    QButtonGroup *m_quando;
    QTimeEdit *m_hora;
    QSpinBox *m_horas;
    QCheckBox *m_perdida;
    QLineEdit *m_alarmes;
    QPushButton *m_iniciar;
    QPushButton *m_parar;
    QPushButton *m_exportar;
    QLabel *m_estado;
    QTableWidget *m_relatorio;
    QList<QWidget *> m_edicao; // what a running round locks
};
