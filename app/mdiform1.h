#pragma once
// The main window MDIForm1: the MDI frame with its menus, the top bar PanelGeral (toolbars,
// station boxes, activity indicator), the console bar, the status bar, and the commands of the
// station file, the views and the serial settings. It owns the line tables and the station
// session (sessao/sessaoestacao.h: the station, the line, the modem and their state) for the
// whole run, and shows what the session tells. Widget layer: the record format and the other
// rules live in plain functions (store/registroestacao.h, the store, the serial core, the session).
//
// One class, its functions spread by what they command: mdiform1.cpp (the frame and its events),
// mdiform1_barras.cpp (menus, toolbars, status bar), mdiform1_arquivos.cpp (start-up, shut-down,
// Abrir, Salvar, Salvar Como, Saída), mdiform1_estacao.cpp (station boxes and record),
// mdiform1_vistas.cpp (views, connection mode, block position), mdiform1_serial.cpp (the
// session's signals, serial settings, console, dial, hang-up, report), mdiform1_configuratela.cpp
// (the custom page's "Configura"), mdiform1_servidor.cpp (the readings server).

#include "app/caixamensagem.h"
#include "app/protecaoarquivos.h"
#include "page/ui/frmpersonalizada.h"
#include "protocol/ui/frmterminal.h"
#include "sessao/sessaoestacao.h"
#include "store/linestore.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>

class ActivityIndicator;
class AjudaFlutuante;
class BancoLeituras;
class Clock;
class ConsoleBar;
class LeiturasJanela;
class PainelData;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class Ronda;
class SerialLine;
class FrmGraficos;
class ServidorLeituras;

// The view a station file opens with (the record's "tela" field).
enum class Vista { Terminal = 0, TelaPersonalizada = 1 };

// The panel a connection mode shows (CfgSerial's position 7).
enum class ModoConexao { Local = 0, Modem = 1 };

// Toolbar2's buttons, in their order on the bar.
enum class BotaoBarra2 { Disca, DesligaFone, Terminal, TelaPersonalizada };

// What the file dialog asks for.
enum class DialogoModo { Abrir, Salvar };

class MDIForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // pastaPrograma: the folder of "QLM.INI", "QL_DAT.INI" and "QL_STD.DAT" (the executable's
    // folder; tests pass a temporary one). line: the port the session talks through. clock:
    // the time of the session's waits and timers and of the date panel.
    MDIForm1(const QString &pastaPrograma, SerialLine &line, Clock &clock, QWidget *parent = nullptr);
    ~MDIForm1() override;

    // The window's load: settings file, last station file (or the first-run branch), port.
    // false when another program holds the program's folder: nothing was loaded, the user was
    // told, and this program ends without writing anything.
    bool carrega();

    SessaoEstacao &sessao() { return m_sessao; }
    LineStore &store() { return m_store; }
    ErrorView &erros() { return m_erros; }
    QString pastaPrograma() const { return m_pasta; }
    QString caminho(const QString &arquivo) const; // a name without folder lies in the program's folder

    int indiceEstacao() const; // CmbEstacao's entry, -1 when the text names no entry

    // The view state: the view a station file opens with, and whether the terminal is active.
    Vista telaInicial() const { return m_telaInicial; }
    bool terminalAberto() const { return m_terminalAberto; }

    QMdiArea *areaMdi() const { return m_mdi; }
    FrmTerminal *terminal() const { return m_terminal; }
    FrmPersonalizada *paginaPersonalizada() const { return m_pagina; }
    QMdiSubWindow *janelaPagina() const; // the custom page's MDI frame, if open
    ActivityIndicator *indicadorAtividade() const { return m_ani; }
    ConsoleBar *console() const { return m_console; }
    // The readings database, the journal, the trend window and the timed reading (leiturasjanela.h).
    LeiturasJanela *leituras() const { return m_leituras; }

    QLabel *painel(const QString &chave) const; // status bar panel by key
    QAction *botaoToolbar1(int posicao) const;  // 1..6
    QAction *botaoToolbar2(const QString &chave) const;
    QAction *menu(const QString &nome) const; // menu entry by control name ("MnuCfgCOM")

    // A short message in the "Info" panel (a command refused while the line is busy...).
    void avisa(const QString &texto);

    // Opens a station file as "&Abrir" does with the dialog's choice (also the recent files menu).
    void abreArquivo(const QString &escolhido);

    // The collection round of the whole run (mdiform1_ronda.cpp), and the readings database its
    // readings and report go to (none: they are not kept). The database outlives the window.
    Ronda &ronda();
    void setBancoLeituras(BancoLeituras *banco);
    // Once the local readings database is open: the forwarder to the readings server as the
    // preferences say, its state in the panel "Servidor".
    void ligaServidor(BancoLeituras &banco);
    ServidorLeituras *servidorLeituras() const { return m_servidor; }
    // A trend window gets the server as an origin when one is configured.
    void ofereceServidor(FrmGraficos &janela) const;

