/*
 * Answers the trend window's and the export's questions from the server's qlm tables, over one Qt
 * connection per object. abre creates or reopens the connection named m_nome, and every query
 * method then takes that connection without opening it, so abre must succeed first. Stations are
 * matched by the code codigoEstacao computes from the key, the same function the forwarder uses.
 * Times travel as UTC ms and the server converts them in both directions. Any failure gives an
 * empty or absent answer and leaves the reason in m_erro.
 */
#include "servidor/consultaservidor.h"

#include "servidor/codigoservidor.h"
#include "servidor/conexaoservidor.h"
#include "leituras/tendencia.h"

#include <QAtomicInteger>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Numbers the connection names, so several objects on any threads each register a distinct one.
QAtomicInteger<quint64> g_consultas;

// A timestamptz as UTC ms, computed by the server so that no time zone is involved.
constexpr auto kMs = "CAST(round(extract(epoch FROM %1) * 1000) AS bigint)";

QString ms(const char *coluna)
{
    return QString::fromLatin1(kMs).arg(QLatin1String(coluna));
}

QString instante()
{
    // The reverse conversion: a bound count of ms back to a timestamptz, so 1500 becomes the epoch
    // plus 1.5 s.
    return QStringLiteral("timestamptz 'epoch' + CAST(? AS bigint) * interval '1 ms'");
}
} // namespace

ConsultaServidor::ConsultaServidor(const ConfigServidor &config)
    : m_config(config), m_nome(QStringLiteral("qlm-consulta-%1").arg(g_consultas.fetchAndAddRelaxed(1)))
{
}

ConsultaServidor::~ConsultaServidor()
{
    // The prepared query holds the connection, so it goes first and removeDatabase finds the
    // connection unused.
    m_serie.reset();
    if (QSqlDatabase::contains(m_nome)) {
        QSqlDatabase::database(m_nome, false).close();
        QSqlDatabase::removeDatabase(m_nome);
    }
}

bool ConsultaServidor::abre()
{
    // A connection the server dropped keeps its name, and open is tried on it again.
    QSqlDatabase db =
        QSqlDatabase::contains(m_nome) ? QSqlDatabase::database(m_nome, false) : preparaConexao(m_config, m_nome);
    if (db.isOpen() || db.open())
        return true;
    m_erro = motivoErro(db.lastError());
    return false;
}

QList<ChaveEstacao> ConsultaServidor::estacoes()
{
    QList<ChaveEstacao> r;
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    // A failure also returns an empty list; m_erro then holds the reason.
    if (!q.exec(QStringLiteral("SELECT arquivo, letra, ident FROM qlm.estacao ORDER BY arquivo, letra, ident"))) {
        m_erro = motivoErro(q.lastError());
        return r;
    }
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return r;
}

QList<ItemRegistrado> ConsultaServidor::itens(const ChaveEstacao &estacao)
{
    QList<ItemRegistrado> r;
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    // First and last time seen: the ends of the item's key range, one index probe each.
    q.prepare(QStringLiteral("SELECT i.item, i.titulo, i.unidade, i.forma, i.posicao, i.linha, "
                             "(SELECT %1 FROM qlm.valor v WHERE v.estacao = i.estacao AND v.item = i.item "
                             "ORDER BY v.instante LIMIT 1), "
                             "(SELECT %2 FROM qlm.valor v WHERE v.estacao = i.estacao AND v.item = i.item "
                             "ORDER BY v.instante DESC LIMIT 1) "
                             "FROM qlm.item i WHERE i.estacao = ? ORDER BY i.posicao, i.titulo, i.item")
                  .arg(ms("v.instante"), ms("v.instante")));
    // The station is matched by its code, so the key's file name may carry any folder or letter
    // case that nomeBaseEstacao folds away.
    q.addBindValue(codigoEstacao(estacao));
    if (!q.exec()) {
        m_erro = motivoErro(q.lastError());
        return r;
    }
    while (q.next()) {
        ItemRegistrado it;
        it.id = q.value(0).toLongLong();
        it.titulo = q.value(1).toString();
        it.unidade = q.value(2).toString();
        it.forma = q.value(3).toInt();
        it.posicao = q.value(4).toInt();
        it.linha = q.value(5).toString();
        // An item with no values yet gets NULL from both subqueries, which reads as 0.
        it.primeiro = q.value(6).toLongLong();
        it.ultimo = q.value(7).toLongLong();
        r.append(it);
    }
    return r;
}

