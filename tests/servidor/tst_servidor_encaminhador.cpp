// The forwarder against a real PostgreSQL: a session's readings arrive once, new ones follow, an
// alarm's row arrives once and then each later state of it (ended, acknowledged), a lost answer or
// a restart sends nothing twice, a server stopped or a connection dropped in the
// middle of a batch loses and duplicates nothing, two programs forward at once, and a server that
// refuses or cannot be reached, or a local database that cannot be read, is reported while
// everything stays local.

#include "pgteste.h"

#include "leituras/alarmesbanco.h"
#include "servidor/encaminhador.h"
#include "servidor/esquemaservidor.h"
#include "servidor/identidadeprograma.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>

class TstServidorEncaminhador : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QLM_EXIGE_SERVIDOR(); }
    void sessaoChegaUmaVez();
    void alarmesChegamUmaVezPorEstado();
    void respostaPerdidaNaoDuplica();
    void servidorParadoNoMeioDoLote();
    void conexaoDerrubadaNoMeioDoLote();
    void doisProgramasAoMesmoTempo();
    void reconfiguradoNoMeioDoLote();
    void servidorInacessivel_data();
    void servidorInacessivel();
    void bancoLocalIlegivel();
    void somenteLocal();
};

namespace {

const ChaveEstacao kPoco{QStringLiteral("C:\\Dados\\POCO3.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
const ChaveEstacao kEta{QStringLiteral("/home/tec/ETA.dat"), QStringLiteral("C"), QStringLiteral("0420")};
const qint64 kFimDeJaneiro = QDateTime(QDate(2027, 1, 31), QTime(23, 50), QTimeZone::utc()).toMSecsSinceEpoch();

// A program: its folder, its local database and its forwarder.
struct Programa
{
    explicit Programa(const ConfigServidor &config, int leiturasPorLote = 250)
        : local(pasta.path()), servidor(pasta.path(), pasta.filePath(QStringLiteral("QLM-preferencias.ini")))
    {
        gravaConfigServidor(pasta.filePath(QStringLiteral("QLM-preferencias.ini")), config);
        OpcoesEncaminhador opcoes;
        opcoes.leiturasPorLote = leiturasPorLote;
        opcoes.alarmesPorLote = 7;
        opcoes.intervaloMs = 60000; // new rows come through avisa()
        opcoes.pausaInicialMs = 100;
        opcoes.pausaMaximaMs = 400;
        servidor.setOpcoes(opcoes);
    }
    QTemporaryDir pasta;
    BancoLocalTeste local;
    ServidorLeituras servidor;
};

// Another session of the test holds qlm.valor locked, so that a forwarder's batch waits in the
// middle (a slow server); a third one watches the forwarders' sessions.
class ValoresTravados
{
public:
    explicit ValoresTravados(BancoPgTeste &pg) : m_db(pg.db())
    {
        QString erro;
        m_ok = garanteEsquemaServidor(m_db, &erro) && m_db.transaction() &&
               QSqlQuery(m_db).exec("LOCK TABLE qlm.valor IN ACCESS EXCLUSIVE MODE");
        m_observador = QSqlDatabase::cloneDatabase(m_db, QStringLiteral("observador"));
        m_ok = m_ok && m_observador.open();
    }
    ~ValoresTravados()
    {
        m_observador.close();
        m_observador = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("observador"));
    }
    bool ok() const { return m_ok; }
    // The forwarders' sessions waiting on the lock.
    qint64 esperando()
    {
        return conta("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'QLM' AND "
                     "wait_event_type = 'Lock'");
    }
    // Drops every forwarder's connection, as a network or a server restart does.
    qint64 derruba()
    {
        return conta("SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                     "WHERE application_name = 'QLM') t");
    }
    bool solta() { return m_db.commit(); }

private:
    qint64 conta(const char *sql)
    {
        QSqlQuery q(m_observador);
        return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toLongLong() : -1;
    }
    QSqlDatabase m_db, m_observador;
    bool m_ok = false;
};

void gravaSessao(BancoLocalTeste &local, const ChaveEstacao &estacao, int leituras, int itens, qint64 inicio)
{
    for (int i = 0; i < leituras; ++i)
        local.gravaLeitura(leituraDe(estacao, inicio + i * 30000LL, itens, i));
}

// Item n of leituraDe in alarm (or out of it); a station's alarm when n is 0.
EventoAlarme alarme(EventoAlarme::Tipo evento, const ChaveEstacao &estacao, int n, qint64 instante)
{
    EventoAlarme ev;
    ev.evento = evento;
    ev.estacao = estacao;
    ev.instante = instante;
    if (n == 0) {
        ev.tipo = TipoAlarme::SemResposta;
        ev.texto = kTextoSemResposta;
        return ev;
    }
    ev.titulo = QStringLiteral("Item %1").arg(n);
    ev.linha = QStringLiteral("\"Item %1\",\"m\", %2, 1").arg(n).arg(n);
    ev.texto = QStringLiteral("Baixo");
    return ev;
}

QStringList linhas(const QSqlDatabase &db, const QString &sql)
{
    QStringList r;
    QSqlQuery q(db);
    if (!q.exec(sql))
        r << q.lastError().text();
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// Each alarm as "local id:end (ms, or -1):acknowledged by (or -)", here and on the server.
QStringList alarmesLocais(const BancoLocalTeste &local)
{
    return linhas(local.db(), QStringLiteral("SELECT id || ':' || coalesce(fim, -1) || ':' || "
                                             "coalesce(reconhecido_por, '-') FROM alarme ORDER BY id"));
}
QStringList alarmesNoServidor(BancoPgTeste &pg)
{
    return linhas(pg.db(), QStringLiteral("SELECT alarme || ':' || coalesce(round(extract(epoch FROM fim) * 1000)::"
                                          "bigint, -1) || ':' || coalesce(reconhecido_por, '-') FROM qlm.alarme "
                                          "ORDER BY alarme"));
}

} // namespace

void TstServidorEncaminhador::sessaoChegaUmaVez()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Programa p(pg.config());
    // 40 readings over a month's end, a parameters reading and three exchanges.
    LeituraVariaveis especial = leituraDe(kPoco, kFimDeJaneiro - 1000, 3, 0);
    especial.valores[1].bruto = QStringLiteral("");
    especial.valores[1].texto = QStringLiteral("Sem Registro");
    especial.valores[2].bruto = QStringLiteral("ABC");
    especial.valores[2].texto = QStringLiteral("ABC");
    p.local.gravaLeitura(especial);
    gravaSessao(p.local, kPoco, 40, 3, kFimDeJaneiro);
    p.local.gravaParametros({kPoco,
                             kFimDeJaneiro + 5000,
                             {{1, QStringLiteral("Vazão máxima"), QStringLiteral("12.5")},
                              {2, QStringLiteral("Nível \"alto\""), QStringLiteral("3")}}});
    RegistroTroca troca;
    troca.estacao = kPoco;
    troca.comando = QStringLiteral("3,3,3,3");
    troca.enviado = QByteArray("\x05"
                               "B0001\r3,3,3,3\r",
                               15);
    troca.recebido = QByteArray("12.5/\x00\xff/\x03", 9);
    troca.instante = kFimDeJaneiro;
    troca.duracao = 612;
    p.local.gravaTroca(troca);
    troca.estacao = {};
    troca.tipo = TipoTroca::Discagem;
    troca.comando = QStringLiteral("ATDT5551234");
    troca.resultado = ResultadoTroca::FalhaDiscagem;
    troca.codigo = QStringLiteral("BUSY");
    p.local.gravaTroca(troca);
    const qint64 leiturasLocais = p.local.conta("leitura"), valoresLocais = p.local.conta("valor");

    QSignalSpy estados(&p.servidor, &ServidorLeituras::estado);
    p.servidor.aplica();
    QVERIFY(p.servidor.ativo());
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);

    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(42));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(3 + 40 * 3));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.estacao"), qint64(1));
    QCOMPARE(pg.valor("SELECT arquivo || ' ' || letra || ' ' || ident FROM qlm.estacao").toString(),
             QStringLiteral("POCO3.DAT B 0001"));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.item"), qint64(3));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor_2027_02"), qint64(3 * 20));
    // A reading's values as the page showed them: no number where there was none.
    QCOMPARE(pg.valor("SELECT coalesce(numero::text, 'nulo') || '|' || texto || '|' || coalesce(bruto, 'nulo') "
                      "FROM qlm.valor v JOIN qlm.item i USING (estacao, item) WHERE v.leitura = 1 ORDER BY i.posicao "
                      "OFFSET 1 LIMIT 1")
                 .toString(),
             QStringLiteral("nulo|Sem Registro|"));
    QCOMPARE(pg.valor("SELECT coalesce(numero::text, 'nulo') || '|' || texto FROM qlm.valor v JOIN qlm.item i "
                      "USING (estacao, item) WHERE v.leitura = 1 ORDER BY i.posicao OFFSET 2 LIMIT 1")
                 .toString(),
             QStringLiteral("nulo|ABC"));
    QCOMPARE(pg.valor("SELECT string_agg(titulo || '=' || valor, ';' ORDER BY indice) FROM qlm.parametro").toString(),
             QStringLiteral("Vazão máxima=12.5;Nível \"alto\"=3"));
    // The journal's bytes, byte for byte, and the dial without a station under station 0.
    QSqlQuery q(pg.db());
    QVERIFY(q.exec("SELECT enviado, recebido, estacao = 0, codigo FROM qlm.troca ORDER BY troca"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), QByteArray("\x05"
                                                  "B0001\r3,3,3,3\r",
                                                  15));
    QCOMPARE(q.value(1).toByteArray(), QByteArray("12.5/\x00\xff/\x03", 9));
    QCOMPARE(q.value(2).toBool(), false);
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toBool(), true);
    QCOMPARE(q.value(3).toString(), QStringLiteral("BUSY"));
    // Instants to the millisecond.
    QCOMPARE(pg.conta("SELECT round(extract(epoch FROM instante) * 1000)::bigint FROM qlm.leitura WHERE leitura = 1"),
             kFimDeJaneiro - 1000);
    // The program's row names it and its database file.
    QCOMPARE(pg.valor("SELECT uuid::text || ' ' || banco FROM qlm.programa").toString(),
             identidadePrograma(p.pasta.path()).toString(QUuid::WithoutBraces) + " QLM-leituras.db");

    // New readings follow when the local database says so.
    gravaSessao(p.local, kPoco, 5, 3, kFimDeJaneiro + 3600000);
    p.servidor.avisa();
    QTRY_COMPARE_WITH_TIMEOUT(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(47), 30000);
    QTRY_COMPARE(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"));

    // Nothing sent is removed here.
    QCOMPARE(p.local.conta("leitura"), leiturasLocais + 5);
    QCOMPARE(p.local.conta("valor"), valoresLocais + 15);
    QCOMPARE(p.local.conta("troca"), qint64(2));
    // Started again, it resumes from what the server holds: nothing is sent twice.
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(47));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.troca"), qint64(2));
}

