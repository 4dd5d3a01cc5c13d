#pragma once
// The window "Estações": every station the readings database knows, with its last reading and its
// age in words, its state, and the next timed reading or round when one is set. A double click asks
// for that station's file to be opened. UI layer over ModeloEstacoes.

#include <QWidget>

#include <functional>

class AlarmesBanco;
class BancoLeituras;
class ModeloEstacoes;
class QTableView;

class FrmEstacoes : public QWidget
{
    Q_OBJECT
public:
    // leituras: followed for new readings (may be null); agora: UTC ms now, for the ages.
    FrmEstacoes(AlarmesBanco &banco, BancoLeituras *leituras, std::function<qint64()> agora = {},
                QWidget *parent = nullptr);

    ModeloEstacoes &modelo() const { return *m_modelo; }

Q_SIGNALS:
    void abreEstacao(const QString &arquivo);

private:
    ModeloEstacoes *m_modelo;
    QTableView *m_tabela;
};
