#pragma once
// The main window MDIForm1: the MDI frame with its menus, the top bar PanelGeral (toolbars,
// station boxes, activity indicator), the console bar, the status bar, and the commands of the
// station file, the views and the serial settings. It composes nothing of the run: the line
// tables, the station session, the readings database, the page's reading, timed reading, the
// round and the forwarder are the Programa's (programa/programa.h) it is given; it shows them and
// sends them the user's commands. Widget layer: the record format and the other rules live in
// plain functions (store/registroestacao.h, the store, the serial core, the session).
//
// One class, its functions spread by what they command: mdiform1.cpp (the frame and its events),
// mdiform1_barras.cpp (menus, toolbars, status bar), mdiform1_arquivos.cpp (start-up, shut-down,
// Abrir, Salvar, Salvar Como, Saída), mdiform1_estacao.cpp (station boxes and record),
// mdiform1_vistas.cpp (views, connection mode, block position), mdiform1_serial.cpp (the
// session's signals, serial settings, console, dial, hang-up, report), mdiform1_configuratela.cpp
// (the custom page's "Configura"), mdiform1_ronda.cpp (the round's window and panel),
// mdiform1_servidor.cpp (the readings server's dialog and panel), mdiform1_alarmes.cpp (the
// alarms' windows, panel and page cells), mdiform1_janela.cpp (the "Janela" menu and bringing a
// view to the front). Beside it: leiturasjanela.cpp
// (the readings' windows and timed reading's panel), paginajanela.cpp (a new page),
// painelstatus.h (a status bar panel), filhamdi.h (an MDI child added and shown).

#include "app/caixamensagem.h"
#include "page/ui/frmpersonalizada.h"
#include "programa/programa.h"
#include "protocol/ui/frmterminal.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>

class ActivityIndicator;
class AjudaFlutuante;
class Clock;
class ConsoleBar;
class LeiturasJanela;
class ModeloEstacoes;
class PainelData;
class QAction;
class QComboBox;
class QDateTime;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class SerialLine;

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
    // Shows the run `programa`, which outlives the window.
    explicit MDIForm1(Programa &programa, QWidget *parent = nullptr);
    // A run of its own on pastaPrograma (the folder of "QLM.INI", "QL_DAT.INI", "QL_STD.DAT"; tests
    // pass a temporary one), the port `line` and the clock of the session's waits and the date
    // panel; the run ends with the window.
    MDIForm1(const QString &pastaPrograma, SerialLine &line, Clock &clock, QWidget *parent = nullptr);
    ~MDIForm1() override;

    // The window's load: settings file, last station file (or the first-run branch), port.
    // false when another program holds the program's folder: nothing was loaded, the user was
    // told, and this program ends without writing anything.
    bool carrega();

    Programa &programa() { return m_programa; }
    SessaoEstacao &sessao() { return m_programa.sessao(); }
    LineStore &store() { return m_programa.store(); }
    ErrorView &erros() { return m_erros; }
    QString pastaPrograma() const { return m_programa.pasta(); }
    QString caminho(const QString &arquivo) const { return m_programa.caminho(arquivo); }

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

    // Opens a station file as "&Abrir" does with the dialog's choice (also the recent files menu).
    void abreArquivo(const QString &escolhido);

public Q_SLOTS:
    void Relatorio();

    void Abrir();              // MnuCarregar, Toolbar1 "Abrir"
    void Salvar();             // MnuGravar, Toolbar1 "Gravar"
    void SalvarComo();         // MnuSalvarComo
    void Saida();              // MnuSaída: ends the program as closing the window does
    void ConfiguraSerial();    // MnuCfgCOM, Toolbar1 "Configurações"
    void VisualizaBloco();     // MnuVisuBloco
    void Discar();             // MnuDiscar, Toolbar2 "Disca"
    void DesligarModem();      // MnuDesligaModem, Toolbar2 "Desliga Fone"
    void AbreRonda();          // MnuRonda: "Ronda de Coleta"
    void ServidorDeLeituras(); // MnuBancoLeituras: the readings server
    void AbreAlarmes();        // MnuAlarmes, the status bar panel "Alarmes": "Alarmes"
    void AbreEstacoes();       // MnuEstacoes: "Estações"

    void AbreTerminal();
    void AbreTelaPersonalizada();
    // The custom page's "Configura": the display configuration dialog with the page's items.
    void ConfiguraTela();
    void AplicaModo();
    void MostraModo(ModoConexao modo);
    void GuardaEstacao();
    void AplicaEstacao();
    QString DialogoArquivo(const QString &proposto, DialogoModo modo);
    // A short message in the "Info" panel (a command refused while the line is busy...).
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
    void criaMenuJanela();                   // mdiform1_janela.cpp: "Janela", over the MDI area
    void trazParaFrente(QMdiSubWindow *sub); // a view's window, shown and made the active one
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
    // Watching the collector: says the refusal and answers true.
    bool recusaSomenteLeitura();
    // mdiform1_servidor.cpp
    void servidorLigado();
    void mostraServidor(const QString &texto);
    // mdiform1.cpp
    void mostraInfoModem(const QString &texto, bool visivel);
    // mdiform1_ronda.cpp
    void mostraRonda();
    void mostraAgenda(const QDateTime &proximo);
    void mostraRelatorioGravado(); // the latest round kept in the database, in "Ronda de Coleta"
    // mdiform1_arquivos.cpp: the title and the panel "Coleta" while watching the collector
    void mostraColeta(bool ativa);
    // mdiform1_alarmes.cpp
    void criaAlarmes();
    std::function<qint64()> agoraMs();
    void contaAlarmes();
    void mostraProximas(ModeloEstacoes &modelo);
    bool valorEmAlarme(int forma, const QString &texto) const;

    MDIForm1(Programa *programa, bool proprio, QWidget *parent);

    std::unique_ptr<Programa> m_proprio; // the run made by the three-argument constructor
    Programa &m_programa;
    CaixaMensagem m_erros;
    Vista m_telaInicial = Vista::Terminal;
    bool m_terminalAberto = false;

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
    QPointer<QMdiSubWindow> m_janelaRonda;
    QPointer<QMdiSubWindow> m_janelaAlarmes;
    QPointer<QMdiSubWindow> m_janelaEstacoes;
    QList<QMetaObject::Connection> m_fechaAposLeitura; // closing waits for a timed reading in progress
    LeiturasJanela *m_leituras = nullptr;
};
