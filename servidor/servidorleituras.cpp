#include "servidor/encaminhador.h"

#include "leituras/bancoleituras.h"
#include "servidor/configservidor.h"
#include "servidor/identidadeprograma.h"

#include <QDir>

ServidorLeituras::ServidorLeituras(const QString &pasta, const QString &arquivoPreferencias, QObject *parent)
    : QObject(parent), m_pasta(pasta), m_preferencias(arquivoPreferencias),
      m_bancoLocal(QDir(pasta).filePath(kArquivoLeituras))
{
}

ServidorLeituras::~ServidorLeituras()
{
    para();
    // At the end of the run a batch still on its way gets a moment to end. Should the server
    // still hold it then, the thread is left to end with the process rather than hold up the
    // close: the local database is only read, and the server drops the open transaction.
    for (const QPointer<QThread> &linha : std::as_const(m_encerrando)) {
        if (!linha)
            continue;
        if (linha->wait(3000))
            delete linha;
        else
            qWarning("QLM: o envio ao servidor ainda não terminou; o programa fecha sem esperá-lo");
    }
}

void ServidorLeituras::setBancoLocal(const QString &caminho)
{
    m_bancoLocal = caminho;
}

void ServidorLeituras::setOpcoes(const OpcoesEncaminhador &base)
{
    m_base = base;
}

bool ServidorLeituras::ativo() const
{
    return m_linha != nullptr;
}

void ServidorLeituras::avisa()
{
    Q_EMIT avisoEncaminhador();
}

void ServidorLeituras::para()
{
    if (!m_linha)
        return;
    // Never waits: a batch in flight ends on its own thread, and what it or its successor sends
    // twice the server keeps once. Nothing it says from now on is heard.
    ++m_geracao;
    disconnect(this, &ServidorLeituras::avisoEncaminhador, nullptr, nullptr);
    connect(m_linha, &QThread::finished, m_linha, &QObject::deleteLater);
    m_linha->quit();
    m_encerrando.removeAll(nullptr);
    m_encerrando.append(m_linha);
    m_linha = nullptr;
}

void ServidorLeituras::aplica()
{
    para();
    m_config = leConfigServidor(m_preferencias);
    if (!m_config.ativo) {
        if (!m_estado.isEmpty()) {
            m_estado.clear();
            Q_EMIT estado(m_estado);
        }
        return;
    }
    // The state of a former run says nothing of this one.
    m_estado.clear();
    OpcoesEncaminhador opcoes = m_base;
    opcoes.servidor = m_config;
    opcoes.bancoLocal = m_bancoLocal;
    QString erro;
    opcoes.programa = identidadePrograma(m_pasta, &erro);
    if (opcoes.programa.isNull()) {
        m_estado = QStringLiteral("Servidor: sem identidade do programa: ") + erro;
        Q_EMIT estado(m_estado);
        return;
    }
    m_linha = new QThread; // outlives this object while a batch ends (see para())
    m_linha->setObjectName(QStringLiteral("Encaminhador"));
    auto *encaminhador = new Encaminhador(opcoes);
    encaminhador->moveToThread(m_linha);
    // Deleted on its own thread as that ends, so its connections are closed where they were made.
    connect(m_linha, &QThread::finished, encaminhador, &QObject::deleteLater);
    connect(m_linha, &QThread::started, encaminhador, &Encaminhador::inicia);
    connect(this, &ServidorLeituras::avisoEncaminhador, encaminhador, &Encaminhador::avisa);
    const int geracao = m_geracao;
    connect(encaminhador, &Encaminhador::estado, this, [this, geracao](const QString &texto) {
        if (geracao != m_geracao)
            return;
        m_estado = texto;
        Q_EMIT estado(texto);
    });
    connect(encaminhador, &Encaminhador::loteEnviado, this, [this, geracao](qint64 leitura, qint64 troca) {
        if (geracao == m_geracao)
            Q_EMIT loteEnviado(leitura, troca);
    });
    m_linha->start();
}
