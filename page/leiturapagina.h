#pragma once
// The custom page's reading without its window: the page's display items, and "Leitura",
// "Parâmetros" and "Geral" (the dial first, the pause, both readings) through the program's
// context. Each finished reading carries its own instant: the "Última Leitura" stamp and the
// records kept of it are the same time. The page window shows what it emits; timed reading calls
// it directly, with or without a window. Core layer (QtCore).

#include "page/contextopagina.h"
#include "page/itenspagina.h"
#include "page/leituraautomatica.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class LeituraPagina : public QObject
{
    Q_OBJECT
public:
    explicit LeituraPagina(ContextoPagina &contexto, QObject *parent = nullptr);

    ContextoPagina &contexto() { return m_ctx; }
    const ItensPagina &itens() const { return m_itens; }

    // Section #2# of the station table as it is now, every value "0".
    void carregaItens();
    // The stored lines given (the display configuration's "&OK"), every value "0".
    void substituiItens(const QStringList &linhas);
    // The last kept reading of the current station given back to the items; nothing when none.
    std::optional<LeituraLembrada> lembra();

    // A reading, or a send of the page, holds it: no other starts, and a timed tick is skipped.
    bool ocupada() const { return m_ocupada > 0; }
    class Ocupacao
    {
    public:
        explicit Ocupacao(LeituraPagina &leitura);
        ~Ocupacao();
        Ocupacao(const Ocupacao &) = delete;
        Ocupacao &operator=(const Ocupacao &) = delete;

    private:
        QPointer<LeituraPagina> m_leitura;
    };

    // The commands; each does nothing while the page is held. "Leitura" and "Parâmetros" answer
    // whether they read (false: the line was taken, said through the context).
    bool leVariaveis(bool comEspera = true);
    bool leParametros();
    void geral();
    // A timed tick: never waits for the line, never dials twice, reads no modem in command mode.
    LeituraAutomatica::Resultado leituraAutomatica();

Q_SIGNALS:
    void ocupacaoMudou(bool ocupada);
    // The items were loaded, replaced or given a kept reading's values.
    void itensMudaram();
    // A block was read; the items show it. posicoes: Combo1's entries.
    void variaveisLidas(const QStringList &posicoes, const QDateTime &instante);
    // The parameters were read. entradas: the selector's "<title> = <value>".
    void parametrosLidos(const QStringList &entradas, const QDateTime &instante);

private:
    std::optional<RespostaEstacao> le(TipoTroca tipo, const QString &comando, const QString &espera);
    bool variaveis(bool comEspera);
    bool parametros();

    ContextoPagina &m_ctx;
    ItensPagina m_itens;
    int m_ocupada = 0;
};