QList<PontoSerie> ConsultaServidor::serie(const ChaveEstacao &estacao, qint64 item, qint64 de, qint64 ate)
{
    QList<PontoSerie> r;
    // Prepared on first use and then kept; every call binds it again in placeholder order:
    // estacao, item, de, ate.
    if (!m_serie) {
        m_serie = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_nome, false));
        m_serie->setForwardOnly(true);
        if (!m_serie->prepare(QStringLiteral("SELECT %1, numero FROM qlm.valor WHERE estacao = ? AND item = ? AND "
                                             "instante BETWEEN %2 AND %2 ORDER BY instante")
                                  .arg(ms("instante"), instante()))) {
            m_erro = motivoErro(m_serie->lastError());
            m_serie.reset();
            return r;
        }
    }
    QSqlQuery &q = *m_serie;
    q.addBindValue(codigoEstacao(estacao));
    q.addBindValue(item);
    q.addBindValue(de);
    q.addBindValue(ate);
    if (!q.exec()) {
        m_erro = motivoErro(q.lastError());
        m_serie.reset(); // prepared again on a connection opened again
        return r;
    }
    while (q.next()) {
        PontoSerie p;
        p.instante = q.value(0).toLongLong();
        // A NULL number leaves valor unset.
        if (!q.value(1).isNull())
            p.valor = q.value(1).toDouble();
        r.append(p);
    }
    // finish releases the result set but keeps the prepared statement for the next call.
    q.finish();
    return r;
}

QList<QList<PontoSerie>> ConsultaServidor::series(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de,
                                                  qint64 ate)
{
    QList<QList<PontoSerie>> r;
    for (const qint64 item : itens)
        r.append(serie(estacao, item, de, ate));
    return r;
}

QList<Agregado> ConsultaServidor::agregados(const ChaveEstacao &estacao, qint64 item, qint64 passo, qint64 de,
                                            qint64 ate)
{
    QList<Agregado> r;
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT inicio, contagem, nulos, soma, minimo, maximo, primeiro, t_primeiro, ultimo, "
                             "t_ultimo FROM qlm.agregado WHERE estacao = ? AND item = ? AND passo = ? AND inicio > ? "
                             "AND inicio <= ? ORDER BY inicio"));
    q.addBindValue(codigoEstacao(estacao));
    q.addBindValue(item);
    q.addBindValue(passo);
    // The buckets that start after de − passo are the ones whose span reaches into de: with passo
    // 3 600 000 and de at 10:30, the 10:00 bucket is kept and the 9:00 one is not.
    q.addBindValue(de - passo);
    q.addBindValue(ate);
    if (!q.exec()) {
        m_erro = motivoErro(q.lastError());
        return r;
    }
    while (q.next()) {
        Agregado a;
        a.item = item;
        a.passo = passo;
        a.inicio = q.value(0).toLongLong();
        a.contagem = q.value(1).toLongLong();
        a.nulos = q.value(2).toLongLong();
        // t_primeiro and t_ultimo are stored as offsets from the bucket's start; when contagem is
        // 0 the value fields keep their defaults.
        if (a.contagem > 0) {
            a.soma = q.value(3).toDouble();
            a.minimo = q.value(4).toDouble();
            a.maximo = q.value(5).toDouble();
            a.primeiro = q.value(6).toDouble();
            a.tPrimeiro = a.inicio + q.value(7).toLongLong();
            a.ultimo = q.value(8).toDouble();
            a.tUltimo = a.inicio + q.value(9).toLongLong();
        }
        r.append(a);
    }
    return r;
}

QList<SerieTendencia> ConsultaServidor::tendencia(const ChaveEstacao &estacao, const QList<qint64> &itens, qint64 de,
                                                  qint64 ate, int pixels)
{
    QList<SerieTendencia> r;
    for (const qint64 item : itens) {
        // The coarsest rollup is fetched first, and passoTendencia decides from it which step fits
        // the plot, or whether raw values do.
        const QList<Agregado> horas = agregados(estacao, item, kPassosAgregado.back(), de, ate);
        const qint64 passo = passoTendencia(de, ate, pixels, horas);
        // Zero means raw values: the series goes in with step 0.
        if (passo == 0) {
            r.append({serie(estacao, item, de, ate), 0});
            continue;
        }
        // When the chosen step is the coarsest one, the buckets already fetched are reused and no
        // second query is made.
        r.append({pontosAgregados(passo == kPassosAgregado.back() ? horas : agregados(estacao, item, passo, de, ate)),
                  passo});
    }
    return r;
}