void TstServidorEncaminhador::alarmesChegamUmaVezPorEstado()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Programa p(pg.config());
    gravaSessao(p.local, kPoco, 3, 3, kFimDeJaneiro);
    AlarmesBanco alarmes;
    alarmes.setConexao(p.local.db());
    using T = EventoAlarme::Tipo;
    // An item's alarm begun by reading 2, and "sem resposta" of a station never read.
    QVERIFY(alarmes.registra({alarme(T::Inicio, kPoco, 2, kFimDeJaneiro + 30000)}, 2));
    QVERIFY(alarmes.registra({alarme(T::Inicio, kEta, 0, kFimDeJaneiro + 45000)}));
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(alarmesNoServidor(pg), (QStringList{"1:-1:-", "2:-1:-"}), 30000);
    QCOMPARE(pg.valor("SELECT string_agg(e.letra || ' ' || a.texto || ' ' || coalesce(a.titulo, '-') || ' ' || "
                      "coalesce(a.leitura_inicio, -1) || ' ' || (i.item IS NOT NULL), '|' ORDER BY a.alarme) "
                      "FROM qlm.alarme a JOIN qlm.estacao e USING (estacao) LEFT JOIN qlm.item i USING (estacao, item)")
                 .toString(),
             QStringLiteral("B Baixo Item 2 2 true|C sem resposta - -1 false"));
    QCOMPARE(pg.conta("SELECT round(extract(epoch FROM inicio) * 1000)::bigint FROM qlm.alarme WHERE alarme = 1"),
             kFimDeJaneiro + 30000);

    // Ended by reading 3, then acknowledged: each change reaches the row already there.
    QVERIFY(alarmes.registra({alarme(T::Fim, kPoco, 2, kFimDeJaneiro + 60000)}, 3));
    QCOMPARE(alarmes.reconhece({2}, QStringLiteral("tecnico"), kFimDeJaneiro + 90000), 1);
    p.servidor.avisa();
    QTRY_COMPARE_WITH_TIMEOUT(alarmesNoServidor(pg),
                              (QStringList{QStringLiteral("1:%1:-").arg(kFimDeJaneiro + 60000), "2:-1:tecnico"}),
                              30000);
    QCOMPARE(pg.conta("SELECT leitura_fim FROM qlm.alarme WHERE alarme = 1"), qint64(3));
    QCOMPARE(pg.conta("SELECT round(extract(epoch FROM reconhecido) * 1000)::bigint FROM qlm.alarme WHERE alarme = 2"),
             kFimDeJaneiro + 90000);
    QTRY_COMPARE(pg.conta("SELECT alarme_enviado FROM qlm.programa"), qint64(4));

    // Everything sent again (an answer lost): no row doubles, none is written again.
    const QStringList versoes = linhas(pg.db(), "SELECT xmin::text FROM qlm.alarme ORDER BY alarme");
    p.servidor.para();
    QVERIFY(QSqlQuery(pg.db()).exec("UPDATE qlm.programa SET alarme_enviado = 0"));
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(pg.conta("SELECT alarme_enviado FROM qlm.programa"), qint64(4), 30000);
    QCOMPARE(alarmesNoServidor(pg), alarmesLocais(p.local));
    QCOMPARE(linhas(pg.db(), "SELECT xmin::text FROM qlm.alarme ORDER BY alarme"), versoes);
}

