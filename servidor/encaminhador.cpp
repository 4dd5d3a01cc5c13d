#include "servidor/encaminhador.h"

#include "leituras/bancoleituras.h"
#include "leituras/esquema.h"
#include "servidor/codigoservidor.h"
#include "servidor/conexaoservidor.h"
#include "servidor/copiapg.h"
#include "servidor/esquemaservidor.h"
#include "servidor/identidadeprograma.h"
#include "servidor/listapg.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

QAtomicInteger<quint64> g_conexoes;

QString nomeConexao(const char *tipo)
{
    return QStringLiteral("qlm-encaminhador-%1-%2").arg(QLatin1String(tipo)).arg(g_conexoes.fetchAndAddRelaxed(1));
}

bool executa(QSqlQuery &q, QString *erro)
{
    if (q.exec())
        return true;
    *erro = motivoErro(q.lastError());
    return false;
}

// Prepares sql, binds the program's number (when given) and then the arrays, and runs it.
bool insere(QSqlQuery &q, const QString &sql, std::optional<qint64> programa,
            std::initializer_list<const ListaPg *> listas, QString *erro)
{
    q.prepare(sql);
    if (programa)
        q.addBindValue(*programa);
    for (const ListaPg *l : listas)
        q.addBindValue(l->literal());
    return executa(q, erro);
}

// corpo in one transaction of db; false when it or the commit failed (rolled back).
bool emTransacao(QSqlDatabase &db, QString *erro, const std::function<bool(QSqlQuery &)> &corpo)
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

// The UTC month of a time in ms, as a number (year * 12 + month).
qint64 mes(qint64 ms)
{
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date();
    return qint64(d.year()) * 12 + d.month() - 1;
}

} // namespace

QString textoPendentes(qint64 leituras)
{
    if (leituras <= 0)
        return QStringLiteral("Servidor: em dia");
    const QString n = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(leituras);
    return leituras == 1 ? QStringLiteral("Servidor: 1 leitura a enviar")
                         : QStringLiteral("Servidor: %1 leituras a enviar").arg(n);
}

Encaminhador::Encaminhador(const OpcoesEncaminhador &opcoes, QObject *parent)
    : QObject(parent), m_opcoes(opcoes), m_nomeLocal(nomeConexao("local")), m_nomeServidor(nomeConexao("servidor")),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Encaminhador::ciclo);
}

Encaminhador::~Encaminhador()
{
    fechaServidor();
    if (QSqlDatabase::contains(m_nomeLocal)) {
        QSqlDatabase::database(m_nomeLocal, false).close();
        QSqlDatabase::removeDatabase(m_nomeLocal);
    }
}

void Encaminhador::EstacoesNovas::adiciona(const Estacao &e)
{
    codigos.append(e.codigo);
    codigo.numero(e.codigo);
    arquivo.texto(e.arquivo);
    letra.texto(e.letra);
    ident.texto(e.ident);
}

bool Encaminhador::EstacoesNovas::insere(QSqlQuery &q, QString *erro) const
{
    return codigos.isEmpty() ||
           ::insere(q,
                    QStringLiteral("INSERT INTO qlm.estacao (estacao, arquivo, letra, ident) SELECT * FROM "
                                   "unnest(CAST(? AS bigint[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS "
                                   "text[])) ON CONFLICT DO NOTHING"),
                    std::nullopt, {&codigo, &arquivo, &letra, &ident}, erro);
}

void Encaminhador::inicia()
{
    m_timer->start(0);
}

void Encaminhador::avisa()
{
    if (m_pausaMs == 0 && m_timer->remainingTime() != 0)
        m_timer->start(0);
}

void Encaminhador::publica(const QString &texto)
{
    if (texto == m_estado)
        return;
    m_estado = texto;
    Q_EMIT estado(texto);
}

void Encaminhador::falhou(const QString &texto)
{
    publica(texto);
    m_pausaMs = m_pausaMs == 0 ? m_opcoes.pausaInicialMs : std::min(m_pausaMs * 2, m_opcoes.pausaMaximaMs);
    m_timer->start(m_pausaMs);
}

