#pragma once
// Store and forward: sends to the readings server what it has not received yet from this
// program's local database (readings, the journal, and the alarms with their later changes), in batches, on a thread of
// its own with its own connections to both databases. The server keeps each (program, local sequence number) once and a
// high-water mark per program, read back on every connection, so a retry after a lost answer or a crash between send
// and commit never duplicates or loses a row. While the server cannot be reached it retries after a pause that doubles
// up to a minute. Nothing is ever written to or removed from the local database. Core layer (QtCore + QtSql).

#include "servidor/configservidor.h"
#include "servidor/listapg.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>

#include <memory>

class LotesEncaminhamento;
class QSqlQuery;
class QTimer;

struct OpcoesEncaminhador
{
    ConfigServidor servidor;
    QString bancoLocal; // the local readings database (SQLite)
    QUuid programa;     // identidadePrograma of the program's folder
    int leiturasPorLote = 250;
    int trocasPorLote = 2000;
    int alarmesPorLote = 1000;
    int intervaloMs = 5000; // look for new rows this often when up to date (besides avisa())
    int pausaInicialMs = 1000;
    int pausaMaximaMs = 60000;
};

// "Servidor: em dia", "Servidor: 1 leitura a enviar", "Servidor: 1.234 leituras a enviar".
QString textoPendentes(qint64 leituras);

class Encaminhador : public QObject
{
    Q_OBJECT
public:
    explicit Encaminhador(const OpcoesEncaminhador &opcoes, QObject *parent = nullptr);
    ~Encaminhador() override;

public Q_SLOTS:
    void inicia();
    // A reading or an exchange was stored locally: look now, unless waiting for the server.
    void avisa();

Q_SIGNALS:
    // The state for the status bar, when it changes.
    void estado(const QString &texto);
    // A batch committed on the server: the high-water marks now there.
    void loteEnviado(qint64 leitura, qint64 troca);

private:
    struct Item
    {
        qint64 estacao = 0; // local id
        qint64 codigo = 0;
        QString titulo, unidade, linha;
        int posicao = 0, forma = 0;
    };
    struct Estacao
    {
        qint64 codigo = 0;
        QString arquivo, letra, ident;
        QList<qint64> itens; // local ids
    };

    // Stations a batch brings that the server may not know yet.
    struct EstacoesNovas
    {
        ListaPg codigo, arquivo, letra, ident;
        QList<qint64> codigos;
        void adiciona(const Estacao &e);
        bool insere(QSqlQuery &q, QString *erro) const;
    };

    // A batch of readings on its way (encaminhador_leituras.cpp).
    struct LoteLeituras;

    void ciclo();
    bool abreServidor(QString *erro);
    void fechaServidor();
    bool atualizaCadastro(QString *erro);
    // One batch of readings (and one of exchanges); resta tells whether more wait.
    bool enviaLeituras(bool *resta, QString *erro);
    bool leValores(LoteLeituras &lote, QString *erro);
    bool leParametros(LoteLeituras &lote, QString *erro);
    void listaCadastroNovo(LoteLeituras &lote);
    bool gravaLeituras(LoteLeituras &lote, QString *erro);
    bool enviaTrocas(bool *resta, QString *erro);
    // Alarms begun, ended or acknowledged since the last batch (encaminhador_alarmes.cpp).
    bool enviaAlarmes(bool *resta, QString *erro);
    // After a batch committed: its stations are on the server; the marks are told.
    void loteConcluido(const EstacoesNovas &estacoesNovas);
    bool garanteMesesDe(qint64 deMs, qint64 ateMs, QString *erro);
    bool pendentes(qint64 *leituras, QString *erro);
    // "Servidor inacessível: <why> — 123 leituras a enviar".
    QString inacessivel(const QString &erro);
    void publica(const QString &texto);
    void falhou(const QString &texto);

    OpcoesEncaminhador m_opcoes;
    std::unique_ptr<LotesEncaminhamento> m_local; // read only through leituras/
    QString m_nomeServidor;
    QTimer *m_timer = nullptr;
    int m_pausaMs = 0; // > 0 while waiting to retry
    QString m_estado;

    qint64 m_programa = 0; // the program's number on the server
    qint64 m_leituraEnviada = 0, m_trocaEnviada = 0;
    qint64 m_alarmeEnviado = 0;        // the last alarm change the server holds
    QHash<qint64, Estacao> m_estacoes; // by local id
    QHash<qint64, Item> m_itens;       // by local id
    qint64 m_ultimoItem = 0;
    bool m_semCopia = false; // the last COPY failed: the next batch goes by INSERT
    bool m_repete = false;   // ... and the connection is sound: try it again at once
    QSet<qint64> m_estacoesNoServidor, m_itensNoServidor, m_mesesNoServidor; // known in this connection
};

// The program's forwarder as the main window holds it: started, restarted or stopped from the
// preferences file; its state arrives on the window's thread.
class ServidorLeituras : public QObject
{
    Q_OBJECT
public:
    // pasta: the program's folder (its identity file and, by default, the local database);
    // arquivoPreferencias: "QLM-preferencias.ini".
    ServidorLeituras(const QString &pasta, const QString &arquivoPreferencias, QObject *parent = nullptr);
    ~ServidorLeituras() override;

    // The local database the readings go to, when it is not the folder's usual one.
    void setBancoLocal(const QString &caminho);
    // Reads the preferences again and starts, restarts or stops the forwarder.
    void aplica();
    // Stops the forwarder without waiting for a batch in flight (the destructor waits a little).
    void para();
    // Tuning for tests and benchmarks; the next aplica() uses it.
    void setOpcoes(const OpcoesEncaminhador &base);

    bool ativo() const;
    ConfigServidor config() const { return m_config; }
    // The last state; empty when readings are kept only here.
    QString estadoAtual() const { return m_estado; }

public Q_SLOTS:
    // Wire to the local database's leituraGravada / parametrosGravados / trocaGravada.
    void avisa();

Q_SIGNALS:
    void estado(const QString &texto);
    void loteEnviado(qint64 leitura, qint64 troca);
    void avisoEncaminhador();

private:
    QString m_pasta, m_preferencias, m_bancoLocal;
    OpcoesEncaminhador m_base;
    ConfigServidor m_config;
    QThread *m_linha = nullptr;
    QList<QPointer<QThread>> m_encerrando; // stopped, maybe still ending a batch
    int m_geracao = 0;                     // which forwarder's signals count
    QString m_estado;
};