void TstServidorEncaminhador::respostaPerdidaNaoDuplica()
{
    // The server committed a batch but its answer was lost: the same rows come again, and the
    // server keeps each (program, reading) once.
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Programa p(pg.config(), 7);
    gravaSessao(p.local, kPoco, 30, 4, kFimDeJaneiro);
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);
    p.servidor.para();
    QSqlQuery(pg.db()).exec("UPDATE qlm.programa SET leitura_enviada = 10, troca_enviada = 0");
    QSignalSpy lotes(&p.servidor, &ServidorLeituras::loteEnviado);
    QSignalSpy estados(&p.servidor, &ServidorLeituras::estado);
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);
    QVERIFY(lotes.size() >= 3); // 20 readings again, 7 a batch
    // Rows already there are no reason to call the server unreachable.
    for (const QList<QVariant> &e : std::as_const(estados))
        QVERIFY2(!e.first().toString().startsWith(QStringLiteral("Servidor inacessível")),
                 qPrintable(e.first().toString()));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(30));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(120));
    QCOMPARE(pg.conta("SELECT leitura_enviada FROM qlm.programa"), qint64(30));
}

void TstServidorEncaminhador::servidorParadoNoMeioDoLote()
{
    if (qEnvironmentVariableIsEmpty("QLM_PG_DATA"))
        QSKIP("sem QLM_PG_DATA: o servidor não pode ser parado por este teste");
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    Programa p(pg.config(), 40);
    gravaSessao(p.local, kPoco, 1500, 12, kFimDeJaneiro);
    // 30 alarms, one every 50 readings; half end 20 readings later.
    AlarmesBanco alarmes;
    alarmes.setConexao(p.local.db());
    using T = EventoAlarme::Tipo;
    QList<qint64> ids;
    for (int i = 0; i < 30; ++i) {
        const qint64 leitura = i * 50 + 1;
        const auto id =
            alarmes.registra({alarme(T::Inicio, kPoco, i % 12 + 1, kFimDeJaneiro + leitura * 30000)}, leitura);
        QVERIFY(id && id->size() == 1);
        ids << id->first();
        if (i % 2 == 0)
            QVERIFY(alarmes.registra({alarme(T::Fim, kPoco, i % 12 + 1, kFimDeJaneiro + (leitura + 20) * 30000)},
                                     leitura + 20));
    }
    QSignalSpy lotes(&p.servidor, &ServidorLeituras::loteEnviado);
    p.servidor.aplica();
    QVERIFY(lotes.wait(30000));
    // Started again whatever happens, for the tests after this one.
    const auto religa = qScopeGuard([] { servidorPg("start"); });
    QVERIFY(servidorPg("stop"));
    // Acknowledged while the server is away.
    QCOMPARE(alarmes.reconhece(ids.mid(0, 10), QStringLiteral("tecnico"), kFimDeJaneiro + 3600000), 10);
    QTRY_VERIFY_WITH_TIMEOUT(p.servidor.estadoAtual().startsWith(QStringLiteral("Servidor inacessível: ")), 30000);
    // What still waits is said with the outage (the server took a batch, not all 1.500).
    QVERIFY2(p.servidor.estadoAtual().contains(QRegularExpression(QStringLiteral(" — [0-9.]+ leituras a enviar$"))),
             qPrintable(p.servidor.estadoAtual()));
    const qint64 antes = lotes.size();
    QVERIFY(servidorPg("start"));
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 60000);
    QVERIFY(lotes.size() > antes);
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(1500));
    QCOMPARE(pg.conta("SELECT count(DISTINCT (programa, leitura)) FROM qlm.leitura"), qint64(1500));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(1500 * 12));
    QCOMPARE(pg.conta("SELECT leitura_enviada FROM qlm.programa"), qint64(1500));
    QCOMPARE(p.local.conta("valor"), qint64(1500 * 12));
    // Every alarm once, in its last state.
    QTRY_COMPARE_WITH_TIMEOUT(alarmesNoServidor(pg), alarmesLocais(p.local), 30000);
    QCOMPARE(alarmesNoServidor(pg).size(), 30);
}