void Encaminhador::ciclo()
{
    QString erro;
    // No local database yet: nothing was read, so nothing waits.
    if (!QFileInfo::exists(m_opcoes.bancoLocal) && !QSqlDatabase::contains(m_nomeLocal)) {
        m_pausaMs = 0;
        publica(textoPendentes(0));
        m_timer->start(m_opcoes.intervaloMs);
        return;
    }
    if (!abreLocal(&erro) || !atualizaCadastro(&erro)) {
        falhou(QStringLiteral("Servidor: banco local ilegível: ") + erro);
        return;
    }
    if (!abreServidor(&erro)) {
        fechaServidor();
        falhou(QStringLiteral("Servidor inacessível: ") + erro);
        return;
    }
    bool restaLeituras = false, restaTrocas = false;
    bool local = false;
    m_repete = false;
    if (!enviaLeituras(&restaLeituras, &erro) || !enviaTrocas(&restaTrocas, &erro)) {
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
        falhou(local ? QStringLiteral("Servidor: banco local ilegível: ") + erro.mid(6)
                     : QStringLiteral("Servidor inacessível: ") + erro);
        return;
    }
    m_pausaMs = 0;
    qint64 n = 0;
    if (!pendentes(&n, &erro)) {
        falhou(QStringLiteral("Servidor: banco local ilegível: ") + erro);
        return;
    }
    publica(textoPendentes(n));
    m_timer->start(restaLeituras || restaTrocas ? 0 : m_opcoes.intervaloMs);
}

bool Encaminhador::abreLocal(QString *erro)
{
    if (QSqlDatabase::contains(m_nomeLocal))
        return true;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nomeLocal);
    db.setDatabaseName(m_opcoes.bancoLocal);
    // The program writes while this thread reads; WAL lets both go on, and a checkpoint may
    // hold the file for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    QSqlQuery q(db);
    if (!db.open() || !q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        *erro = motivoErro(db.isOpen() ? q.lastError() : db.lastError());
    } else if (q.value(0).toInt() > kVersaoEsquema) {
        *erro = QStringLiteral("versão %1 do banco, mais nova que a deste programa").arg(q.value(0).toInt());
    } else {
        return true;
    }
    q = QSqlQuery();
    db = QSqlDatabase();
    QSqlDatabase::database(m_nomeLocal, false).close();
    QSqlDatabase::removeDatabase(m_nomeLocal);
    return false;
}

bool Encaminhador::abreServidor(QString *erro)
{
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
                             "RETURNING programa, leitura_enviada, troca_enviada"));
    q.addBindValue(m_opcoes.programa.toString(QUuid::WithoutBraces));
    q.addBindValue(QFileInfo(m_opcoes.bancoLocal).fileName());
    if (!executa(q, erro))
        return false;
    if (!q.next()) {
        *erro = QStringLiteral("o servidor não devolveu o registro do programa");
        return false;
    }
    m_programa = q.value(0).toLongLong();
    m_leituraEnviada = q.value(1).toLongLong();
    m_trocaEnviada = q.value(2).toLongLong();
    return true;
}

