// The windows "Alarmes" and "Estações" offscreen over a real SQLite file: listing, acknowledging
// and counting, following new alarms live, the four states of a station with a symbol beside the
// colour, the age in words, and the double click that asks for a station's file.
// With QLM_CAPTURAS set to a folder, each window is saved there as a picture.

#include "alarmes/modelosalarmes.h"
#include "alarmes/ui/delegadosituacao.h"
#include "alarmes/ui/frmalarmes.h"
#include "alarmes/ui/frmestacoes.h"
#include "tests/alarmes/apoioalarmes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {
// Saves w as nome.png in the QLM_CAPTURAS folder; when the variable is unset or empty, nothing is
// written.
void captura(QWidget &w, const QString &nome)
{
    const QString pasta = qEnvironmentVariable("QLM_CAPTURAS");
    if (!pasta.isEmpty())
        w.grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}

// Texts of column c in every row, top to bottom, so that a whole column is compared with one list.
QStringList coluna(const QAbstractItemModel &m, int c)
{
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.index(i, c).data().toString();
    return r;
}
} // namespace

class TstJanelasAlarmes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alarmesListaReconheceEConta()
    {
        ExecucaoAlarmes x;
        x.le(kNorte, 1000, QStringLiteral("Baixo"));
        // The Normal reading at 2000 ends the alarm that Baixo began. That is why the third row
        // reads "encerrado" and only two alarms count as active.
        x.le(kNorte, 2000, QStringLiteral("Normal"));
        x.le(kSul, 3000, QStringLiteral("Alto"));
        x.falha(kLeste, 4000, Desfecho::DiscagemFalhou, TipoTroca::Discagem);
        // The window's clock is fixed at 5000 ms, the time the acknowledgement below records.
        FrmAlarmes w(x.banco, [] { return qint64(5000); });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *tabela = w.findChild<QTableView *>(QStringLiteral("TabAlarmes"));
        auto *reconhecer = w.findChild<QPushButton *>(QStringLiteral("CmdReconhecer"));
        auto *contagem = w.findChild<QLabel *>(QStringLiteral("LblAtivos"));
        QVERIFY(tabela && reconhecer && contagem);
        const QAbstractItemModel &m = *tabela->model();
        // Newest first: the failure at 4000, Alto at 3000, Baixo at 1000. The Normal reading opens
        // no row of its own.
        QCOMPARE(coluna(m, ModeloAlarmes::ColTexto), (QStringList{"falha na discagem", "Alto", "Baixo"}));
        QCOMPARE(coluna(m, ModeloAlarmes::ColSituacao), (QStringList{"⚠ ativo", "⚠ ativo", "encerrado"}));
        QCOMPARE(contagem->text(), QStringLiteral("⚠ 2 alarmes ativos sem reconhecimento"));
        // Nothing is selected yet, so the button starts disabled.
        QVERIFY(!reconhecer->isEnabled());

        // The active ones are tinted, the ended one keeps the base.
        const QColor base = tabela->palette().color(QPalette::Base);
        // cor gives an invalid colour for a row that keeps the base, so validity alone tells a
        // tinted row from a plain one.
        QVERIFY(DelegadoSituacao::cor(m.index(0, 0).data(PapelSituacao).toInt(), base).isValid());
        QVERIFY(!DelegadoSituacao::cor(m.index(2, 0).data(PapelSituacao).toInt(), base).isValid());
        captura(w, QStringLiteral("alarmes"));

        // Row 1 is Sul's Alto, an active alarm not yet acknowledged, which enables the button.
        tabela->selectRow(1);
        QVERIFY(reconhecer->isEnabled());
        QTest::mouseClick(reconhecer, Qt::LeftButton);
        const AlarmeGravado sul = x.banco.alarmes().at(1);
        QCOMPARE(sul.estacao, kSul);
        QCOMPARE(sul.reconhecido, 5000);
        // The acknowledgement is signed with the system user's name.
        QCOMPARE(sul.reconhecidoPor, usuarioSistema());
        QVERIFY(!sul.reconhecidoPor.isEmpty());
        QCOMPARE(coluna(m, ModeloAlarmes::ColSituacao), (QStringList{"⚠ ativo", "✓ reconhecido", "encerrado"}));
        QCOMPARE(contagem->text(), QStringLiteral("⚠ 1 alarme ativo sem reconhecimento"));
        QVERIFY(!reconhecer->isEnabled()); // the selection stayed, and it is acknowledged now

        // A new alarm shows up at once, on top; the selection follows its row.
        x.le(kOeste, 6000, QStringLiteral("Baixo"));
        // The alarm at 6000 takes row 0 and pushes Sul's row from 1 to 2. The selection at row 2
        // shows it follows the alarm, not the index.
        QCOMPARE(coluna(m, ModeloAlarmes::ColEstacao), (QStringList{"E 0004", "D 0003", "C 0002", "B 0001"}));
        QCOMPARE(tabela->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(tabela->selectionModel()->selectedRows().at(0).row(), 2);
        captura(w, QStringLiteral("alarmes-reconhecido"));
    }

    void estacoesQuatroEstados()
    {
        ExecucaoAlarmes x;
        const qint64 t0 = 1767225600000; // 2026-01-01 00:00 UTC
        x.le(kNorte, t0, QStringLiteral("Normal"));
        x.le(kSul, t0, QStringLiteral("Baixo"));
        x.le(kLeste, t0 - 3600000, QStringLiteral("Normal"));
        // Two silent exchanges in a row put Leste "sem resposta". Its last good reading, an hour
        // before t0, still gives the age "há 1 h".
        x.falha(kLeste, t0, Desfecho::Silenciosa);
        x.falha(kLeste, t0, Desfecho::Silenciosa);
        RegistroTroca silenciosa; // never answered, once: only the journal knows it
        silenciosa.estacao = kOeste;
        silenciosa.instante = t0;
        silenciosa.resultado = ResultadoTroca::Silenciosa;
        QVERIFY(x.leituras.gravaTroca(silenciosa));
        // Three and a half minutes after t0: the age rounds down to "há 3 min" for the readings at
        // t0.
        qint64 agora = t0 + 3 * 60000 + 30000;
        // The lambda reads agora by reference, so changing agora later moves the window's clock
        // too.
        FrmEstacoes w(x.banco, &x.leituras, [&] { return agora; });
        QSignalSpy abre(&w, &FrmEstacoes::abreEstacao);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *tabela = w.findChild<QTableView *>(QStringLiteral("TabEstacoes"));
        QVERIFY(tabela);
        const QAbstractItemModel &m = *tabela->model();
        QCOMPARE(coluna(m, ModeloEstacoes::ColArquivo),
                 (QStringList{"NORTE.DAT", "SUL.DAT", "LESTE.DAT", "OESTE.DAT"}));
        QCOMPARE(coluna(m, ModeloEstacoes::ColSituacao),
                 (QStringList{"✓ em ordem", "⚠ em alarme (1)", "✕ sem resposta", "– nunca lida"}));
        // Oeste has no reading at all, so its age cell is empty.
        QCOMPARE(coluna(m, ModeloEstacoes::ColIdade), (QStringList{"há 3 min", "há 3 min", "há 1 h", ""}));
        // The next-reading column is filled by file name, from whatever text is given to
        // setProxima.
        w.modelo().setProxima(kNorte.arquivo, QStringLiteral("leitura às 00:10"));
        QCOMPARE(m.index(0, ModeloEstacoes::ColProxima).data().toString(), QStringLiteral("leitura às 00:10"));
        captura(w, QStringLiteral("estacoes"));
        {
            // The tints over a dark theme's base.
            QPalette escura = w.palette();
            escura.setColor(QPalette::Base, QColor(30, 30, 30));
            escura.setColor(QPalette::Text, QColor(230, 230, 230));
            escura.setColor(QPalette::Window, QColor(45, 45, 45));
            escura.setColor(QPalette::WindowText, QColor(230, 230, 230));
            // The original palette is kept and put back after the dark picture, so the checks that
            // follow run under the usual theme.
            const QPalette antes = w.palette();
            w.setPalette(escura);
            captura(w, QStringLiteral("estacoes-escuro"));
            w.setPalette(antes);
        }

        // A new reading of the station that was silent: it is in order again, live.
        agora = t0 + 10 * 60000;
        x.le(kLeste, t0 + 9 * 60000, QStringLiteral("Normal"));
        QCOMPARE(m.index(2, ModeloEstacoes::ColSituacao).data().toString(), QStringLiteral("✓ em ordem"));
        QCOMPARE(m.index(2, ModeloEstacoes::ColIdade).data().toString(), QStringLiteral("há 1 min"));

        const QRect celula = tabela->visualRect(m.index(1, ModeloEstacoes::ColArquivo));
        // The single click selects the cell first. The double click then must emit abreEstacao
        // once, with row 1's file.
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        QCOMPARE(abre.count(), 1);
        QCOMPARE(abre.at(0).at(0).toString(), kSul.arquivo);
    }

    void idadeEmPalavras_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("texto");
        // The rows sit on the edges: 59999 ms is still "agora", 59 min 59.999 s rounds down to 59
        // min, and 3 days plus 1 ms takes the plural.
        QTest::newRow("under a minute") << qint64(59999) << "agora";
        // A negative age, from a clock behind the reading, is also shown as "agora".
        QTest::newRow("clock behind the reading") << qint64(-5000) << "agora";
        QTest::newRow("one minute") << qint64(60000) << "há 1 min";
        QTest::newRow("59 min") << qint64(59 * 60000 + 59999) << "há 59 min";
        QTest::newRow("an hour") << qint64(3600000) << "há 1 h";
        QTest::newRow("a day") << qint64(24 * 3600000) << "há 1 dia";
        QTest::newRow("days") << qint64(3 * 24 * 3600000 + 1) << "há 3 dias";
    }
    void idadeEmPalavras()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, texto);
        // The leading :: calls the free function, not this slot of the same name.
        QCOMPARE(::idadeEmPalavras(ms), texto);
    }
};

QTEST_MAIN(TstJanelasAlarmes)
#include "tst_janelasalarmes.moc"