public Q_SLOTS:
    void Relatorio();

    void Abrir();           // MnuCarregar, Toolbar1 "Abrir"
    void Salvar();          // MnuGravar, Toolbar1 "Gravar"
    void SalvarComo();      // MnuSalvarComo
    void Saida();           // MnuSaída: ends the program as closing the window does
    void ConfiguraSerial(); // MnuCfgCOM, Toolbar1 "Configurações"
    void VisualizaBloco();  // MnuVisuBloco
    void Discar();          // MnuDiscar, Toolbar2 "Disca"
    void DesligarModem();   // MnuDesligaModem, Toolbar2 "Desliga Fone"
    void AbreRonda();       // MnuRonda: "Ronda de Coleta"
    void BancoDeLeituras(); // MnuBancoLeituras

    void AbreTerminal();
    void AbreTelaPersonalizada();
    // The custom page's "Configura": the display configuration dialog with the page's items.
    void ConfiguraTela();
    void AplicaModo();
    void MostraModo(ModoConexao modo);
    void GuardaEstacao();
    void AplicaEstacao();
    QString DialogoArquivo(const QString &proposto, DialogoModo modo);
    void MostraInfo(const QString &texto);

Q_SIGNALS:
    void infoMostrada(const QString &texto);       // "Info" was written (MostraInfo writes only changes)
    void arquivoEscolhido(const QString &caminho); // a station file opened, or saved under a new name
    void configuracaoCarregada();                  // "QLM.INI" is in the settings table, the port not yet open

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // mdiform1_barras.cpp
    QAction *botao2(BotaoBarra2 botao) const { return m_botoes2[static_cast<std::size_t>(botao)]; }
    void criaMenus();
    void criaPanelGeral();
    void criaStatusBar();
    // mdiform1_arquivos.cpp
    bool recusaSeOcupada(); // the station file stays while an exchange holds the line
    bool carregaArquivo(const QString &arquivo, qint16 tabela);
    void gravaIni();
    // mdiform1_estacao.cpp
    void ligaCaixas();
    void setIndiceEstacao(int indice);
    void cmbEstacaoSaiu();
    // mdiform1_vistas.cpp
    FrmTerminal *criaTerminal();
    FrmPersonalizada *criaPagina();
    void fechaTerminal();
    void fechaPagina();
    // mdiform1_serial.cpp
    void ligaSessao();
    ResultadoPorta configuraPorta(); // with the session's settings; says a failure or a refusal
    void transmite(const QString &comando);
    void avisaRecusa();
    // mdiform1_servidor.cpp
    void mostraServidor(const QString &texto);
    void encerraServidor();
    // mdiform1.cpp
    void mostraInfoModem(const QString &texto, bool visivel);
    // mdiform1_ronda.cpp
    struct NucleoRonda;
    struct ApagaRonda
    {
        void operator()(NucleoRonda *nucleo) const;
    };
    NucleoRonda &nucleoRonda();

    QString m_pasta;
    LineStore m_store;
    SessaoEstacao m_sessao;
    CaixaMensagem m_erros;
    Vista m_telaInicial = Vista::Terminal;
    bool m_terminalAberto = false;
    ProtecaoArquivos m_protecao; // the folder lock and the files not ours to write

    QMdiArea *m_mdi = nullptr;
    QFrame *m_panelGeral = nullptr;
    QToolBar *m_toolbar1 = nullptr;
    QToolBar *m_toolbar2 = nullptr;
    std::array<QAction *, 6> m_botoes1{};
    std::array<QAction *, 4> m_botoes2{}; // by BotaoBarra2
    QHash<QString, QAction *> m_menus;
    QComboBox *m_cmbEstacao = nullptr;
    QFrame *m_panelIdent = nullptr;
    QLineEdit *m_txtIdent = nullptr;
    QFrame *m_panelDisca = nullptr;
    QLineEdit *m_txtDisca = nullptr;
    QLineEdit *m_txtCmdAT = nullptr;
    ActivityIndicator *m_ani = nullptr;
    ConsoleBar *m_console = nullptr;
    PainelData *m_painelData = nullptr;
    QHash<QString, QLabel *> m_paineis;
    AjudaFlutuante *m_ajuda = nullptr;
    QPointer<FrmTerminal> m_terminal;
    QPointer<FrmPersonalizada> m_pagina;
    // After the session, so that a running round gives it back before it goes.
    std::unique_ptr<NucleoRonda, ApagaRonda> m_ronda;
    QPointer<BancoLeituras> m_banco;
    LeiturasJanela *m_leituras = nullptr;
    ServidorLeituras *m_servidor = nullptr;
};
