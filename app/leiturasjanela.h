#pragma once
// The main window's share of the readings kept over time: it opens the readings database at
// start (a failure said once in "Info"), writes every exchange of the session into the journal
// and every page reading into the database, gives the page its last kept reading, runs the timed
// reading of the custom page (the interval kept per station in the preferences file, its state
// in the status bar), and opens "Registro de Trocas", "Gráficos" and the export. Widget layer
// over historico/, leituras/ and page/leituraautomatica.h.

#include "app/activityindicator.h"
#include "leituras/bancoleituras.h"
#include "page/contextopagina.h"
#include "page/leituraautomatica.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

class FrmGraficos;
class FrmPersonalizada;
class FrmRegistroTrocas;
class MDIForm1;
class QSettings;
class SessaoEstacao;
struct Troca;

inline const QString kArquivoPreferencias = QStringLiteral("QLM-preferencias.ini");

class LeiturasJanela : public QObject
{
    Q_OBJECT
public:
    explicit LeiturasJanela(MDIForm1 &janela);
    ~LeiturasJanela() override;

    // Opens "QLM-leituras.db" in the program's folder; once the folder is ours.
    void abreBanco();
    BancoLeituras &banco() { return m_banco; }
    LeituraAutomatica &automatica() { return *m_automatica; }
    QLabel *painelAutomatica() const { return m_painel; }

    // The page's readings and what it shows on load (through its context).
    void gravaLeitura(const ItensPagina &itens, const RespostaPreparada &bloco);
    void gravaParametros(const RespostaPreparada &resposta);
    std::optional<LeituraLembrada> leituraLembrada(const ItensPagina &itens) const;

    // A new custom page: its "Automática" key and interval follow the timed reading.
    void ligaPagina(FrmPersonalizada *pagina);
    // The terminal view took the MDI area (the page goes, the timed reading holds) or gave it back.
    void setTerminal(bool ativo);

    // The menus' windows, MDI children (one of each).
    FrmRegistroTrocas *abreRegistroTrocas();
    FrmGraficos *abreGraficos();
    // "Exportar Leituras...": the trend window's export over the station and range it shows.
    void exportaLeituras();

private:
    void gravaTroca(const Troca &troca);
    // The current station's key, its file as a whole path (the journal's too).
    ChaveEstacao chaveAtual() const;
    QString caminhoEstacao(const QString &arquivo) const;
    qint64 instanteLeitura(); // UTC ms
    void estacaoMudou();
    void alternaAutomatica(bool ligar);
    void mudaIntervalo(int segundos);
    void mostraEstado();
    void avisaFalha(const QString &texto);
    void mostraFilha(QWidget *filha);

    MDIForm1 &m_janela;
    SessaoEstacao &m_sessao;
    BancoLeituras m_banco;
    QSettings *m_preferencias;
    LeituraAutomatica *m_automatica;
    // The main window's widgets, which may go before this object when the window is destroyed.
    QPointer<QLabel> m_painel;
    QPointer<ActivityIndicator> m_indicador;
    QPointer<FrmPersonalizada> m_pagina;
    QPointer<FrmRegistroTrocas> m_registro;
    QPointer<FrmGraficos> m_graficos;
    QDateTime m_carimbo;      // the last "Última Leitura" stamp, not yet kept
    QString m_arquivo;        // the station file whose interval is in use
    bool m_terminal = false;  // the page went for the terminal view
    bool m_falhaDita = false; // a database failure is said once
};
