// What an alarm is, without a database: item alarms across readings, exchanges that did not
// happen, "sem resposta" and "falha na discagem" per station, and the one list of alarm texts in
// the preferences shared with the round.

#include "alarmes/avaliadoralarmes.h"
#include "apoioalarmes.h"
#include "ronda/configronda.h"
#include "sessao/troca.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

ValorItem item(const QString &titulo, int forma, const QString &texto)
{
    ValorItem v;
    v.titulo = titulo;
    v.forma = forma;
    v.linha = QStringLiteral("\"%1\",%2,1,\"\"").arg(titulo).arg(forma);
    v.texto = texto;
    return v;
}

// "+3 Nível Baixo": began at instant 3; "-5 Nível Baixo": ended at 5.
QStringList descreve(const QList<EventoAlarme> &eventos)
{
    QStringList r;
    for (const EventoAlarme &ev : eventos) {
        r.append(QStringLiteral("%1%2 %3%4")
                     .arg(ev.evento == EventoAlarme::Tipo::Inicio ? '+' : '-')
                     .arg(ev.instante)
                     .arg(ev.titulo.isEmpty() ? QString() : ev.titulo + QLatin1Char(' '))
                     .arg(ev.texto));
    }
    return r;
}

ConfigAlarmes config(int semResposta = 2)
{
    ConfigAlarmes c;
    c.textos = {QStringLiteral("Baixo"), QStringLiteral("Alto"), QStringLiteral("Falha")};
    c.semResposta = semResposta;
    return c;
}
} // namespace

class TstAvaliadorAlarmes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString preferencias() const { return QDir(m_dir.path()).filePath(QStringLiteral("QLM-preferencias.ini")); }

