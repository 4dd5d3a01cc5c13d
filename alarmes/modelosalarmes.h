#pragma once
// The table models of the windows "Alarmes" and "Estações", read from the readings database's
// alarms and kept current by its signals. Texts carry a symbol beside any colour the window adds
// (PapelSituacao tells it which). Core layer (QtCore + QtSql).

#include "leituras/registrosalarme.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>

class AlarmesBanco;

// An age in words: "agora", "há 3 min", "há 2 h", "há 5 dias".
QString idadeEmPalavras(qint64 ms);
// A station as a list shows it: "B 0001".
QString nomeEstacao(const ChaveEstacao &estacao);
// The system user who acknowledges (USER, else LOGNAME, else the account's name).
QString usuarioSistema();

// What the colour of a row or cell stands for.
enum class Situacao : int { Nenhuma = 0, Ativo, Reconhecido, Bom, SemResposta, NuncaLida };
constexpr int PapelSituacao = Qt::UserRole + 1; // Situacao as an int
constexpr int PapelId = Qt::UserRole + 2;       // the alarm's id

class ModeloAlarmes : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Coluna { ColSituacao, ColEstacao, ColItem, ColTexto, ColInicio, ColFim, ColReconhecido, ColPor, NumColunas };

    explicit ModeloAlarmes(AlarmesBanco &banco, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const AlarmeGravado &alarme(int linha) const { return m_alarmes.at(linha); }

public Q_SLOTS:
    void atualiza();

private:
    AlarmesBanco &m_banco;
    QList<AlarmeGravado> m_alarmes;
};

class ModeloEstacoes : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Coluna { ColLetra, ColIdent, ColArquivo, ColUltima, ColIdade, ColSituacao, ColProxima, NumColunas };

    // agora: UTC ms now, for the ages (the program's clock; a test's virtual one).
    ModeloEstacoes(AlarmesBanco &banco, std::function<qint64()> agora, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const SituacaoEstacao &situacao(int linha) const { return m_situacoes.at(linha); }
    // The next timed reading or round of a station file, as whoever schedules it words it.
    void setProxima(const QString &arquivo, const QString &texto);

public Q_SLOTS:
    void atualiza();

private:
    AlarmesBanco &m_banco;
    std::function<qint64()> m_agora;
    QList<SituacaoEstacao> m_situacoes;
    QHash<QString, QString> m_proximas;
};
