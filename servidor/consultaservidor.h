#pragma once
// The readings server's answers for the trend window and the export, in the shapes the local
// database gives (leituras/registros.h): the stations, a station's items, series over a time
// range, the last reading, the alarms over a time range. An item's id here is its code on the server
// (codigoservidor.h). The connection is this object's, bound to the thread that opened it: use it off the window's
// thread. Core layer (QtCore + QtSql).

#include "leituras/agregados.h"
#include "leituras/registros.h"
#include "leituras/registrosalarme.h"
#include "servidor/configservidor.h"

#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>

class ConsultaServidor
{
public:
    explicit ConsultaServidor(const ConfigServidor &config);
    ~ConsultaServidor();
    ConsultaServidor(const ConsultaServidor &) = delete;
    ConsultaServidor &operator=(const ConsultaServidor &) = delete;

    bool abre();
    // The reason of the last failure (libpq's words).
    QString erro() const { return m_erro; }

    QList<ChaveEstacao> estacoes();
    // Every item the station ever had on the server, by position then title, with the first and
    // last time a value was kept.
    QList<ItemRegistrado> itens(const ChaveEstacao &estacao);
    // The item's values over [de, ate] (UTC ms, both ends included), oldest first.
    QList<PontoSerie> serie(const ChaveEstacao &estacao, qint64 item, qint64 de, qint64 ate);
    QList<QList<PontoSerie>> series(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de, qint64 ate);
    // What the trend draws over [de, ate] on a plot `pixels` wide: the values or the server's
    // rollups, by the same rule as the local file (passoTendencia, leituras/tendencia.h).
    QList<SerieTendencia> tendencia(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de, qint64 ate,
                                    int pixels);
    // The item's buckets of `passo` ms reaching into [de, ate], in time order.
    QList<Agregado> agregados(const ChaveEstacao &estacao, qint64 item, qint64 passo, qint64 de, qint64 ate);
    // The station's last variables reading from any program.
    std::optional<UltimaLeitura> ultimaLeitura(const ChaveEstacao &estacao);
    // The station's alarms from any program active at some moment of [de, ate], oldest first.
    QList<AlarmeGravado> alarmes(const ChaveEstacao &estacao, qint64 de, qint64 ate);

private:
    ConfigServidor m_config;
    QString m_nome;
    // The trend window asks for series again and again: prepared once per connection.
    std::unique_ptr<QSqlQuery> m_serie;
    QString m_erro;
};
