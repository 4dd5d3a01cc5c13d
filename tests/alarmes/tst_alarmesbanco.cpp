// Alarms kept in the readings database on a real SQLite file: one row per alarm with the readings
// that began and ended it, silent readings in between, "sem resposta", acknowledgements, the list's
// order, the stations' overview, a reading or exchange and its alarms kept or lost together, the
// order of the rows' changes, and the upgrades of files of earlier versions.

#include "leituras/esquema.h"
#include "tests/alarmes/apoioalarmes.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A readings file as a program of `versao` left it, holding the rows `linhas` adds.
bool arquivoNaVersao(const QString &arquivo, int versao, const QStringList &linhas)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("antiga"));
        db.setDatabaseName(arquivo);
        ok = db.open();
        QSqlQuery q(db);
        QStringList comandos;
        for (int v = 0; v < versao; ++v) {
            for (const char *sql : kPassosEsquema[std::size_t(v)])
                comandos << QString::fromLatin1(sql);
        }
        comandos << linhas << QStringLiteral("PRAGMA user_version=%1").arg(versao);
        for (const QString &sql : std::as_const(comandos)) {
            if (ok && !q.exec(sql)) {
                qWarning() << sql << q.lastError().text();
                ok = false;
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("antiga"));
    return ok;
}
} // namespace

