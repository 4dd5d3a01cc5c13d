#pragma once
// The round's executor over the serial core: each step is the manual command's own function
// (ConfiguraPorta, Modem::Disca, ComunicaEstacao, Modem::Desliga) run from the event loop, its
// answer emitted once it returns. Port errors are answered to the round, never shown in a box:
// nobody may be there to close it. Core layer.

#include "ronda/executorestacao.h"

class Modem;
class SerialLink;

class ExecutorSerial : public ExecutorEstacao
{
    Q_OBJECT
public:
    ExecutorSerial(SerialLink &link, Modem &modem, QObject *parent = nullptr);

    // The serial core's guard is taken by each exchange and modem command itself, so it cannot be
    // held across steps: this answers whether the line is free now and holds nothing.
    bool reservaLinha() override;
    void liberaLinha() override {}

    void configuraPorta(const QString &cfgSerial) override;
    void disca(const QString &prefixo, const QString &fone) override;
    void comunica(TipoTroca tipo, const QString &letra, const QString &ident, const QString &comando) override;
    void desliga() override;

private:
    template <typename Passo> void agenda(Passo passo);

    SerialLink &m_link;
    Modem &m_modem;
};