void TstServidorEncaminhador::conexaoDerrubadaNoMeioDoLote()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    ValoresTravados trava(pg);
    QVERIFY(trava.ok());
    Programa p(pg.config(), 25);
    gravaSessao(p.local, kEta, 200, 8, kFimDeJaneiro);
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(trava.esperando(), qint64(1), 30000);
    QCOMPARE(trava.derruba(), qint64(1));
    QVERIFY(trava.solta());
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(200));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(1600));
    QCOMPARE(pg.conta("SELECT count(DISTINCT (item, leitura)) FROM qlm.valor"), qint64(1600));
}

void TstServidorEncaminhador::doisProgramasAoMesmoTempo()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    // Two laptops read the same station (its file copied to each) and one more each; their
    // local numbers overlap from 1.
    Programa a(pg.config(), 20), b(pg.config(), 30);
    ChaveEstacao poco = kPoco;
    gravaSessao(a.local, poco, 150, 5, kFimDeJaneiro);
    poco.arquivo = QStringLiteral("/home/outro/poco3.dat");
    gravaSessao(b.local, poco, 90, 5, kFimDeJaneiro + 15000);
    gravaSessao(b.local, kEta, 60, 2, kFimDeJaneiro);
    a.servidor.aplica();
    b.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(a.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(b.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 60000);
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.programa"), qint64(2));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.estacao"), qint64(2));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.item"), qint64(7));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(300));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(150 * 5 + 90 * 5 + 60 * 2));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura WHERE leitura = 1"), qint64(2));
    // The shared station's series holds both laptops' readings, interleaved in time.
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor v JOIN qlm.estacao e USING (estacao) "
                      "WHERE e.letra = 'B'"),
             qint64(240 * 5));
}

