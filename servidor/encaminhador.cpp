/*
 * Sends the local database's readings to the server on a single-shot timer. Each cycle opens the
 * local batches, brings the station and item register up to date, connects if needed, and sends
 * readings, then trocas, then alarms. The server's row for this program holds the marks where
 * sending resumes, and they are read again on every new connection. The sets of stations, items
 * and months known to be on the server last only as long as that connection. A failure waits with
 * a doubling pause, a cycle that leaves work runs the next one at once, and otherwise the next
 * cycle waits intervaloMs.
 */
#include "servidor/encaminhador.h"

#include "leituras/lotesencaminhamento.h"
#include "servidor/codigoservidor.h"
#include "servidor/conexaoservidor.h"
#include "servidor/encaminhador_p.h"
#include "servidor/esquemaservidor.h"
#include "servidor/listapg.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

// Numbers connection names, so every forwarder registers its own.
QAtomicInteger<quint64> g_conexoes;

QString nomeConexao(const char *tipo)
{
    return QStringLiteral("qlm-encaminhador-%1-%2").arg(QLatin1String(tipo)).arg(g_conexoes.fetchAndAddRelaxed(1));
}

// The UTC month of a time in ms, as a number (year * 12 + month).
qint64 mes(qint64 ms)
{
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date();
    return qint64(d.year()) * 12 + d.month() - 1;
}

} // namespace

bool encaminhador::executa(QSqlQuery &q, QString *erro)
{
    if (q.exec())
        return true;
    *erro = motivoErro(q.lastError());
    return false;
}

// Binds programa first when it is given, then each list's literal as one array parameter, so the
// placeholders in sql must follow that order.
bool encaminhador::insere(QSqlQuery &q, const QString &sql, std::optional<qint64> programa,
                          std::initializer_list<const ListaPg *> listas, QString *erro)
{
    q.prepare(sql);
    if (programa)
        q.addBindValue(*programa);
    for (const ListaPg *l : listas)
        q.addBindValue(l->literal());
    return executa(q, erro);
}

// Runs corpo inside a transaction on db; when corpo returns false, a rollback is tried and erro
// holds whatever corpo left there.
bool encaminhador::emTransacao(QSqlDatabase &db, QString *erro, const std::function<bool(QSqlQuery &)> &corpo)
{
    if (!db.transaction()) {
        *erro = motivoErro(db.lastError());
        return false;
    }
    bool ok;
    {
        QSqlQuery q(db);
        ok = corpo(q);
    }
    if (!ok) {
        // A connection the server dropped has no transaction left to end.
        if (db.isOpen())
            db.rollback();
        return false;
    }
    if (!db.commit()) {
        *erro = motivoErro(db.lastError());
        return false;
    }
    return true;
}

bool encaminhador::marca(QSqlQuery &q, const char *coluna, qint64 ultima, qint64 programa, QString *erro)
{
    // GREATEST keeps a mark from ever moving back; coluna goes into the SQL text exactly as given.
    q.prepare(QStringLiteral("UPDATE qlm.programa SET %1 = GREATEST(%1, ?), visto = now() WHERE programa = ?")
                  .arg(QLatin1String(coluna)));
    q.addBindValue(ultima);
    q.addBindValue(programa);
    return executa(q, erro);
}

QString encaminhador::erroLocal(const QSqlError &erro)
{
    // ciclo recognises local failures by this prefix and strips its 6 characters before showing
    // the message.
    return QStringLiteral("local:") + motivoErro(erro);
}

using encaminhador::executa;

QString textoPendentes(qint64 leituras)
{
    if (leituras <= 0)
        return QStringLiteral("Servidor: em dia");
    // Brazilian digit grouping: 12345 is shown as 12.345.
    const QString n = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(leituras);
    return leituras == 1 ? QStringLiteral("Servidor: 1 leitura a enviar")
                         : QStringLiteral("Servidor: %1 leituras a enviar").arg(n);
}

Encaminhador::Encaminhador(const OpcoesEncaminhador &opcoes, QObject *parent)
    : QObject(parent), m_opcoes(opcoes), m_local(std::make_unique<LotesEncaminhamento>(opcoes.bancoLocal)),
      m_nomeServidor(nomeConexao("servidor")), m_timer(new QTimer(this))
{
    // Single-shot: every cycle schedules the next one itself.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Encaminhador::ciclo);
}

Encaminhador::~Encaminhador()
{
    fechaServidor();
}

void Encaminhador::EstacoesNovas::adiciona(const Estacao &e)
{
    // Keeps codigos and the four column lists in step, one entry per station, so unnest pairs them
    // row by row.
    codigos.append(e.codigo);
    codigo.numero(e.codigo);
    arquivo.texto(e.arquivo);
    letra.texto(e.letra);
    ident.texto(e.ident);
}