private Q_SLOTS:
    void init() { QFile::remove(preferencias()); }

    // One step per entry: a reading of the level (kind 2) and the pump (kind 1) with those texts,
    // "" for an item the page no longer has, or an exchange that did not happen.
    void itemAtravesDasLeituras_data()
    {
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("enters and leaves: one begin, one end")
            << QStringList{"Normal", "Baixo", "Baixo", "Baixo", "Normal", "Normal"}
            << QStringList{"+2 Nível Baixo", "-5 Nível Baixo"};
        QTest::newRow("already in alarm at the first reading")
            << QStringList{"Baixo", "Normal"} << QStringList{"+1 Nível Baixo", "-2 Nível Baixo"};
        QTest::newRow("silent, refused and lost port end nothing")
            << QStringList{"Baixo", "silenciosa", "recusada", "porta", "Baixo", "Normal"}
            << QStringList{"+1 Nível Baixo", "-6 Nível Baixo"};
        QTest::newRow("another alarm text ends one and begins the other")
            << QStringList{"Baixo", "Alto", "Normal"}
            << QStringList{"+1 Nível Baixo", "-2 Nível Baixo", "+2 Nível Alto", "-3 Nível Alto"};
        QTest::newRow("an item gone from the page ends its alarm")
            << QStringList{"Baixo", ""} << QStringList{"+1 Nível Baixo", "-2 Nível Baixo"};
        QTest::newRow("Sem Registro is a reading that no longer shows it")
            << QStringList{"Baixo", "Sem Registro"} << QStringList{"+1 Nível Baixo", "-2 Nível Baixo"};
        QTest::newRow("a text not in the list is no alarm")
            << QStringList{"Normal", "baixo", "Baixo "} << QStringList{};
    }
    void itemAtravesDasLeituras()
    {
        QFETCH(QStringList, passos);
        QFETCH(QStringList, esperado);
        AvaliadorAlarmes avaliador(config(9));
        QList<EventoAlarme> eventos;
        for (qsizetype i = 0; i < passos.size(); ++i) {
            const qint64 instante = i + 1;
            const QString &p = passos[i];
            if (p == u"silenciosa" || p == u"recusada" || p == u"porta") {
                const Desfecho d = p == u"silenciosa" ? Desfecho::Silenciosa
                                   : p == u"recusada" ? Desfecho::Recusada
                                                      : Desfecho::PortaPerdida;
                eventos += avaliador.troca(trocaEstacao(kNorte, d, instante, TipoTroca::Variaveis));
                continue;
            }
            LeituraVariaveis l{kNorte, instante, {}};
            if (!p.isEmpty())
                l.valores.append(item(QStringLiteral("Nível"), 2, p));
            // The same text on a formatted item is never an alarm.
            l.valores.append(item(QStringLiteral("Bomba"), 1, QStringLiteral("Baixo")));
            eventos += avaliador.troca(trocaEstacao(kNorte, Desfecho::Respondida, instante, TipoTroca::Variaveis));
            eventos += avaliador.leitura(l);
        }
        QCOMPARE(descreve(eventos), esperado);
    }

    void semRespostaEFalhaNaDiscagem()
    {
        AvaliadorAlarmes avaliador(config(3));
        QList<EventoAlarme> eventos;
        const auto passo = [&](const ChaveEstacao &e, TipoTroca tipo, Desfecho d, qint64 t) {
            eventos += avaliador.troca(trocaEstacao(e, d, t, tipo));
        };
        // Two silent, an answer: the count starts again.
        passo(kNorte, TipoTroca::Variaveis, Desfecho::Silenciosa, 1);
        passo(kNorte, TipoTroca::Parametros, Desfecho::Silenciosa, 2);
        passo(kNorte, TipoTroca::Variaveis, Desfecho::Respondida, 3);
        passo(kNorte, TipoTroca::Variaveis, Desfecho::Silenciosa, 4);
        passo(kNorte, TipoTroca::Variaveis, Desfecho::Silenciosa, 5);
        // Refused and lost port neither count nor reset; another station's silence is its own.
        passo(kNorte, TipoTroca::Variaveis, Desfecho::Recusada, 6);
        passo(kNorte, TipoTroca::Variaveis, Desfecho::PortaPerdida, 7);
        passo(kSul, TipoTroca::Variaveis, Desfecho::Silenciosa, 8);
        // Modem commands and the console are not the station's requests.
        passo(kNorte, TipoTroca::ComandoModem, Desfecho::Silenciosa, 9);
        passo(kNorte, TipoTroca::Console, Desfecho::Silenciosa, 10);
        passo(kNorte, TipoTroca::Variaveis, Desfecho::Silenciosa, 11); // third in a row
        passo(kNorte, TipoTroca::Variaveis, Desfecho::Silenciosa, 12); // still the same alarm
        QCOMPARE(descreve(eventos), QStringList{"+11 sem resposta"});
        QVERIFY(avaliador.ativo(kNorte, TipoAlarme::SemResposta));
        QVERIFY(!avaliador.ativo(kSul, TipoAlarme::SemResposta));

        eventos.clear();
        passo(kSul, TipoTroca::Discagem, Desfecho::DiscagemFalhou, 20);
        passo(kSul, TipoTroca::Discagem, Desfecho::DiscagemFalhou, 21);
        passo(kSul, TipoTroca::Discagem, Desfecho::Silenciosa, 22); // a mute modem made no call
        passo(kSul, TipoTroca::Discagem, Desfecho::Respondida, 23);
        // A connected call is not the station's answer: a round's tries keep counting its silences.
        passo(kSul, TipoTroca::Variaveis, Desfecho::Silenciosa, 24);
        passo(kSul, TipoTroca::Discagem, Desfecho::Respondida, 25);
        passo(kSul, TipoTroca::Variaveis, Desfecho::Silenciosa, 26);
        // A reading the station answered ends its "sem resposta".
        eventos += avaliador.leitura({kNorte, 30, {}});
        QCOMPARE(descreve(eventos), (QStringList{"+20 falha na discagem", "-23 falha na discagem", "+26 sem resposta",
                                                 "-30 sem resposta"}));
    }

    void alarmesDeOutraExecucaoNaoComecamDeNovo()
    {
        AlarmeGravado nivel;
        nivel.estacao = kNorte;
        nivel.linha = item(QStringLiteral("Nível"), 2, {}).linha;
        nivel.texto = QStringLiteral("Baixo");
        AlarmeGravado mudo;
        mudo.estacao = kSul;
        mudo.tipo = TipoAlarme::SemResposta;
        mudo.texto = kTextoSemResposta;
        AvaliadorAlarmes avaliador(config());
        avaliador.retoma({nivel, mudo});
        QList<EventoAlarme> eventos;
        eventos += avaliador.leitura({kNorte, 1, {item(QStringLiteral("Nível"), 2, QStringLiteral("Baixo"))}});
        eventos += avaliador.troca(trocaEstacao(kSul, Desfecho::Silenciosa, 2, TipoTroca::Variaveis));
        QCOMPARE(descreve(eventos), QStringList{});
        eventos += avaliador.leitura({kNorte, 3, {item(QStringLiteral("Nível"), 2, QStringLiteral("Normal"))}});
        eventos += avaliador.troca(trocaEstacao(kSul, Desfecho::Respondida, 4, TipoTroca::Variaveis));
        QCOMPARE(descreve(eventos), (QStringList{"-3 Nível Baixo", "-4 sem resposta"}));
    }

    // The round's old list is the first value of the one list, and the round reads the list back.
    void umaListaDeTextos()
    {
        {
            QFile f(preferencias());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Ronda]\ntentativas=4\nalarmes=Alto, \"Falha, bomba\"\n");
        }
        QSettings s(preferencias(), QSettings::IniFormat);
        ConfigAlarmes c = leConfigAlarmes(s);
        QCOMPARE(c.textos, (QStringList{"Alto", "Falha, bomba"}));
        QCOMPARE(c.semResposta, 2);
        QVERIFY(c.notificacoes);
        QCOMPARE(leConfigRonda(s).textosAlarme, c.textos);

        c.textos = QStringList{"Baixo", "", "Baixo", "Alto"};
        c.semResposta = 500;
        c.notificacoes = false;
        gravaConfigAlarmes(s, c);
        QVERIFY(!s.contains(QStringLiteral("Ronda/alarmes")));
        const ConfigAlarmes lida = leConfigAlarmes(s);
        QCOMPARE(lida.textos, (QStringList{"Baixo", "Alto"}));
        QCOMPARE(lida.semResposta, ConfigAlarmes::kMaxSemResposta);
        QVERIFY(!lida.notificacoes);
        ConfigRonda ronda = leConfigRonda(s);
        QCOMPARE(ronda.tentativas, 4);
        QCOMPARE(ronda.textosAlarme, lida.textos);

        // Edited in the round's window, the list is the alarms' list.
        ronda.textosAlarme = {QStringLiteral("Falha")};
        gravaConfigRonda(s, ronda);
        QCOMPARE(leConfigAlarmes(s).textos, QStringList{"Falha"});
        QVERIFY(!s.contains(QStringLiteral("Ronda/alarmes")));
    }
};

QTEST_GUILESS_MAIN(TstAvaliadorAlarmes)
#include "tst_avaliadoralarmes.moc"
