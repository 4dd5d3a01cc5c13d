#pragma once
// "Banco de Leituras": readings kept only here, or also forwarded to a PostgreSQL server. Loads
// from and writes to the preferences file; "Testar" checks the connection off the window's
// thread. Widget layer over servidor/.

#include "servidor/configservidor.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TesteConexao;
struct ResultadoTeste;

class FrmServidorLeituras : public QDialog
{
    Q_OBJECT
public:
    explicit FrmServidorLeituras(const QString &arquivoPreferencias, QWidget *parent = nullptr);
    ~FrmServidorLeituras() override;

    // What the controls say now.
    ConfigServidor config() const;

    void accept() override;

Q_SIGNALS:
    // A "Testar" check ended (its text is in LabResultado).
    void testeConcluido(bool ok);

private:
    void mostra(const ConfigServidor &config);
    void atualizaHabilitados();
    void testa();
    void testeTerminou(const ResultadoTeste &resultado);

    QString m_preferencias;
    QRadioButton *m_optLocal = nullptr;
    QRadioButton *m_optServidor = nullptr;
    QGroupBox *m_grupo = nullptr;
    QLineEdit *m_txtServidor = nullptr;
    QSpinBox *m_txtPorta = nullptr;
    QLineEdit *m_txtBanco = nullptr;
    QLineEdit *m_txtUsuario = nullptr;
    QComboBox *m_cmbSsl = nullptr;
    QLineEdit *m_txtServico = nullptr;
    QPushButton *m_cmdTestar = nullptr;
    QLabel *m_labResultado = nullptr;
    TesteConexao *m_teste = nullptr;
};