void Encaminhador::fechaServidor()
{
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
    QSqlDatabase db = QSqlDatabase::database(m_nomeLocal, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, arquivo, letra, ident FROM estacao"));
    if (!executa(q, erro))
        return false;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (m_estacoes.contains(id))
            continue;
        Estacao e;
        e.arquivo = QFileInfo(q.value(1).toString().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        e.letra = q.value(2).toString();
        e.ident = q.value(3).toString();
        e.codigo = codigoEstacao(ChaveEstacao{e.arquivo, e.letra, e.ident});
        m_estacoes.insert(id, e);
    }
    // Items are only ever added: read the new ones.
    q.prepare(QStringLiteral("SELECT id, estacao, titulo, unidade, posicao, forma, linha FROM item WHERE id > ? "
                             "ORDER BY id"));
    q.addBindValue(m_ultimoItem);
    if (!executa(q, erro))
        return false;
    while (q.next()) {
        Item it;
        const qint64 id = q.value(0).toLongLong();
        it.estacao = q.value(1).toLongLong();
        it.titulo = q.value(2).toString();
        it.unidade = q.value(3).toString();
        it.posicao = q.value(4).toInt();
        it.forma = q.value(5).toInt();
        it.linha = q.value(6).toString();
        auto e = m_estacoes.find(it.estacao);
        if (e == m_estacoes.end()) {
            *erro = QStringLiteral("item %1 de uma estação desconhecida").arg(id);
            return false;
        }
        it.codigo = codigoItem(e->codigo, it.linha);
        e->itens.append(id);
        m_itens.insert(id, it);
        m_ultimoItem = id;
    }
    return true;
}

bool Encaminhador::garanteMesesDe(qint64 deMs, qint64 ateMs, QString *erro)
{
    QSqlDatabase db = QSqlDatabase::database(m_nomeServidor, false);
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

bool Encaminhador::enviaLeituras(bool *resta, QString *erro)
{
    QSqlDatabase local = QSqlDatabase::database(m_nomeLocal, false);
    QSqlDatabase db = QSqlDatabase::database(m_nomeServidor, false);
    struct Leitura
    {
        qint64 id, estacao, instante;
        int tipo;
    };
    QList<Leitura> lote;
    QString erroLocal;
    {
        QSqlQuery q(local);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id, estacao, instante, tipo FROM leitura WHERE id > ? ORDER BY id LIMIT ?"));
        q.addBindValue(m_leituraEnviada);
        q.addBindValue(m_opcoes.leiturasPorLote);
        if (!executa(q, &erroLocal)) {
            *erro = QStringLiteral("local:") + erroLocal;
            return false;
        }
        while (q.next())
            lote.append(
                {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toInt()});
    }
    *resta = lote.size() == m_opcoes.leiturasPorLote;
    if (lote.isEmpty())
        return true;
    if (!atualizaCadastro(&erroLocal)) {
        *erro = QStringLiteral("local:") + erroLocal;
        return false;
    }
    const qint64 primeira = lote.first().id, ultima = lote.last().id;
    QHash<qint64, const Leitura *> porId;
    QSet<qint64> estacoesVariaveis;
    qint64 de = lote.first().instante, ate = de;
    ListaPg lEstacao, lInstante, lLeitura, lTipo;
    for (const Leitura &l : lote) {
        if (!m_estacoes.contains(l.estacao)) {
            *erro = QStringLiteral("local:leitura %1 de uma estação desconhecida").arg(l.id);
            return false;
        }
        porId.insert(l.id, &l);
        if (l.tipo == 0)
            estacoesVariaveis.insert(l.estacao);
        de = std::min(de, l.instante);
        ate = std::max(ate, l.instante);
        lEstacao.numero(m_estacoes.value(l.estacao).codigo);
        lInstante.numero(l.instante);
        lLeitura.numero(l.id);
        lTipo.numero(qint64(l.tipo));
    }

    // Values: one range of the local key (item, leitura) per item of the stations read.
    std::vector<ValorServidor> valores;
    valores.reserve(size_t(lote.size()) * 64);
    {
        QSqlQuery q(local);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT leitura, bruto, texto, numero FROM valor WHERE item = ? AND leitura BETWEEN ? "
                                 "AND ?"));
        for (const qint64 idEstacao : std::as_const(estacoesVariaveis)) {
            const Estacao &e = m_estacoes[idEstacao];
            for (const qint64 idItem : e.itens) {
                q.bindValue(0, idItem);
                q.bindValue(1, primeira);
                q.bindValue(2, ultima);
                if (!executa(q, &erroLocal)) {
                    *erro = QStringLiteral("local:") + erroLocal;
                    return false;
                }
                const qint64 codigo = m_itens.value(idItem).codigo;
                while (q.next()) {
                    const Leitura *l = porId.value(q.value(0).toLongLong());
                    if (!l)
                        continue;
                    ValorServidor v{e.codigo, codigo, l->instante, l->id, std::nullopt, std::nullopt, std::nullopt};
                    const QVariant bruto = q.value(1), texto = q.value(2), numero = q.value(3);
                    if (!numero.isNull())
                        v.numero = numero.toDouble();
                    if (!texto.isNull())
                        v.texto = texto.toString();
                    if (!bruto.isNull())
                        v.bruto = bruto.toString();
                    valores.push_back(std::move(v));
                }
            }
        }
    }
    ListaPg pEstacao, pLeitura, pIndice, pInstante, pTitulo, pValor;
    {
        QSqlQuery q(local);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT leitura, indice, titulo, valor FROM parametro WHERE leitura BETWEEN ? AND ?"));
        q.addBindValue(primeira);
        q.addBindValue(ultima);
        if (!executa(q, &erroLocal)) {
            *erro = QStringLiteral("local:") + erroLocal;
            return false;
        }
        while (q.next()) {
            const Leitura *l = porId.value(q.value(0).toLongLong());
            if (!l)
                continue;
            pEstacao.numero(m_estacoes.value(l->estacao).codigo);
            pLeitura.numero(l->id);
            pIndice.numero(q.value(1).toLongLong());
            pInstante.numero(l->instante);
            pTitulo.texto(q.value(2).toString(), q.value(2).isNull());
            pValor.texto(q.value(3).toString(), q.value(3).isNull());
        }
    }

    // Stations and items the server may not know yet.
    EstacoesNovas estacoesNovas;
    ListaPg iEstacao, iItem, iTitulo, iUnidade, iPosicao, iForma, iLinha;
    QList<qint64> novosItens;
    QSet<qint64> estacoesLote;
    for (const Leitura &l : lote)
        estacoesLote.insert(l.estacao);
    for (const qint64 id : std::as_const(estacoesLote)) {
        const Estacao &e = m_estacoes[id];
        if (!m_estacoesNoServidor.contains(e.codigo))
            estacoesNovas.adiciona(e);
        for (const qint64 idItem : e.itens) {
            const Item &it = m_itens[idItem];
            if (m_itensNoServidor.contains(it.codigo))
                continue;
            novosItens.append(it.codigo);
            iEstacao.numero(e.codigo);
            iItem.numero(it.codigo);
            iTitulo.texto(it.titulo);
            iUnidade.texto(it.unidade);
            iPosicao.numero(qint64(it.posicao));
            iForma.numero(qint64(it.forma));
            iLinha.texto(it.linha);
        }
    }

    if (!garanteMesesDe(de, ate, erro))
        return false;
    const bool ok = emTransacao(db, erro, [&](QSqlQuery &q) {
        if (!estacoesNovas.insere(q, erro))
            return false;
        if (iItem.tamanho() > 0) {
            if (!insere(q,
                        QStringLiteral("INSERT INTO qlm.item (estacao, item, titulo, unidade, posicao, forma, linha) "
                                       "SELECT * FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS "
                                       "text[]), CAST(? AS text[]), CAST(? AS integer[]), CAST(? AS integer[]), "
                                       "CAST(? AS text[])) ON CONFLICT DO NOTHING"),
                        std::nullopt, {&iEstacao, &iItem, &iTitulo, &iUnidade, &iPosicao, &iForma, &iLinha}, erro))
                return false;
        }
        if (!insere(q,
                    QStringLiteral("INSERT INTO qlm.leitura (estacao, instante, programa, leitura, tipo) "
                                   "SELECT u.e, timestamptz 'epoch' + u.t * interval '1 ms', CAST(? AS integer), u.l, "
                                   "u.k FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS bigint[]), "
                                   "CAST(? AS smallint[])) AS u(e, t, l, k) ON CONFLICT DO NOTHING"),
                    m_programa, {&lEstacao, &lInstante, &lLeitura, &lTipo}, erro))
            return false;
        // The mark, locked until this batch commits: readings past it are not on the server, so
        // their values may go by COPY; a batch that overlaps it (a mark moved back by hand, a
        // COPY refused before) goes by INSERT ... ON CONFLICT DO NOTHING.
        q.prepare(QStringLiteral("SELECT leitura_enviada FROM qlm.programa WHERE programa = ? FOR UPDATE"));
        q.addBindValue(m_programa);
        if (!executa(q, erro))
            return false;
        const qint64 marca = q.next() ? q.value(0).toLongLong() : ultima;
        q.finish();
        if (valores.empty()) {
        } else if (marca < primeira && !m_semCopia) {
            if (!copiaValores(db, m_programa, valores, erro)) {
                m_semCopia = true;
                m_repete = db.isOpen();
                return false;
            }
        } else {
            ListaPg vEstacao, vItem, vInstante, vLeitura, vNumero, vTexto, vBruto;
            for (const ValorServidor &v : valores) {
                vEstacao.numero(v.estacao);
                vItem.numero(v.item);
                vInstante.numero(v.instante);
                vLeitura.numero(v.leitura);
                vNumero.numero(v.numero);
                vTexto.texto(v.texto.value_or(QString()), !v.texto);
                vBruto.texto(v.bruto.value_or(QString()), !v.bruto);
            }
            if (!insere(q,
                        QStringLiteral(
                            "INSERT INTO qlm.valor (estacao, item, instante, programa, leitura, numero, texto, bruto) "
                            "SELECT u.e, u.i, timestamptz 'epoch' + u.t * interval '1 ms', CAST(? AS integer), u.l, "
                            "u.n, u.x, u.b "
                            "FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS "
                            "bigint[]), "
                            "CAST(? AS float8[]), CAST(? AS text[]), CAST(? AS text[])) AS u(e, i, t, l, n, x, b) "
                            "ON CONFLICT DO NOTHING"),
                        m_programa, {&vEstacao, &vItem, &vInstante, &vLeitura, &vNumero, &vTexto, &vBruto}, erro))
                return false;
        }
        if (pLeitura.tamanho() > 0) {
            if (!insere(q,
                        QStringLiteral(
                            "INSERT INTO qlm.parametro (estacao, programa, leitura, indice, instante, titulo, valor) "
                            "SELECT u.e, CAST(? AS integer), u.l, u.k, timestamptz 'epoch' + u.t * interval '1 ms', "
                            "u.x, u.v "
                            "FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS integer[]), CAST(? AS "
                            "bigint[]), "
                            "CAST(? AS text[]), CAST(? AS text[])) AS u(e, l, k, t, x, v) ON CONFLICT DO NOTHING"),
                        m_programa, {&pEstacao, &pLeitura, &pIndice, &pInstante, &pTitulo, &pValor}, erro))
                return false;
        }
        q.prepare(QStringLiteral("UPDATE qlm.programa SET leitura_enviada = GREATEST(leitura_enviada, ?), visto = "
                                 "now() WHERE programa = ?"));
        q.addBindValue(ultima);
        q.addBindValue(m_programa);
        return executa(q, erro);
    });
    if (!ok)
        return false;
    m_leituraEnviada = ultima;
    m_semCopia = false;
    for (const qint64 c : std::as_const(estacoesNovas.codigos))
        m_estacoesNoServidor.insert(c);
    for (const qint64 c : std::as_const(novosItens))
        m_itensNoServidor.insert(c);
    Q_EMIT loteEnviado(m_leituraEnviada, m_trocaEnviada);
    return true;
}

