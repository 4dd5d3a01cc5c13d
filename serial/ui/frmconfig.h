#pragma once
// The serial settings dialog (FrmConfig, "Configurações"): eight option groups, each writing one
// digit of CfgSerial at once; "OK" reconfigures the port and stores the string in the station
// file, "Cancelar" puts the string back. Under the groups, the device the chosen COM number
// opens, from the devices that exist; the choice goes to section #9# of "QLM.INI" on OK.
// Widget layer over the serial core.

#include "serial/dispositivos.h"
#include "serial/portmap.h"

#include <QDialog>
#include <QString>

#include <array>

class ErrorView;
class LineStore;
class QButtonGroup;
class QComboBox;
class QLabel;
class QGroupBox;
class QPushButton;
class SerialLink;

// The part of the program's state the dialog reads and writes; the application owns it.
struct EstadoConfig
{
    QString &CfgSerial;
    bool &ModoModem;
    qint16 &NumErro; // the dialog's "Cancelar" does nothing while the last operation failed
    QString &PrefixoDiscagem;
    const QString &ArquivoAtual;
};

class FrmConfig : public QDialog
{
    Q_OBJECT
public:
    // pasta resolves a station file name without a folder ("QL_STD.DAT").
    FrmConfig(const EstadoConfig &state, LineStore &store, SerialLink &link, ErrorView &erros, const QString &pasta,
              QWidget *parent = nullptr);

    QString cfgAnterior() const { return m_cfgAnterior; }
    QButtonGroup *grupo(int posicao) const; // 1-based position in CfgSerial
    QComboBox *dispositivos() const { return m_cmbDispositivo; }
    // Where the device list comes from (the system's ports unless a test gives its own).
    void setFonteDispositivos(FonteDispositivos fonte);

    void CmdOK_Click();
    void Command1_Click(); // "Cancelar"

    // false: "OK" keeps the settings in the station table only, for a station file that could
    // not be loaded and so must not be written over.
    void setGravaArquivo(bool grava) { m_gravaArquivo = grava; }

Q_SIGNALS:
    void prefixoDefinido(const QString &prefixo); // into the main window's TxtCmdAT
    void aplicaModo();                            // the main window applies the connection mode
    void recusado();                              // another command holds the line: nothing done

public Q_SLOTS:
    void reject() override; // Esc presses "Cancelar"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void MarcaOpcoes();
    void AjustaModoModem();
    void opcaoSelecionada(int posicao, int indice);
    void restaura();
    int portaEscolhida() const; // the COM number position 1 of CfgSerial names
    void listaDispositivos();
    void dispositivoEscolhido(int indice);

    EstadoConfig m_state;
    LineStore &m_store;
    SerialLink &m_link;
    ErrorView &m_erros;
    QString m_pasta;
    QString m_cfgAnterior;
    std::array<QButtonGroup *, 8> m_grupos{};
    QGroupBox *m_frameEcho = nullptr;
    QGroupBox *m_frameDiscagem = nullptr;
    QComboBox *m_cmbDispositivo = nullptr;
    QLabel *m_labDispositivo = nullptr;
    FonteDispositivos m_fonte = dispositivosSeriais;
    MapaPortas m_mapa;         // the map as the dialog edits it
    MapaPortas m_mapaAnterior; // section #9# as the dialog found it
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_command1 = nullptr;
    bool m_configurando = false;
    bool m_gravaArquivo = true;
};
