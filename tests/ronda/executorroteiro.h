#pragma once
// An executor that plays a script on the virtual clock: each step takes a fixed time and is
// logged with the instant it started; dial results and station answers come from queues per
// phone number and per station letter.

#include "ronda/executorestacao.h"
#include "virtualclock.h"

#include <QHash>
#include <QStringList>

class ExecutorRoteiro : public ExecutorEstacao
{
public:
    // ms each step takes: the echo's 500 ms wait, a dial, an exchange, "+++" and "ath".
    static constexpr int kPorta = 500;
    static constexpr int kDisca = 4000;
    static constexpr int kTroca = 3000;
    static constexpr int kDesliga = 4500;

    explicit ExecutorRoteiro(VirtualClock &clock) : m_clock(clock) {}

    QStringList passos;
    bool linhaLivre = true;
    bool reservada = false;
    qint16 erroPorta = 0;
    QHash<QString, QStringList> discagens; // phone -> results in turn; "CONNECT 9600" once empty
    QHash<QString, QStringList> respostas; // letter -> answers in turn; a block once empty

    static inline const QString kBloco = QStringLiteral("V/12/7.5/abc/25/\r\n");

    bool reservaLinha() override
    {
        passos << QStringLiteral("%1 reserva").arg(m_clock.ms());
        reservada = linhaLivre;
        return linhaLivre;
    }
    void liberaLinha() override
    {
        passos << QStringLiteral("%1 libera").arg(m_clock.ms());
        reservada = false;
    }
    void configuraPorta(const QString &cfg) override
    {
        log(QStringLiteral("porta ") + cfg);
        ResultadoPasso r;
        r.numErro = erroPorta;
        conclui(kPorta, r);
    }
    void disca(const QString &prefixo, const QString &fone) override
    {
        log(QStringLiteral("disca ") + prefixo + fone);
        ResultadoPasso r;
        QStringList &fila = discagens[fone];
        r.texto = fila.isEmpty() ? QStringLiteral("CONNECT 9600") : fila.takeFirst();
        conclui(kDisca, r);
    }
    void comunica(TipoTroca tipo, const QString &letra, const QString &ident, const QString &comando) override
    {
        log(QStringLiteral("troca %1 %2 %3 %4").arg(int(tipo)).arg(letra, ident, comando));
        ResultadoPasso r;
        QStringList &fila = respostas[letra];
        r.texto = fila.isEmpty() ? kBloco : fila.takeFirst();
        conclui(kTroca, r);
    }
    void desliga() override
    {
        log(QStringLiteral("desliga"));
        conclui(kDesliga, ResultadoPasso());
    }

private:
    void log(const QString &passo)
    {
        // A step while the line is not held would let a manual command interleave.
        passos << QStringLiteral("%1 %2%3")
                      .arg(m_clock.ms())
                      .arg(reservada ? QString() : QStringLiteral("SEM RESERVA "), passo);
    }
    void conclui(int ms, const ResultadoPasso &r)
    {
        m_clock.at(ms, [this, r] { Q_EMIT concluido(r); });
    }

    VirtualClock &m_clock;
};