class TstAlarmesBanco : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void itemEntraESaiDeAlarme()
    {
        ExecucaoAlarmes x;
        QSignalSpy comecou(&*x.central, &CentralAlarmes::alarmeComecou);
        x.le(kNorte, 1000, QStringLiteral("Normal"));
        const qint64 inicio = x.le(kNorte, 2000, QStringLiteral("Baixo"));
        x.falha(kNorte, 3000, Desfecho::Silenciosa); // did not happen: no end
        x.falha(kNorte, 3500, Desfecho::Recusada);
        x.le(kNorte, 4000, QStringLiteral("Baixo"));
        const qint64 fim = x.le(kNorte, 5000, QStringLiteral("Normal"));
        x.le(kNorte, 6000, QStringLiteral("Normal"));
        const QSqlDatabase db = x.leituras.conexao();
        QCOMPARE(
            linhasSql(db, "SELECT e.letra, a.tipo, i.linha = a.linha, a.titulo, a.texto, a.inicio, a.fim, "
                          "a.leitura_inicio, a.leitura_fim, a.reconhecido FROM alarme a "
                          "JOIN estacao e ON e.id = a.estacao JOIN item i ON i.id = a.item"),
            QStringList{QStringLiteral("B|0|1|Situação do nível|Baixo|2000|5000|%1|%2|NULL").arg(inicio).arg(fim)});
        QCOMPARE(comecou.count(), 1);
        QCOMPARE(comecou.at(0).at(0).value<AlarmeGravado>().texto, QStringLiteral("Baixo"));
    }

    void silenciosNaoTerminamEAbremSemResposta()
    {
        ExecucaoAlarmes x(3);
        x.le(kNorte, 1000, QStringLiteral("Alto"));
        x.falha(kNorte, 2000, Desfecho::Silenciosa);
        x.falha(kNorte, 3000, Desfecho::Silenciosa);
        QCOMPARE(x.banco.ativos().size(), 1); // two of three: not yet
        x.falha(kNorte, 4000, Desfecho::Silenciosa);
        x.falha(kNorte, 5000, Desfecho::Silenciosa);
        const QList<AlarmeGravado> ativos = x.banco.ativos();
        QCOMPARE(ativos.size(), 2);
        QCOMPARE(ativos.at(0).texto, kTextoSemResposta); // newest first
        QCOMPARE(ativos.at(0).inicio, 4000);
        QVERIFY(!ativos.at(0).leituraInicio);
        QCOMPARE(ativos.at(1).texto, QStringLiteral("Alto"));
        // The station answers: "sem resposta" ends, the level is still high.
        x.le(kNorte, 6000, QStringLiteral("Alto"));
        QCOMPARE(x.banco.ativos().size(), 1);
        QCOMPARE(x.banco.alarmes().at(1).fim, 6000);

        // A new run takes up what is still active: no second row for the same alarm.
        x.central.emplace(x.banco, x.config);
        x.le(kNorte, 7000, QStringLiteral("Alto"));
        QCOMPARE(x.banco.alarmes().size(), 2);
    }

    void reconhecimentoGuardaQuemEQuando()
    {
        ExecucaoAlarmes x;
        QSignalSpy mudaram(&x.banco, &AlarmesBanco::alarmesMudaram);
        x.le(kNorte, 1000, QStringLiteral("Baixo"));
        x.le(kSul, 2000, QStringLiteral("Alto"));
        x.falha(kLeste, 2500, Desfecho::DiscagemFalhou, TipoTroca::Discagem);
        QCOMPARE(x.banco.ativosNaoReconhecidos(), 3);
        const QList<AlarmeGravado> antes = x.banco.alarmes();
        QCOMPARE(antes.size(), 3);
        QCOMPARE(antes.at(0).texto, kTextoFalhaDiscagem);

        mudaram.clear();
        QCOMPARE(x.banco.reconhece({antes.at(1).id, antes.at(2).id}, QStringLiteral("tecnico"), 3000), 2);
        QCOMPARE(mudaram.count(), 1);
        // Acknowledged again by someone else: the first acknowledgement stands.
        QCOMPARE(x.banco.reconhece({antes.at(1).id}, QStringLiteral("outro"), 3500), 0);
        QCOMPARE(x.banco.ativosNaoReconhecidos(), 1);
        const AlarmeGravado sul = x.banco.alarmes().at(1);
        QCOMPARE(sul.estacao, kSul);
        QCOMPARE(sul.reconhecido, 3000);
        QCOMPARE(sul.reconhecidoPor, QStringLiteral("tecnico"));
        QVERIFY(sul.ativo()); // acknowledged, still listed among the active ones

        // Ended, it goes to the history, below the active one; newest first there too.
        x.le(kSul, 4000, QStringLiteral("Normal"));
        x.le(kNorte, 5000, QStringLiteral("Normal"));
        QStringList ordem;
        for (const AlarmeGravado &a : x.banco.alarmes())
            ordem << QStringLiteral("%1 %2").arg(a.estacao.letra, a.ativo() ? u"ativo"_qs : u"fim"_qs);
        QCOMPARE(ordem, (QStringList{"D ativo", "C fim", "B fim"}));
        QCOMPARE(x.banco.alarmes(2).size(), 2);
    }

    void situacaoDasEstacoes()
    {
        ExecucaoAlarmes x;
        x.le(kNorte, 1000, QStringLiteral("Normal"));
        x.le(kSul, 2000, QStringLiteral("Baixo"));
        x.falha(kSul, 2500, Desfecho::DiscagemFalhou, TipoTroca::Discagem);
        x.le(kLeste, 3000, QStringLiteral("Normal"));
        x.falha(kLeste, 4000, Desfecho::Silenciosa);
        x.falha(kLeste, 5000, Desfecho::Silenciosa);
        // Never answered, once: the journal knows it, the alarms have nothing.
        RegistroTroca silenciosa;
        silenciosa.estacao = kOeste;
        silenciosa.instante = 6000;
        silenciosa.resultado = ResultadoTroca::Silenciosa;
        QVERIFY(x.leituras.gravaTroca(silenciosa));
        x.falha(kOeste, 6000, Desfecho::Silenciosa);
        QStringList r;
        for (const SituacaoEstacao &s : x.banco.situacoes()) {
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(s.estacao.letra)
                     .arg(int(s.estado))
                     .arg(s.ativos)
                     .arg(s.ultimaLeitura ? QString::number(*s.ultimaLeitura) : u"-"_qs);
        }
        const auto estado = [](EstadoEstacao e) { return QString::number(int(e)); };
        QCOMPARE(r, (QStringList{"B " + estado(EstadoEstacao::EmOrdem) + " 0 1000",
                                 "C " + estado(EstadoEstacao::EmAlarme) + " 2 2000",
                                 "D " + estado(EstadoEstacao::SemResposta) + " 1 3000",
                                 "E " + estado(EstadoEstacao::NuncaLida) + " 0 -"}));
    }

    // A file of the previous version keeps every reading and round row and gains the alarms.
    void versaoAnteriorGanhaAlarmes()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(kArquivoLeituras);
        QStringList linhas{"INSERT INTO estacao(id, arquivo, letra, ident) VALUES (1, '/srv/NORTE.DAT', 'B', '0001')",
                           "INSERT INTO item(id, estacao, titulo, linha) VALUES (7, 1, 'Nível', '\"Nível\",1,1,\"m\"')",
                           "INSERT INTO ronda(ronda, ordem, arquivo, tentativas, desfecho) "
                           "VALUES (9, 1, '/srv/NORTE.DAT', 1, 'lida')"};
        for (int i = 1; i <= 3; ++i) {
            linhas << QStringLiteral("INSERT INTO leitura(estacao, instante, tipo) VALUES (1, %1, 0)").arg(i)
                   << QStringLiteral("INSERT INTO valor VALUES (7, %1, '%1', '%1', %1)").arg(i);
        }
        QVERIFY(arquivoNaVersao(arquivo, 2, linhas));

        BancoLeituras leituras;
        QCOMPARE(leituras.abre(arquivo).estado, AberturaLeituras::Estado::Aberto);
        const QSqlDatabase db = leituras.conexao();
        QCOMPARE(linhasSql(db, "PRAGMA user_version"), QStringList{QString::number(kVersaoEsquema)});
        QCOMPARE(linhasSql(db, "SELECT l.id, l.instante, v.texto FROM leitura l JOIN valor v ON v.leitura = l.id"),
                 (QStringList{"1|1|1", "2|2|2", "3|3|3"}));
        QCOMPARE(linhasSql(db, "SELECT ronda, desfecho FROM ronda"), QStringList{"9|lida"});
        AlarmesBanco banco;
        banco.setConexao(db);
        QCOMPARE(banco.situacoes().at(0).estado, EstadoEstacao::EmOrdem);
        EventoAlarme ev;
        ev.estacao = kNorte;
        ev.tipo = TipoAlarme::SemResposta;
        ev.texto = kTextoSemResposta;
        QVERIFY(banco.registra({ev}));
        QCOMPARE(banco.ativosNaoReconhecidos(), 1);
    }

    // A reading and the alarm it begins are one transaction: a refused alarm row loses the
    // reading's rows too (kept in memory, as any failed write), and the alarm is still announced.
    void leituraEAlarmeJuntos()
    {
        ExecucaoAlarmes x;
        QSignalSpy comecou(&*x.central, &CentralAlarmes::alarmeComecou);
        QSignalSpy mudaram(&x.banco, &AlarmesBanco::alarmesMudaram);
        const qint64 id = x.le(kNorte, 1000, QStringLiteral("Baixo"));
        QCOMPARE(mudaram.count(), 1);
        QCOMPARE(comecou.at(0).at(0).value<AlarmeGravado>().leituraInicio, id);
        QCOMPARE(linhasSql(x.leituras.conexao(), "SELECT leitura_inicio FROM alarme"),
                 QStringList{QString::number(id)});

        // A dial that failed: its journal row and its alarm.
        RegistroTroca discagem;
        discagem.estacao = kSul;
        discagem.tipo = TipoTroca::Discagem;
        discagem.instante = 1500;
        discagem.resultado = ResultadoTroca::FalhaDiscagem;
        discagem.codigo = QStringLiteral("BUSY");
        QVERIFY(x.central->gravaTroca(x.leituras, discagem,
                                      trocaEstacao(kSul, Desfecho::DiscagemFalhou, 1500, TipoTroca::Discagem)));
        QCOMPARE(mudaram.count(), 2);
        QCOMPARE(linhasSql(x.leituras.conexao(), "SELECT t.codigo, a.texto FROM troca t JOIN alarme a USING (estacao)"),
                 QStringList{"BUSY|" + kTextoFalhaDiscagem});

        QVERIFY(QSqlQuery(x.leituras.conexao())
                    .exec("CREATE TRIGGER recusa BEFORE INSERT ON alarme BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        x.le(kSul, 2000, QStringLiteral("Alto"));
        QCOMPARE(comecou.count(), 3);
        QCOMPARE(comecou.at(2).at(0).value<AlarmeGravado>().id, 0);
        QCOMPARE(x.leituras.aguardandoGravacao(), 1);
        QSqlDatabase outra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outra"));
        outra.setDatabaseName(x.pasta.filePath(kArquivoLeituras));
        QVERIFY(outra.open());
        QCOMPARE(linhasSql(outra, "SELECT (SELECT count(*) FROM leitura), (SELECT count(*) FROM alarme)"),
                 QStringList{"1|2"});
        outra.close();
        outra = {};
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
    }

    // Every write of a row takes the next number of the order of changes, which the server's
    // forwarder follows; a file of version 4 numbers its rows by id and keeps them all.
    void versao4GanhaOrdemDasMudancas()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(kArquivoLeituras);
        QVERIFY(
            arquivoNaVersao(arquivo, 4,
                            {"INSERT INTO estacao(id, arquivo, letra, ident) VALUES (1, '/srv/NORTE.DAT', 'B', '0001')",
                             "INSERT INTO leitura(estacao, instante, tipo, intervalo) VALUES (1, 500, 0, 60000)",
                             "INSERT INTO alarme(estacao, tipo, linha, texto, inicio, fim) "
                             "VALUES (1, 1, '', 'sem resposta', 100, 200), (1, 0, 'n', 'Baixo', 300, NULL)"}));

        ExecucaoAlarmes x;
        x.leituras.abre(arquivo);
        x.banco.setConexao(x.leituras.conexao());
        const QSqlDatabase db = x.leituras.conexao();
        QCOMPARE(linhasSql(db, "PRAGMA user_version"), QStringList{QString::number(kVersaoEsquema)});
        QCOMPARE(linhasSql(db, "SELECT instante, intervalo FROM leitura"), QStringList{"500|60000"});
        QCOMPARE(linhasSql(db, "SELECT id, texto, fim, mudanca FROM alarme"),
                 (QStringList{"1|sem resposta|200|1", "2|Baixo|NULL|2"}));

        EventoAlarme fim;
        fim.evento = EventoAlarme::Tipo::Fim;
        fim.estacao = {QStringLiteral("/srv/NORTE.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
        fim.linha = QStringLiteral("n");
        fim.instante = 400;
        EventoAlarme inicio = fim;
        inicio.evento = EventoAlarme::Tipo::Inicio;
        inicio.tipo = TipoAlarme::SemResposta;
        inicio.linha.clear();
        QVERIFY(x.banco.registra({fim, inicio}));
        QCOMPARE(x.banco.reconhece({1}, QStringLiteral("tecnico"), 500), 1);
        QCOMPARE(x.banco.reconhece({1}, QStringLiteral("outro"), 600), 0); // no change, no number
        QCOMPARE(linhasSql(db, "SELECT id, mudanca FROM alarme ORDER BY id"), (QStringList{"1|5", "2|3", "3|4"}));
    }
};

QTEST_GUILESS_MAIN(TstAlarmesBanco)
#include "tst_alarmesbanco.moc"
