#pragma once
// Where a round's results go in the readings database: each read station's reading under the
// same station key and display items as a page reading of that file, and one report row per
// station file per round. The database may come later or never (setBanco): without it nothing
// is kept and the round runs the same. Core layer (QtCore + QtSql).

#include "leituras/bancoleituras.h"
#include "leituras/registros.h"
#include "ronda/ronda.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

// The report row of the station at `ordem` (from 1) of the round that started at `inicioRonda`.
LinhaRonda linhaRonda(const EstacaoRonda &estacao, int ordem, const QDateTime &inicioRonda);
// The report kept as rows, back as the window shows it (a round still running, or stopped by
// the end of its process, ends at its last row; the rows do not say "Parar").
RelatorioRonda relatorioGravado(const QList<LinhaRonda> &linhas);

class GravacaoRonda : public QObject
{
    Q_OBJECT
public:
    explicit GravacaoRonda(Ronda &ronda, QObject *parent = nullptr);
    void setBanco(BancoLeituras *banco) { m_banco = banco; }
    // How a station's variables reading is kept instead of the database's plain write (the run's:
    // with the alarms it begins or ends, in its transaction). Called with no database too.
    void setGravaLeitura(std::function<std::optional<qint64>(const LeituraVariaveis &)> grava)
    {
        m_grava = std::move(grava);
    }

private:
    void gravaLeitura(const LeituraEstacao &leitura);
    void gravaEstacao(const EstacaoRonda &estacao);

    Ronda &m_ronda;
    QPointer<BancoLeituras> m_banco;
    std::function<std::optional<qint64>(const LeituraVariaveis &)> m_grava;
};
