#pragma once
// The custom page's view of the program: the station table, the station session's exchanges and
// dial, the wait box Form2 and the main window's status messages. Widget layer.

#include "page/contextopagina.h"

#include <QObject>
#include <QPointer>

class FrmPersonalizada;
class Form2;
class MDIForm1;
class SessaoEstacao;

class ContextoPaginaJanela : public QObject, public ContextoPagina
{
    Q_OBJECT
public:
    // A child of the main window, so that it outlives every page it serves.
    ContextoPaginaJanela(MDIForm1 &janela, QObject *parent);

    LineStore &store() override;
    QString arquivoAtual() const override;
    RespostaEstacao comunica(TipoTroca tipo, const QString &comando) override;
    RespostaEstacao enviaParametro(const QString &comando) override;
    bool discaSePreciso() override;
    bool precisaDiscar() const override;
    void espera(int ms) override;
    void abreEspera(const QString &info) override;
    void fechaEspera() override;
    QString ultimaLeitura() const override;
    void setUltimaLeitura(const QString &texto) override;
    void carimbaLeitura() override;
    void avisaRecusa() override;
    bool linhaOcupada() const override;
    void leituraFeita(const ItensPagina &itens, const RespostaPreparada &bloco) override;
    void parametrosLidos(const RespostaPreparada &resposta) override;
    std::optional<LeituraLembrada> leituraLembrada(const ItensPagina &itens) override;
    QDateTime agora() const override;
    Clock &relogio() override;

private:
    SessaoEstacao &m_sessao;
    MDIForm1 &m_janela;
    QPointer<Form2> m_espera;
};

// A new custom page served by the main window, its load sequence done.
FrmPersonalizada *criaFrmPersonalizada(MDIForm1 &janela);
