#pragma once
// The readings server as a source of the trend window and the export (leituras/fonteleituras.h):
// its queries run one after the other on a thread of its own, with its own connection, opened on
// the first query and again after a failure; the answers come back on the window's thread.
// Core layer (QtCore + QtSql).

#include "leituras/fonteleituras.h"
#include "servidor/configservidor.h"

#include <QHash>
#include <QPointer>

class QThread;

class FonteServidor : public FonteLeituras
{
    Q_OBJECT
public:
    explicit FonteServidor(const ConfigServidor &config, QObject *parent = nullptr);
    // Never waits for a query in flight: its thread ends by itself when the query does.
    ~FonteServidor() override;

    bool remota() const override { return true; }
    void executa(std::function<void(LeitorLeituras &)> trabalho, QObject *contexto,
                 std::function<void()> depois) override;
    Exportador exportador() const override;

private:
    struct Resposta
    {
        QPointer<QObject> contexto;
        std::function<void()> depois;
    };
    void concluido(quint64 pedido);

    ConfigServidor m_config;
    QThread *m_linha = nullptr;
    class Obreiro *m_obreiro = nullptr;
    quint64 m_ultimoPedido = 0;
    QHash<quint64, Resposta> m_respostas;
};