std::optional<UltimaLeitura> ConsultaServidor::ultimaLeitura(const ChaveEstacao &estacao)
{
    // Two queries: first the station's newest reading of tipo 0, then its values matched by that
    // reading's program, number and instant.
    const qint64 codigo = codigoEstacao(estacao);
    QSqlDatabase db = QSqlDatabase::database(m_nome, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT programa, leitura, instante, %1 FROM qlm.leitura WHERE estacao = ? AND tipo = 0 "
                             "ORDER BY instante DESC LIMIT 1")
                  .arg(ms("instante")));
    q.addBindValue(codigo);
    if (!q.exec()) {
        m_erro = motivoErro(q.lastError());
        return std::nullopt;
    }
    // A station with no reading also gives nullopt, as a failure does; only a failure sets m_erro.
    if (!q.next())
        return std::nullopt;
    UltimaLeitura u;
    const qint64 programa = q.value(0).toLongLong();
    u.leitura = q.value(1).toLongLong();
    u.instante = q.value(3).toLongLong();
    // finish frees the first result before q is prepared again.
    q.finish();
    q.prepare(QStringLiteral("SELECT v.item, i.titulo, i.unidade, i.forma, i.posicao, i.linha, v.bruto, v.texto, "
                             "v.numero FROM qlm.item i JOIN qlm.valor v ON v.estacao = i.estacao AND v.item = i.item "
                             "AND v.instante = %1 AND v.programa = ? AND v.leitura = ? WHERE i.estacao = ? "
                             "ORDER BY i.posicao, i.item")
                  .arg(instante()));
    // Bound in placeholder order: the instant inside the JOIN comes before programa and leitura,
    // and the station in WHERE comes last.
    q.addBindValue(u.instante);
    q.addBindValue(programa);
    q.addBindValue(u.leitura);
    q.addBindValue(codigo);
    if (!q.exec()) {
        m_erro = motivoErro(q.lastError());
        return std::nullopt;
    }
    // The inner join leaves out any item that has no value in that reading.
    while (q.next()) {
        ValorLido v;
        v.item = q.value(0).toLongLong();
        v.titulo = q.value(1).toString();
        v.unidade = q.value(2).toString();
        v.forma = q.value(3).toInt();
        v.posicao = q.value(4).toInt();
        v.linha = q.value(5).toString();
        v.bruto = q.value(6).toString();
        v.texto = q.value(7).toString();
        if (!q.value(8).isNull())
            v.numero = q.value(8).toDouble();
        u.valores.append(v);
    }
    return u;
}

QList<AlarmeGravado> ConsultaServidor::alarmes(const ChaveEstacao &estacao, qint64 de, qint64 ate)
{
    QList<AlarmeGravado> r;
    QSqlQuery q(QSqlDatabase::database(m_nome, false));
    q.setForwardOnly(true);
    // An alarm overlaps [de, ate] when it began by ate and had not ended before de; an open alarm
    // (fim NULL) always passes the second test.
    q.prepare(QStringLiteral("SELECT alarme, tipo, titulo, linha, texto, %1, %2 FROM qlm.alarme WHERE estacao = ? "
                             "AND inicio <= %3 AND (fim IS NULL OR fim >= %3) ORDER BY inicio, programa, alarme")
                  .arg(ms("inicio"), ms("fim"), instante()));
    q.addBindValue(codigoEstacao(estacao));
    // ate is bound before de because the %3 placeholders appear in that order in the SQL.
    q.addBindValue(ate);
    q.addBindValue(de);
    if (!q.exec()) {
        m_erro = motivoErro(q.lastError());
        return r;
    }
    while (q.next()) {
        AlarmeGravado a;
        a.id = q.value(0).toLongLong();
        a.estacao = estacao;
        a.tipo = TipoAlarme(q.value(1).toInt());
        a.titulo = q.value(2).toString();
        a.linha = q.value(3).toString();
        a.texto = q.value(4).toString();
        a.inicio = q.value(5).toLongLong();
        // A NULL fim marks an alarm still active and leaves fim unset.
        if (!q.value(6).isNull())
            a.fim = q.value(6).toLongLong();
        r.append(a);
    }
    return r;
}
