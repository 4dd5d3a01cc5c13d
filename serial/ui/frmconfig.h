#pragma once
// The serial settings dialog (FrmConfig, "Configurações"): eight option groups, each writing one
// digit of CfgSerial at once; "OK" has the caller configure the port with the string (see
// setAplicacao) and answers it, for the caller to keep (guardaCfgSerial, serial/guardacfgserial.h);
// "Cancelar" puts the string back. Under the groups, the device the chosen COM number opens, from
// the devices that exist; the choice is in section #9# of the settings table from OK on.
// Widget layer over the serial core.

#include "serial/dispositivos.h"
#include "serial/portconfig.h"
#include "serial/portmap.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class LineStore;
class QButtonGroup;
class QComboBox;
class QLabel;
class QGroupBox;
class QPushButton;

class FrmConfig : public QDialog
{
    Q_OBJECT
public:
    // cfgSerial: the settings the dialog starts from; numErro: the last failure (its "Cancelar"
    // does nothing while one stands); store: the settings table with the port map.
    FrmConfig(const QString &cfgSerial, qint16 numErro, LineStore &store, QWidget *parent = nullptr);

    // What "OK" does with the chosen settings before it stores them: configure and open the port,
    // showing a failure. A refusal (the line is held) or a failure keeps the dialog open.
    using Aplicacao = std::function<ResultadoPorta(const QString &cfgSerial)>;
    void setAplicacao(Aplicacao aplicacao) { m_aplicacao = std::move(aplicacao); }

    // The settings as the dialog holds them: the options clicked, or the former string again
    // after "Cancelar" or the close; the connection mode they select; the last failure.
    QString cfgSerial() const { return m_cfg; }
    bool modoModem() const { return m_modoModem; }
    qint16 numErro() const { return m_numErro; }
    // After OK: the port map chosen is not the one the dialog found ("QLM.INI" is to be written).
    bool mapaMudou() const { return m_mapa != m_mapaAnterior; }

    QString cfgAnterior() const { return m_cfgAnterior; }
    QButtonGroup *grupo(int posicao) const; // 1-based position in CfgSerial
    QComboBox *dispositivos() const { return m_cmbDispositivo; }
    // Where the device list comes from (the system's ports unless a test gives its own).
    void setFonteDispositivos(FonteDispositivos fonte);

    void CmdOK_Click();
    void Command1_Click(); // "Cancelar"

Q_SIGNALS:
    void prefixoDefinido(const QString &prefixo); // into the main window's TxtCmdAT
    void aplicaModo();                            // the main window applies the connection mode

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

    QString m_cfg;
    bool m_modoModem = false;
    qint16 m_numErro = 0;
    LineStore &m_store;
    Aplicacao m_aplicacao;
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
};
