#pragma once
// The custom page's view of the main window: the station table, the exchange with the station
// of the boxes, the main window's dial, the wait box Form2 and the status bar. Widget layer.

#include "page/contextopagina.h"

#include <QObject>
#include <QPointer>

class FrmPersonalizada;
class Form2;
class MDIForm1;

class ContextoPaginaJanela : public QObject, public ContextoPagina
{
    Q_OBJECT
public:
    // A child of the main window, so that it outlives every page it serves.
    ContextoPaginaJanela(MDIForm1 &janela, QObject *parent);

    LineStore &store() override;
    QString arquivoAtual() const override;
    RespostaEstacao comunica(TipoTroca tipo, const QString &comando) override;
    bool precisaDiscar() const override;
    bool disca() override;
    void espera(int ms) override;
    void abreEspera(const QString &info) override;
    void fechaEspera() override;
    QString ultimaLeitura() const override;
    void setUltimaLeitura(const QString &texto) override;
    void avisaRecusa() override;
    QDateTime agora() const override;

private:
    MDIForm1 &m_janela;
    QPointer<Form2> m_espera;
};

// A new custom page served by the main window, its load sequence done.
FrmPersonalizada *criaFrmPersonalizada(MDIForm1 &janela);