bool Encaminhador::EstacoesNovas::insere(QSqlQuery &q, QString *erro) const
{
    // An empty set sends nothing and counts as done; ON CONFLICT DO NOTHING lets through a station
    // that another program has already sent.
    return codigos.isEmpty() ||
           encaminhador::insere(
               q,
               QStringLiteral("INSERT INTO qlm.estacao (estacao, arquivo, letra, ident) SELECT * FROM "
                              "unnest(CAST(? AS bigint[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS "
                              "text[])) ON CONFLICT DO NOTHING"),
               std::nullopt, {&codigo, &arquivo, &letra, &ident}, erro);
}

void Encaminhador::loteConcluido(const EstacoesNovas &estacoesNovas)
{
    // Later batches on this connection then skip these stations.
    for (const qint64 c : std::as_const(estacoesNovas.codigos))
        m_estacoesNoServidor.insert(c);
    Q_EMIT loteEnviado(m_leituraEnviada, m_trocaEnviada);
}

void Encaminhador::inicia()
{
    // Zero delay: the first cycle runs once control returns to the event loop.
    m_timer->start(0);
}

void Encaminhador::avisa()
{
    // During a pause after a failure the nudge is ignored, so the pause runs its course;
    // remainingTime is -1 for a stopped timer and 0 only for one already due.
    if (m_pausaMs == 0 && m_timer->remainingTime() != 0)
        m_timer->start(0);
}

void Encaminhador::publica(const QString &texto)
{
    // Emits only on change, so repeated cycles do not resend the same status line.
    if (texto == m_estado)
        return;
    m_estado = texto;
    Q_EMIT estado(texto);
}

void Encaminhador::falhou(const QString &texto)
{
    publica(texto);
    // With, say, a first pause of 1 000 ms and a maximum of 60 000 ms, successive failures wait 1
    // 000, 2 000, 4 000 … 32 000 ms, then 60 000 ms each time after that.
    m_pausaMs = m_pausaMs == 0 ? m_opcoes.pausaInicialMs : std::min(m_pausaMs * 2, m_opcoes.pausaMaximaMs);
    m_timer->start(m_pausaMs);
}

void Encaminhador::ciclo()
{
    QString erro;
    // No local database yet: nothing was read, so nothing waits.
    if (!m_local->existe()) {
        // Clears any pause, as a successful cycle would.
        m_pausaMs = 0;
        publica(textoPendentes(0));
        m_timer->start(m_opcoes.intervaloMs);
        return;
    }
    // The local side is read before the server is reached, so a local fault is reported as such
    // and not as an unreachable server.
    if (!m_local->abre(&erro) || !atualizaCadastro(&erro)) {
        falhou(QStringLiteral("Servidor: banco local ilegível: ") + erro);
        return;
    }
    if (!abreServidor(&erro)) {
        // Removes the half-open connection, so the next cycle connects afresh.
        fechaServidor();
        falhou(inacessivel(erro));
        return;
    }
    bool restaLeituras = false, restaTrocas = false, restaAlarmes = false;
    bool local = false;
    // Cleared here, so only a send in this cycle can ask for the immediate retry below.
    m_repete = false;
    // Alarms after the readings that began and ended them.
    if (!enviaLeituras(&restaLeituras, &erro) || !enviaTrocas(&restaTrocas, &erro) ||
        !enviaAlarmes(&restaAlarmes, &erro)) {
        // A COPY the server refused on a sound connection (rows already there): the same batch
        // again at once, by INSERT.
        if (m_repete) {
            m_timer->start(0);
            return;
        }
        // A failed query of the local database leaves the server connection sound.
        local = erro.startsWith(QLatin1String("local:"));
        if (!local)
            fechaServidor();
        falhou(local ? QStringLiteral("Servidor: banco local ilegível: ") + erro.mid(6) : inacessivel(erro));
        return;
    }
    // Success ends any pause.
    m_pausaMs = 0;
    qint64 n = 0;
    if (!pendentes(&n, &erro)) {
        falhou(QStringLiteral("Servidor: banco local ilegível: ") + erro);
        return;
    }
    publica(textoPendentes(n));
    // Work left of any kind runs the next cycle at once; otherwise the next cycle waits
    // intervaloMs.
    m_timer->start(restaLeituras || restaTrocas || restaAlarmes ? 0 : m_opcoes.intervaloMs);
}