void TstServidorEncaminhador::reconfiguradoNoMeioDoLote()
{
    // The dialog's OK restarts the forwarder while a batch waits on a slow server: the window is
    // not held until it ends, and the old and the new forwarder between them send everything once.
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    ValoresTravados trava(pg);
    QVERIFY(trava.ok());
    Programa p(pg.config(), 30);
    gravaSessao(p.local, kEta, 120, 6, kFimDeJaneiro);
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(trava.esperando(), qint64(1), 30000);
    p.servidor.aplica();
    QCOMPARE(trava.esperando(), qint64(1)); // aplica() returned with the old batch still waiting
    QTRY_COMPARE_WITH_TIMEOUT(trava.esperando(), qint64(2), 30000);
    QVERIFY(trava.solta());
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.leitura"), qint64(120));
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(720));
    QCOMPARE(pg.conta("SELECT leitura_enviada FROM qlm.programa"), qint64(120));
}

void TstServidorEncaminhador::servidorInacessivel_data()
{
    linhasInacessivel();
}

void TstServidorEncaminhador::servidorInacessivel()
{
    QFETCH(QString, motivo);
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QTemporaryDir vazio;
    const ConfigServidor config = configDaLinha(pg, vazio.path());
    Programa p(config);
    gravaSessao(p.local, kPoco, 20, 3, kFimDeJaneiro);
    QSignalSpy estados(&p.servidor, &ServidorLeituras::estado);
    p.servidor.aplica();
    QTRY_VERIFY_WITH_TIMEOUT(!estados.isEmpty(), 30000);
    const QString texto = estados.first().first().toString();
    QVERIFY2(texto.startsWith(QStringLiteral("Servidor inacessível: ")) && texto.contains(motivo), qPrintable(texto));
    QCOMPARE(p.local.conta("leitura"), qint64(20));
    QCOMPARE(p.local.conta("valor"), qint64(60));
    QCOMPARE(pg.conta("SELECT count(*) FROM pg_namespace WHERE nspname = 'qlm'"), qint64(0));
    // It keeps trying, and sends once the server lets it in.
    p.servidor.para(); // prompt while it waits to try again
    gravaConfigServidor(p.pasta.filePath(QStringLiteral("QLM-preferencias.ini")), pg.config());
    p.servidor.aplica();
    QTRY_COMPARE_WITH_TIMEOUT(p.servidor.estadoAtual(), QStringLiteral("Servidor: em dia"), 30000);
    QCOMPARE(pg.conta("SELECT count(*) FROM qlm.valor"), qint64(60));
}

