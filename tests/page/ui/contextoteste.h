#pragma once
// A scripted stand-in for the program around the custom page: a station table of its own,
// answers given in order, a record of every exchange, dial, wait and wait box, and a virtual
// clock for the page's timer.

#include "page/contextopagina.h"
#include "store/linestore.h"
#include "virtualclock.h"

#include <QList>
#include <QStringList>

#include <functional>

class ContextoTeste : public ContextoPagina
{
public:
    LineStore &store() override { return m_store; }
    QString arquivoAtual() const override { return arquivo; }

    RespostaEstacao comunica(TipoTroca troca, const QString &comando) override
    {
        const int tipo = int(troca);
        eventos << QStringLiteral("comunica %1 %2").arg(tipo).arg(comando);
        esperasAbertas << espera_;
        if (duranteComunica)
            duranteComunica();
        RespostaEstacao r;
        if (recusa) {
            r.recusada = true;
            return r;
        }
        r.texto = respostas.value(tipo);
        return r;
    }
    bool discaSePreciso() override
    {
        if (!modem)
            return true;
        eventos << QStringLiteral("disca");
        return !discaRecusada;
    }
    bool precisaDiscar() const override { return modem && !conecta; }
    void espera(int ms) override { eventos << QStringLiteral("espera %1").arg(ms); }
    void abreEspera(const QString &info) override { espera_ = info; }
    void fechaEspera() override { espera_.clear(); }
    QString ultimaLeitura() const override { return painel; }
    void setUltimaLeitura(const QString &texto) override { painel = texto; }
    void avisaRecusa() override { ++avisos; }
    bool linhaOcupada() const override { return ocupada; }
    void leituraFeita(const ItensPagina &itens, const RespostaPreparada &, const QDateTime &) override
    {
        feitas.append(itens.valores());
    }
    std::optional<LeituraLembrada> leituraLembrada(const ItensPagina &) override { return lembrada; }
    QDateTime agora() const override { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3)); }
    Clock &relogio() override { return relogioVirtual; }

    // The station table: section #1#, then #2# with the items given, then #3# with the titles
    // given (no section #3# when titulos is null).
    void defineTabela(const QStringList &itens, const QStringList *titulos)
    {
        QStringList t{chaveSecao(1), QStringLiteral("02010100"), kFimSecao, chaveSecao(2)};
        t << itens << kFimSecao;
        if (titulos)
            t << chaveSecao(3) << *titulos << kFimSecao;
        m_store.substitui(Tabela::Estacao, t);
    }

    QString arquivo = QStringLiteral("/tmp/estacoes/Represa Norte.dat");
    QHash<int, QString> respostas; // by request kind: 0 block or write, 1 parameters
    bool modem = false;
    bool discaRecusada = false;
    bool conecta = true; // the dial connects
    bool recusa = false;
    bool ocupada = false;                    // the line held by another command
    QList<QStringList> feitas;               // the shown values of each reading the page reported
    std::optional<LeituraLembrada> lembrada; // what a program that keeps readings gives back
    std::function<void()> duranteComunica;
    QStringList eventos;
    QStringList esperasAbertas; // the wait box's text during each exchange ("" when none)
    QString espera_;
    QString painel = QStringLiteral("antes");
    int avisos = 0;
    VirtualClock relogioVirtual;

private:
    LineStore m_store;
};