bool Encaminhador::abreServidor(QString *erro)
{
    // A registered name counts as open; ciclo removes it after a server-side failure.
    if (QSqlDatabase::contains(m_nomeServidor))
        return true;
    QSqlDatabase db = preparaConexao(m_opcoes.servidor, m_nomeServidor);
    if (!db.open()) {
        *erro = motivoErro(db.lastError());
        return false;
    }
    if (!garanteEsquemaServidor(db, erro))
        return false;
    // The program's row, and what the server already holds of it: that, not a local note, is
    // where sending resumes.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO qlm.programa (uuid, banco) VALUES (CAST(? AS uuid), ?) "
                             "ON CONFLICT (uuid, banco) DO UPDATE SET visto = now() "
                             "RETURNING programa, leitura_enviada, troca_enviada, alarme_enviado"));
    q.addBindValue(m_opcoes.programa.toString(QUuid::WithoutBraces));
    // The row is keyed by the program's uuid and the local database's file name, so one program
    // with two local databases keeps two sets of marks.
    q.addBindValue(QFileInfo(m_opcoes.bancoLocal).fileName());
    if (!executa(q, erro))
        return false;
    if (!q.next()) {
        *erro = QStringLiteral("o servidor não devolveu o registro do programa");
        return false;
    }
    // These marks replace whatever the previous connection held.
    m_programa = q.value(0).toLongLong();
    m_leituraEnviada = q.value(1).toLongLong();
    m_trocaEnviada = q.value(2).toLongLong();
    m_alarmeEnviado = q.value(3).toLongLong();
    return true;
}

void Encaminhador::fechaServidor()
{
    // These sets describe what the server held on this connection; once emptied, they are checked
    // again on the next connection.
    m_estacoesNoServidor.clear();
    m_itensNoServidor.clear();
    m_mesesNoServidor.clear();
    if (QSqlDatabase::contains(m_nomeServidor)) {
        QSqlDatabase::database(m_nomeServidor, false).close();
        QSqlDatabase::removeDatabase(m_nomeServidor);
    }
}

bool Encaminhador::atualizaCadastro(QString *erro)
{
    QList<EstacaoLocal> estacoes;
    QList<ItemLocal> itens;
    QSqlError e;
    // Stations are read in full on each call, but items only past m_ultimoItem.
    if (!m_local->estacoes(&estacoes, &e) || !m_local->itens(m_ultimoItem, &itens, &e)) {
        *erro = motivoErro(e);
        return false;
    }
    for (const EstacaoLocal &l : std::as_const(estacoes)) {
        if (m_estacoes.contains(l.id))
            continue;
        Estacao est;
        // Backslashes become slashes first, so a Windows path yields its file name on any system;
        // the code is then computed from that name.
        est.arquivo = QFileInfo(QString(l.chave.arquivo).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        est.letra = l.chave.letra;
        est.ident = l.chave.ident;
        est.codigo = codigoEstacao(ChaveEstacao{est.arquivo, est.letra, est.ident});
        m_estacoes.insert(l.id, est);
    }
    for (const ItemLocal &l : std::as_const(itens)) {
        auto est = m_estacoes.find(l.estacao);
        // An item whose station is unknown stops the update here; m_ultimoItem has moved only past
        // the items before it, so the next call reads this item again.
        if (est == m_estacoes.end()) {
            *erro = QStringLiteral("item %1 de uma estação desconhecida").arg(l.id);
            return false;
        }
        Item it;
        it.estacao = l.estacao;
        it.titulo = l.titulo;
        it.unidade = l.unidade;
        it.posicao = l.posicao;
        it.forma = l.forma;
        it.linha = l.linha;
        it.codigo = codigoItem(est->codigo, it.linha);
        est->itens.append(l.id);
        m_itens.insert(l.id, it);
        m_ultimoItem = l.id;
    }
    return true;
}

bool Encaminhador::garanteMesesDe(qint64 deMs, qint64 ateMs, QString *erro)
{
    QSqlDatabase db = QSqlDatabase::database(m_nomeServidor, false);
    // The first month not yet known triggers one garanteMeses call for the whole range; all its
    // months are then recorded and the loop ends. A three-month range with only the middle month
    // unknown costs one call.
    for (qint64 m = mes(deMs); m <= mes(ateMs); ++m) {
        if (m_mesesNoServidor.contains(m))
            continue;
        // Its own short transaction: creating a partition locks the parent table, and a batch
        // must not hold that lock against the other programs.
        if (!garanteMeses(db, deMs, ateMs, erro))
            return false;
        for (qint64 k = mes(deMs); k <= mes(ateMs); ++k)
            m_mesesNoServidor.insert(k);
        break;
    }
    return true;
}

QString Encaminhador::inacessivel(const QString &erro)
{
    // What waits for the server, counted locally: how much a long outage holds back.
    QString texto = QStringLiteral("Servidor inacessível: ") + erro;
    qint64 n = 0;
    QString falha;
    // With 3 readings waiting, " — 3 leituras a enviar" is appended; if the count fails, the
    // message carries only the error.
    if (pendentes(&n, &falha) && n > 0)
        texto += QStringLiteral(" — ") + textoPendentes(n).mid(QStringLiteral("Servidor: ").size());
    return texto;
}

bool Encaminhador::pendentes(qint64 *leituras, QString *erro)
{
    QSqlError e;
    // Readings past m_leituraEnviada, the mark read from the server when connecting, are the ones
    // still to send.
    if (m_local->contaLeituras(m_leituraEnviada, leituras, &e))
        return true;
    *erro = motivoErro(e);
    return false;
}
