#pragma once
// The window "Alarmes": active alarms first, newest first, then the history; "Reconhecer"
// acknowledges the selected ones as the system user. It follows the database's alarms live.
// UI layer over ModeloAlarmes.

#include <QWidget>

#include <functional>

class AlarmesBanco;
class ModeloAlarmes;
class QLabel;
class QPushButton;
class QTableView;

class FrmAlarmes : public QWidget
{
    Q_OBJECT
public:
    // agora: UTC ms now, the time an acknowledgement keeps.
    explicit FrmAlarmes(AlarmesBanco &banco, std::function<qint64()> agora = {}, QWidget *parent = nullptr);

    ModeloAlarmes &modelo() const { return *m_modelo; }

private:
    void reconhece();
    void atualizaBotao();

    AlarmesBanco &m_banco;
    std::function<qint64()> m_agora;
    ModeloAlarmes *m_modelo;
    QTableView *m_tabela;
    QPushButton *m_reconhecer;
    QLabel *m_contagem;
    QList<qint64> m_selecionados; // kept across a reload
};
