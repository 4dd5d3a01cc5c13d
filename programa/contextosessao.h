#pragma once
// The custom page's view of the run: the station table, the session's exchanges and dial, the
// "Última Leitura" stamp, and the readings database behind leituraFeita and leituraLembrada. The
// wait box is the window's, when there is one (setEspera); a refused command is said through
// Programa::aviso. Core layer (QtCore).

#include "page/contextopagina.h"

#include <functional>

class Programa;

class ContextoSessao : public ContextoPagina
{
public:
    explicit ContextoSessao(Programa &programa) : m_programa(programa) {}

    void setEspera(std::function<void(const QString &)> abre, std::function<void()> fecha)
    {
        m_abre = std::move(abre);
        m_fecha = std::move(fecha);
    }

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
    void carimbaLeitura(const QDateTime &quando) override;
    void avisaRecusa() override;
    bool linhaOcupada() const override;
    void leituraFeita(const ItensPagina &itens, const RespostaPreparada &bloco, const QDateTime &instante) override;
    void parametrosLidos(const RespostaPreparada &resposta, const QDateTime &instante) override;
    std::optional<LeituraLembrada> leituraLembrada(const ItensPagina &itens) override;
    QDateTime agora() const override;
    Clock &relogio() override;

private:
    Programa &m_programa;
    std::function<void(const QString &)> m_abre;
    std::function<void()> m_fecha;
};