void TstServidorEncaminhador::bancoLocalIlegivel()
{
    BancoPgTeste pg;
    QVERIFY2(pg.ok(), qPrintable(pg.erro()));
    QTemporaryDir pasta;
    const QString preferencias = pasta.filePath(QStringLiteral("QLM-preferencias.ini"));
    gravaConfigServidor(preferencias, pg.config());
    const QString caminho = pasta.filePath(QStringLiteral("QLM-leituras.db"));
    const QByteArray lixo = QByteArray(4096, '\x5a') + "não é um banco";
    {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lixo);
    }
    ServidorLeituras servidor(pasta.path(), preferencias);
    servidor.aplica();
    QTRY_VERIFY_WITH_TIMEOUT(!servidor.estadoAtual().isEmpty(), 30000);
    QVERIFY2(servidor.estadoAtual().startsWith(QStringLiteral("Servidor: banco local ilegível: ")) &&
                 servidor.estadoAtual().contains(QLatin1String("file is not a database")),
             qPrintable(servidor.estadoAtual()));
    servidor.para();
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), lixo);
    QCOMPARE(QDir(pasta.path()).entryList({QStringLiteral("QLM-leituras*")}, QDir::Files),
             QStringList{QStringLiteral("QLM-leituras.db")});
}

void TstServidorEncaminhador::somenteLocal()
{
    QTemporaryDir pasta;
    const QString preferencias = pasta.filePath(QStringLiteral("QLM-preferencias.ini"));
    ConfigServidor config;
    config.host = socketPg();
    gravaConfigServidor(preferencias, config);
    ServidorLeituras servidor(pasta.path(), preferencias);
    servidor.aplica();
    QVERIFY(!servidor.ativo());
    QVERIFY(servidor.estadoAtual().isEmpty());
    QVERIFY(!QFile::exists(pasta.filePath(QStringLiteral("QLM-identidade"))));
}

QTEST_GUILESS_MAIN(TstServidorEncaminhador)
#include "tst_servidor_encaminhador.moc"