bool Encaminhador::enviaTrocas(bool *resta, QString *erro)
{
    QSqlDatabase local = QSqlDatabase::database(m_nomeLocal, false);
    QSqlDatabase db = QSqlDatabase::database(m_nomeServidor, false);
    ListaPg tEstacao, tInstante, tTroca, tDuracao, tTipo, tComando, tEnviado, tRecebido, tResultado, tCodigo;
    EstacoesNovas estacoesNovas;
    qint64 ultima = 0, de = 0, ate = 0;
    QString erroLocal;
    {
        QSqlQuery q(local);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id, estacao, instante, duracao, tipo, comando, enviado, recebido, resultado, "
                                 "codigo FROM troca WHERE id > ? ORDER BY id LIMIT ?"));
        q.addBindValue(m_trocaEnviada);
        q.addBindValue(m_opcoes.trocasPorLote);
        if (!executa(q, &erroLocal)) {
            *erro = QStringLiteral("local:") + erroLocal;
            return false;
        }
        while (q.next()) {
            if (tTroca.tamanho() == 0)
                de = ate = q.value(2).toLongLong();
            ultima = q.value(0).toLongLong();
            // An exchange without a station (a modem command) goes under station 0.
            qint64 codigo = 0;
            if (!q.value(1).isNull()) {
                const qint64 idEstacao = q.value(1).toLongLong();
                if (!m_estacoes.contains(idEstacao) && !atualizaCadastro(&erroLocal)) {
                    *erro = QStringLiteral("local:") + erroLocal;
                    return false;
                }
                const Estacao e = m_estacoes.value(idEstacao);
                codigo = e.codigo;
                if (codigo != 0 && !m_estacoesNoServidor.contains(codigo) && !estacoesNovas.codigos.contains(codigo))
                    estacoesNovas.adiciona(e);
            }
            const qint64 instante = q.value(2).toLongLong();
            de = std::min(de, instante);
            ate = std::max(ate, instante);
            tEstacao.numero(codigo);
            tInstante.numero(instante);
            tTroca.numero(ultima);
            tDuracao.numero(q.value(3).toLongLong());
            tTipo.numero(q.value(4).toLongLong());
            tComando.texto(q.value(5).toString(), q.value(5).isNull());
            tEnviado.hex(q.value(6).toByteArray());
            tRecebido.hex(q.value(7).toByteArray());
            tResultado.numero(q.value(8).toLongLong());
            tCodigo.texto(q.value(9).toString(), q.value(9).isNull());
        }
    }
    *resta = tTroca.tamanho() == m_opcoes.trocasPorLote;
    if (tTroca.tamanho() == 0)
        return true;
    if (!garanteMesesDe(de, ate, erro))
        return false;
    const bool ok = emTransacao(db, erro, [&](QSqlQuery &q) {
        if (!estacoesNovas.insere(q, erro))
            return false;
        if (!insere(
                q,
                QStringLiteral(
                    "INSERT INTO qlm.troca (estacao, instante, programa, troca, duracao, tipo, comando, enviado, "
                    "recebido, "
                    "resultado, codigo) SELECT u.e, timestamptz 'epoch' + u.t * interval '1 ms', CAST(? AS integer), "
                    "u.n, "
                    "u.d, u.k, u.c, decode(u.s, 'hex'), decode(u.r, 'hex'), u.o, u.m FROM unnest(CAST(? AS bigint[]), "
                    "CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS integer[]), CAST(? AS smallint[]), CAST(? AS "
                    "text[]), "
                    "CAST(? AS text[]), CAST(? AS text[]), CAST(? AS smallint[]), CAST(? AS text[])) "
                    "AS u(e, t, n, d, k, c, s, r, o, m) ON CONFLICT DO NOTHING"),
                m_programa,
                {&tEstacao, &tInstante, &tTroca, &tDuracao, &tTipo, &tComando, &tEnviado, &tRecebido, &tResultado,
                 &tCodigo},
                erro))
            return false;
        q.prepare(QStringLiteral("UPDATE qlm.programa SET troca_enviada = GREATEST(troca_enviada, ?), visto = now() "
                                 "WHERE programa = ?"));
        q.addBindValue(ultima);
        q.addBindValue(m_programa);
        return executa(q, erro);
    });
    if (!ok)
        return false;
    m_trocaEnviada = ultima;
    for (const qint64 c : std::as_const(estacoesNovas.codigos))
        m_estacoesNoServidor.insert(c);
    Q_EMIT loteEnviado(m_leituraEnviada, m_trocaEnviada);
    return true;
}

bool Encaminhador::pendentes(qint64 *leituras, QString *erro)
{
    QSqlQuery q(QSqlDatabase::database(m_nomeLocal, false));
    q.prepare(QStringLiteral("SELECT count(*) FROM leitura WHERE id > ?"));
    q.addBindValue(m_leituraEnviada);
    if (!executa(q, erro) || !q.next())
        return false;
    *leituras = q.value(0).toLongLong();
    return true;
}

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
