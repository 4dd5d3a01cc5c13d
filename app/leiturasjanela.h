#pragma once
// The main window's share of the readings kept over time: the run keeps them (Programa: the
// readings database, the journal, the page's readings, timed reading); this shows them. Timed
// reading's state in the status bar panel "Automática" and its key and interval on the custom
// page, the activity indicator pulsing while it reads, and the windows "Registro de Trocas",
// "Gráficos" and the export. Widget layer.

#include "app/activityindicator.h"
#include "leituras/registros.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

class FrmGraficos;
class FrmPersonalizada;
class FrmRegistroTrocas;
class LeituraAutomatica;
class MDIForm1;
class Programa;

// A trend window gets the server as an origin when the preferences configure one.
void ofereceServidor(FrmGraficos &janela, const QString &arquivoPreferencias);

class LeiturasJanela : public QObject
{
    Q_OBJECT
public:
    explicit LeiturasJanela(MDIForm1 &janela);
    ~LeiturasJanela() override;

    QLabel *painelAutomatica() const { return m_painel; }

    // A new custom page: its "Automática" key and interval follow the timed reading.
    void ligaPagina(FrmPersonalizada *pagina);
    // The terminal view took the MDI area (the page goes, the timed reading holds) or gave it back.
    void setTerminal(bool ativo);

    // The menus' windows, MDI children (one of each).
    FrmRegistroTrocas *abreRegistroTrocas();
    FrmGraficos *abreGraficos();
    // "Exportar Leituras...": the trend window's export over the station and range it shows.
    void exportaLeituras();
    // A station's trend and journal over [de, ate] (a round's report row).
    void mostraEstacao(const ChaveEstacao &estacao, const QDateTime &de, const QDateTime &ate);

private:
    void estacaoMudou();
    void alternaAutomatica(bool ligar);
    void mostraEstado();

    MDIForm1 &m_janela;
    Programa &m_programa;
    LeituraAutomatica &m_automatica;
    // The main window's widgets, which may go before this object when the window is destroyed.
    QPointer<QLabel> m_painel;
    QPointer<ActivityIndicator> m_indicador;
    QPointer<FrmPersonalizada> m_pagina;
    QPointer<FrmRegistroTrocas> m_registro;
    QPointer<FrmGraficos> m_graficos;
    bool m_terminal = false; // the page went for the terminal view
};
