// "Gráficos": the controls, the questions to the source and the answers handed to the drawing.

#include "leituras/ui/frmgraficos.h"

#include "leituras/bancoleituras.h"
#include "leituras/exportacaocsv.h"
#include "leituras/fonteleituras.h"
#include "leituras/tendencia.h"
#include "leituras/ui/campodata.h"
#include "leituras/ui/vistatendencia.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr qint64 kHoraMs = 3600LL * 1000;
const QString kConsultando = QStringLiteral("Consultando o servidor...");
const QString kAgregando = QStringLiteral("Preparando as leituras antigas para períodos longos: %1%");

// The file's name without its last suffix, then the letter and the ident: an arquivo
// "dados/rio.db" with letra "A" and ident "01" reads "rio — A 01".
QString nomeEstacao(const ChaveEstacao &estacao)
{
    return QStringLiteral("%1 — %2 %3")
        .arg(QFileInfo(estacao.arquivo).completeBaseName(), estacao.letra, estacao.ident);
}
} // namespace

// One question's answers: the work passed to consulta fills only the fields it needs, and the
// reply function reads them. erro holds the reader's error after the work, and is empty when there
// was none.
struct FrmGraficos::Respostas
{
    QList<ChaveEstacao> estacoes;
    QList<ItemRegistrado> itens;
    std::optional<UltimaLeitura> ultima;
    QList<QList<PontoSerie>> series;
    QList<AlarmeGravado> alarmes;
    QList<SerieTendencia> tendencias;
    QString erro;
};

namespace {
// The stored lines of the items drawn: their alarms are marked.
QStringList linhasCurvas(const QList<CurvaTendencia> &curvas)
{
    QStringList r;
    for (const CurvaTendencia &c : curvas)
        r << c.item.linha;
    return r;
}

// The window's lines from a source's answer, in the order of `ids`.
QList<CurvaTendencia> curvasDe(const QList<qint64> &ids, const QList<ItemRegistrado> &itens,
                               const QList<SerieTendencia> &tendencias)
{
    QList<CurvaTendencia> curvas;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Items are matched by id and series by position. An id that is not among the station's
        // items gets a default item, and an answer with fewer series than ids gives value(i)'s
        // default, empty series.
        const auto item =
            std::find_if(itens.cbegin(), itens.cend(), [&](const ItemRegistrado &it) { return it.id == ids[i]; });
        const SerieTendencia serie = tendencias.value(i);
        CurvaTendencia curva{item == itens.cend() ? ItemRegistrado{} : *item, serie.pontos, 0, serie.passo};
        // A line of buckets has its breaks in it already.
        curva.lacuna = serie.passo > 0 ? 0 : lacunaPara(curva.pontos);
        curvas << curva;
    }
    return curvas;
}
} // namespace

// The local source is created and owned here, and it is the first source in use. With no clock
// given, the wall clock in UTC ms is used, so every period is computed from m_relogio.
FrmGraficos::FrmGraficos(BancoLeituras &banco, QWidget *parent, Relogio relogio)
    : QWidget(parent), m_local(new FonteLocal(banco, this)), m_fonte(m_local),
      m_relogio(relogio ? std::move(relogio) : Relogio([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    setObjectName(QStringLiteral("FrmGraficos"));
    setWindowTitle(QStringLiteral("Gráficos"));
    m_escolhe = [](QWidget *pai, const QString &proposto, const QString &filtro) {
        return QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar"), proposto, filtro);
    };
    m_exportacao = new ExportacaoCsv(this);
    connect(m_exportacao, &ExportacaoCsv::terminada, this, &FrmGraficos::mostraResultado);
    // The controls must exist before the progress handler below, which reads and writes
    // m_situacao, and before atualizaEstacoes, which fills them.
    montaControles();
    connect(m_local, &FonteLeituras::leituraNova, this, &FrmGraficos::leituraNova);
    // An upgraded file is rolled up in the background: long ranges read every value meanwhile.
    const auto progresso = [this](int porcento) {
        // The progress text only replaces an empty status or its own earlier text, recognised by
        // the fixed start of kAgregando before %1. So a query's error or the "Consultando" text is
        // never overwritten; at 100% the progress text clears itself.
        const bool livre = m_situacao->text().isEmpty() || m_situacao->text().startsWith(kAgregando.left(20));
        if (livre)
            m_situacao->setText(porcento < 100 ? kAgregando.arg(porcento) : QString());
    };
    connect(&banco, &BancoLeituras::agregacaoProgrediu, this, progresso);
    connect(&banco, &BancoLeituras::agregacaoConcluida, this, [progresso] { progresso(100); });
    // A rollup already running when the window opens shows its progress at once, instead of at the
    // next signal.
    if (banco.agregando())
        progresso(banco.progressoAgregacao());
    // This is the first question: the station list arrives asynchronously, and its answer chains
    // into estacaoEscolhida and then recarrega.
    atualizaEstacoes();
}

FrmGraficos::~FrmGraficos() = default;

void FrmGraficos::montaControles()
{
    m_origem = new QComboBox;
    m_origem->setObjectName(QStringLiteral("CmbOrigem"));
    m_origem->addItems({QStringLiteral("Este computador"), QStringLiteral("Servidor")});
    m_linhaOrigem = new QWidget;
    auto *origem = new QHBoxLayout(m_linhaOrigem);
    origem->setContentsMargins(0, 0, 0, 0);
    origem->addWidget(new QLabel(QStringLiteral("Origem")));
    origem->addWidget(m_origem, 1);
    // The row stays hidden until setFonteServidor gives a server source; with only the local
    // source there is nothing to choose.
    m_linhaOrigem->hide();
    m_estacao = new QComboBox;
    m_estacao->setObjectName(QStringLiteral("CmbEstacao"));
    m_itens = new QListWidget;
    m_itens->setObjectName(QStringLiteral("LstItens"));
    m_periodo = new QComboBox;
    m_periodo->setObjectName(QStringLiteral("CmbPeriodo"));
    m_periodo->addItems({QStringLiteral("Última hora"), QStringLiteral("Último dia"), QStringLiteral("Última semana"),
                         QStringLiteral("Intervalo")});
    // The default period is the last day, matching the edits' initial one-day span; the edits stay
    // disabled until Intervalo is chosen.
    m_periodo->setCurrentIndex(int(Periodo::UltimoDia));
    const QDateTime agora = QDateTime::fromMSecsSinceEpoch(m_relogio());
    m_editDe = new QDateTimeEdit(agora.addDays(-1));
    m_editDe->setObjectName(QStringLiteral("TxtDe"));
    m_editAte = new QDateTimeEdit(agora);
    m_editAte->setObjectName(QStringLiteral("TxtAte"));
    for (QDateTimeEdit *edit : {m_editDe, m_editAte}) {
        preparaCampoData(edit, QStringLiteral("dd/MM/yyyy HH:mm"));
        edit->setEnabled(false);
    }
    m_exportar = new QPushButton(QStringLiteral("Exportar Leituras..."));
    m_exportar->setObjectName(QStringLiteral("CmdExportar"));
    m_imagem = new QPushButton(QStringLiteral("Salvar Imagem..."));
    m_imagem->setObjectName(QStringLiteral("CmdImagem"));
    m_inteiro = new QPushButton(QStringLiteral("Ver Período Inteiro"));
    m_inteiro->setObjectName(QStringLiteral("CmdPeriodoInteiro"));
    m_inteiro->setToolTip(QStringLiteral("Volta ao período inteiro depois de ampliar um trecho (teclas Esc ou "
                                         "Backspace; o botão direito do mouse sobre o gráfico faz o mesmo).\n"
                                         "Para ampliar, arraste sobre o gráfico com o botão esquerdo."));
    m_inteiro->setEnabled(false);
    m_situacao = new QLabel;
    m_situacao->setObjectName(QStringLiteral("LabSituacao"));
    m_situacao->setWordWrap(true);

    auto *lado = new QVBoxLayout;
    lado->addWidget(m_linhaOrigem);
    lado->addWidget(new QLabel(QStringLiteral("Estação")));
    lado->addWidget(m_estacao);
    lado->addWidget(new QLabel(QStringLiteral("Itens")));
    lado->addWidget(m_itens, 1);
    auto *periodo = new QFormLayout;
    periodo->addRow(QStringLiteral("Período"), m_periodo);
    periodo->addRow(QStringLiteral("De"), m_editDe);
    periodo->addRow(QStringLiteral("Até"), m_editAte);
    lado->addLayout(periodo);
    lado->addWidget(m_inteiro);
    lado->addWidget(m_exportar);
    lado->addWidget(m_imagem);
    lado->addWidget(m_situacao);
    auto *painel = new QWidget;
    painel->setLayout(lado);
    painel->setFixedWidth(270);

    m_vista = new VistaTendencia;
    m_vista->setObjectName(QStringLiteral("VistaGrafico"));
    m_vista->setMinimumSize(560, 320); // room for three items in the legend

    auto *principal = new QHBoxLayout(this);
    principal->addWidget(painel);
    principal->addWidget(m_vista, 1);

    connect(m_origem, &QComboBox::currentIndexChanged, this, &FrmGraficos::origemEscolhida);
    connect(m_estacao, &QComboBox::currentIndexChanged, this, &FrmGraficos::estacaoEscolhida);
    // Every change the code makes to the list (clearing it, adding lines, marcaItens) runs under a
    // QSignalBlocker, so only the user's ticks reach recarrega here.
    connect(m_itens, &QListWidget::itemChanged, this, &FrmGraficos::recarrega);
    // "activated": choosing the same period again shows all of it after a zoom.
    connect(m_periodo, &QComboBox::activated, this, &FrmGraficos::periodoEscolhido);
    for (QDateTimeEdit *edit : {m_editDe, m_editAte}) {
        // calculaIntervalo writes these edits for the other periods under blockers, so only edits
        // made in Intervalo mode reload.
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (m_periodo->currentIndex() == int(Periodo::Intervalo))
                recarrega();
        });
    }
    connect(m_exportar, &QPushButton::clicked, this, &FrmGraficos::exporta);
    connect(m_imagem, &QPushButton::clicked, this, &FrmGraficos::salvaImagem);
    connect(m_inteiro, &QPushButton::clicked, m_vista, &VistaTendencia::desfazZoom);
    connect(m_vista, &VistaTendencia::zoomMudou, m_inteiro, &QPushButton::setEnabled);
    connect(m_vista, &VistaTendencia::redesenhado, this, &FrmGraficos::aoRedesenhar);
    connect(m_vista, &VistaTendencia::zoomEm, this, &FrmGraficos::detalha);
    // Wherever the focus is in the window; an editor that uses the key keeps it.
    for (const QKeySequence &tecla : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Backspace)}) {
        auto *atalho = new QShortcut(tecla, this);
        atalho->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, m_vista, &VistaTendencia::desfazZoom);
    }
}

QChartView *FrmGraficos::vista() const
{
    return m_vista;
}

// Replaces or removes (nullptr) the server source. The window takes ownership of the new source,
// shows the origin row only while one is set, and always returns to the local origin.
void FrmGraficos::setFonteServidor(FonteLeituras *fonte)
{
    // The fallback happens before the delete, so m_fonte never points at a deleted source.
    if (m_fonte == m_servidor)
        m_fonte = m_local;
    delete m_servidor;
    m_servidor = fonte;
    if (m_servidor) {
        m_servidor->setParent(this);
        connect(m_servidor, &FonteLeituras::leituraNova, this, &FrmGraficos::leituraNova);
    }
    m_linhaOrigem->setVisible(m_servidor != nullptr);
    // The combo is blocked so origemEscolhida does not also run; atualizaEstacoes below asks the
    // local source either way.
    const QSignalBlocker bloqueio(m_origem);
    m_origem->setCurrentIndex(int(Origem::Local));
    atualizaEstacoes();
}

void FrmGraficos::setOrigem(Origem origem)
{
    // Servidor is taken only while a server source is set; the index change then runs
    // origemEscolhida through the signal.
    m_origem->setCurrentIndex(origem == Origem::Servidor && m_servidor ? int(Origem::Servidor) : int(Origem::Local));
}

FrmGraficos::Origem FrmGraficos::origem() const
{
    return m_fonte == m_servidor && m_servidor ? Origem::Servidor : Origem::Local;
}

void FrmGraficos::origemEscolhida()
{
    FonteLeituras *fonte = m_origem->currentIndex() == int(Origem::Servidor) && m_servidor ? m_servidor : m_local;
    if (fonte == m_fonte)
        return;
    m_fonte = fonte;
    m_erroConsulta.clear();
    m_situacao->clear(); // the other origin's message
    // The same station key names the station in both: the choice stays when it is there too.
    atualizaEstacoes();
}

// Runs `trabalho` through the current source and `depois` on its reply. A call with atualiza true
// starts a new question by bumping m_pedido; with false it joins the current question. A reply is
// applied only while its number is still m_pedido. m_pendentes counts every query in flight, stale
// ones too, and consultaTerminada fires when it reaches zero.
void FrmGraficos::consulta(std::function<void(LeitorLeituras &, Respostas &)> trabalho,
                           std::function<void(const Respostas &)> depois, bool atualiza)
{
    // With m_pedido at 5, a recarrega takes 6 and a later detalha also takes 6. If the user then
    // picks another station, m_pedido becomes 7 and both replies numbered 6 are dropped.
    const quint64 pedido = atualiza ? ++m_pedido : m_pedido;
    ++m_pendentes;
    if (m_fonte->remota())
        m_situacao->setText(kConsultando);
    // Both the work and the reply function hold this pointer, so the answers live until both are
    // done with them.
    auto respostas = std::make_shared<Respostas>();
    m_fonte->executa(
        [respostas, trabalho = std::move(trabalho)](LeitorLeituras &leitor) { trabalho(leitor, *respostas); }, this,
        [this, pedido, respostas, depois = std::move(depois)] {
            --m_pendentes;
            // An answer to a question since replaced (another origin, station or range) says nothing.
            const bool atual = pedido == m_pedido;
            if (atual) {
                // A current reply with no error clears an earlier query's error.
                m_erroConsulta = respostas->erro.isEmpty()
                                     ? QString()
                                     : QStringLiteral("Não foi possível consultar o servidor: %1").arg(respostas->erro);
                depois(*respostas);
            }
            // Other messages stay as they are: "Consultando" is cleared only once no query is
            // pending, whatever became of the others.
            if (atual && !m_erroConsulta.isEmpty())
                m_situacao->setText(m_erroConsulta);
            else if (m_pendentes == 0 && m_situacao->text() == kConsultando)
                m_situacao->clear();
            if (m_pendentes == 0)
                Q_EMIT consultaTerminada();
        });
}

// Reloads the station list and keeps the chosen station by its key. If the key is no longer
// listed, or nothing was chosen before, the first station is chosen.
void FrmGraficos::atualizaEstacoes()
{
    consulta(
        [](LeitorLeituras &leitor, Respostas &r) {
            r.estacoes = leitor.estacoes();
            r.erro = leitor.erro();
        },
        [this](const Respostas &r) {
            const std::optional<ChaveEstacao> atual = m_estacao->currentIndex() >= 0
                                                          ? std::optional(m_estacoes.value(m_estacao->currentIndex()))
                                                          : std::nullopt;
            m_estacoes = r.estacoes;
            {
                const QSignalBlocker bloqueio(m_estacao);
                m_estacao->clear();
                for (const ChaveEstacao &e : std::as_const(m_estacoes))
                    m_estacao->addItem(nomeEstacao(e));
                // indexOf gives -1 for a key that is gone, which is raised to 0. With an empty
                // list the index stays -1, and estacaoEscolhida draws an empty range.
                m_estacao->setCurrentIndex(atual ? std::max<int>(0, int(m_estacoes.indexOf(*atual))) : 0);
            }
            // This is called by hand because the blocker kept currentIndexChanged from firing; it
            // runs once even when the index is unchanged.
            estacaoEscolhida();
        });
}

void FrmGraficos::selecionaEstacao(const ChaveEstacao &estacao)
{
    if (!m_estacoes.contains(estacao))
        atualizaEstacoes();
    m_estacao->setCurrentIndex(int(m_estacoes.indexOf(estacao)));
}

void FrmGraficos::marcaItens(const QList<qint64> &itens)
{
    {
        // The list is blocked so that ticking many lines causes one reload, below, instead of one
        // reload per line.
        const QSignalBlocker bloqueio(m_itens);
        for (int i = 0; i < m_itens->count(); ++i) {
            QListWidgetItem *linha = m_itens->item(i);
            linha->setCheckState(itens.contains(linha->data(Qt::UserRole).toLongLong()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    recarrega();
}

void FrmGraficos::setPeriodo(Periodo periodo)
{
    // setCurrentIndex does not emit activated, which is the signal that runs periodoEscolhido for
    // the user, so it is called here.
    m_periodo->setCurrentIndex(int(periodo));
    periodoEscolhido();
}

void FrmGraficos::periodoEscolhido()
{
    const bool intervalo = m_periodo->currentIndex() == int(Periodo::Intervalo);
    m_editDe->setEnabled(intervalo);
    m_editAte->setEnabled(intervalo);
    recarrega();
}

void FrmGraficos::setIntervalo(const QDateTime &de, const QDateTime &ate)
{
    {
        // Both edits are set under blockers so the pair causes one reload, not one per edit. In
        // another period, setPeriodo switches to Intervalo, which enables the edits, and reloads.
        const QSignalBlocker b1(m_editDe);
        const QSignalBlocker b2(m_editAte);
        m_editDe->setDateTime(de);
        m_editAte->setDateTime(ate);
    }
    if (m_periodo->currentIndex() == int(Periodo::Intervalo))
        recarrega();
    else
        setPeriodo(Periodo::Intervalo);
}

// The old station's items and key are dropped at once, before the question is asked, so a reload
// meanwhile draws nothing for a station that is no longer chosen.
void FrmGraficos::estacaoEscolhida()
{
    {
        const QSignalBlocker bloqueio(m_itens);
        m_itens->clear();
    }
    m_itensEstacao.clear();
    m_estacaoAtual.reset();
    const int indice = m_estacao->currentIndex();
    if (indice < 0 || indice >= m_estacoes.size()) {
        recarrega();
        return;
    }
    const ChaveEstacao estacao = m_estacoes[indice];
    m_estacaoAtual = estacao;
    consulta(
        [estacao](LeitorLeituras &leitor, Respostas &r) {
            r.itens = leitor.itens(estacao);
            r.ultima = leitor.ultimaLeitura(estacao);
            r.erro = leitor.erro();
        },
        [this](const Respostas &r) {
            // A literal item is offered when its last value read as a number.
            QList<qint64> literaisNumericos;
            if (r.ultima) {
                for (const ValorLido &v : r.ultima->valores) {
                    if (v.numero)
                        literaisNumericos << v.item;
                }
            }
            {
                const QSignalBlocker bloqueio(m_itens);
                for (const ItemRegistrado &item : r.itens) {
                    // Every kind 1 and kind 2 item is offered. A kind 0 item is offered only when
                    // its latest value was numeric. Any other item is skipped and kept out of
                    // m_itensEstacao.
                    if (item.forma != 1 && item.forma != 2 && !(item.forma == 0 && literaisNumericos.contains(item.id)))
                        continue;
                    m_itensEstacao << item;
                    auto *linha = new QListWidgetItem(nomeItemTendencia(item), m_itens);
                    linha->setData(Qt::UserRole, item.id);
                    linha->setFlags(linha->flags() | Qt::ItemIsUserCheckable);
                    // Only the first offered item starts ticked, so a station opens with one line
                    // drawn.
                    linha->setCheckState(m_itensEstacao.size() == 1 ? Qt::Checked : Qt::Unchecked);
                }
            }
            recarrega();
        });
}

QList<qint64> FrmGraficos::itensMarcados() const
{
    QList<qint64> ids;
    for (int i = 0; i < m_itens->count(); ++i) {
        if (m_itens->item(i)->checkState() == Qt::Checked)
            ids << m_itens->item(i)->data(Qt::UserRole).toLongLong();
    }
    return ids;
}

void FrmGraficos::calculaIntervalo()
{
    // Rolling periods end now and reach back a fixed span: the last week starts 7 × 24 × 3 600 000
    // = 604 800 000 ms before now. Intervalo takes the edits and raises an end that falls before
    // the start to the start, which gives an empty range.
    const qint64 agora = m_relogio();
    const Periodo periodo = Periodo(m_periodo->currentIndex());
    switch (periodo) {
    case Periodo::UltimaHora:
        m_de = agora - kHoraMs;
        break;
    case Periodo::UltimoDia:
        m_de = agora - 24 * kHoraMs;
        break;
    case Periodo::UltimaSemana:
        m_de = agora - 7 * 24 * kHoraMs;
        break;
    case Periodo::Intervalo:
        m_de = m_editDe->dateTime().toMSecsSinceEpoch();
        m_ate = std::max(m_de, m_editAte->dateTime().toMSecsSinceEpoch());
        return;
    }
    m_ate = agora;
    // "De" and "Até" show the period chosen, ready to be edited as an interval.
    const QSignalBlocker b1(m_editDe);
    const QSignalBlocker b2(m_editAte);
    m_editDe->setDateTime(QDateTime::fromMSecsSinceEpoch(m_de));
    m_editAte->setDateTime(QDateTime::fromMSecsSinceEpoch(m_ate));
}

// Asks the source for the ticked items over the current range, passing the chart's width in pixels
// so the answer can be thinned or taken from rollups. It also asks for the station's alarms in
// that range.
void FrmGraficos::recarrega()
{
    calculaIntervalo();
    const QList<qint64> ids = itensMarcados();
    if (ids.isEmpty() || !m_estacaoAtual) {
        ++m_pedido; // an answer still on its way is for another choice
        m_vista->setAlarmes({});
        m_vista->mostra(m_de, m_ate, {});
        return;
    }
    consulta(
        [estacao = *m_estacaoAtual, ids, de = m_de, ate = m_ate, pixels = m_vista->pixels()](LeitorLeituras &leitor,
                                                                                             Respostas &r) {
            r.tendencias = leitor.tendencia(estacao, ids, de, ate, pixels);
            r.alarmes = leitor.alarmes(estacao, de, ate);
            r.erro = leitor.erro();
        },
        [this, ids](const Respostas &r) {
            // The curves follow the order of ids. The alarms marked are those of the curves'
            // stored lines plus the station's own, cut to the range.
            QList<CurvaTendencia> curvas = curvasDe(ids, m_itensEstacao, r.tendencias);
            m_vista->setAlarmes(faixasAlarme(r.alarmes, linhasCurvas(curvas), m_de, m_ate));
            m_vista->mostra(m_de, m_ate, std::move(curvas));
        });
}

// Asks again for the items drawn, over the zoomed range at the chart's full width, so the zoom
// shows finer detail than the thinned whole. The answer goes to the view's detail, not to its
// curves.
void FrmGraficos::detalha(qint64 de, qint64 ate)
{
    if (!m_estacaoAtual)
        return;
    QList<qint64> ids;
    // The ids come from the curves drawn, in their order, so detail curve i matches curve i.
    for (const CurvaTendencia &c : std::as_const(m_vista->curvas()))
        ids << c.item.id;
    // Not a new question: a choice made meanwhile makes this detail stale.
    consulta(
        [estacao = *m_estacaoAtual, ids, de, ate, pixels = m_vista->pixels()](LeitorLeituras &leitor, Respostas &r) {
            r.tendencias = leitor.tendencia(estacao, ids, de, ate, pixels);
            r.erro = leitor.erro();
        },
        [this, ids, de, ate](const Respostas &r) {
            m_vista->setDetalhe(de, ate, curvasDe(ids, m_itensEstacao, r.tendencias));
        },
        false);
}

// Sets the status after each drawing. A query's error comes first; otherwise a hint appears when
// nothing is drawn. Otherwise only the hints are cleared, recognised by their starting words, so
// the rollup's progress text stays.
void FrmGraficos::aoRedesenhar()
{
    // A failed query's reason stays until an answer comes, through every drawing meanwhile.
    if (!m_erroConsulta.isEmpty())
        m_situacao->setText(m_erroConsulta);
    else if (m_vista->curvas().isEmpty())
        m_situacao->setText(m_estacaoAtual ? QStringLiteral("Marque os itens a mostrar.")
                                           : QStringLiteral("Nenhuma leitura registrada."));
    else if (m_situacao->text().startsWith(QLatin1String("Marque")) ||
             m_situacao->text().startsWith(QLatin1String("Nenhuma")))
        m_situacao->clear();
    Q_EMIT redesenhado();
}

// Both sources are connected to this slot, but only the one in use is heeded. With no station
// chosen, a new reading may be a station's first, so the station list is asked for again.
void FrmGraficos::leituraNova(const ChaveEstacao &estacao, qint64 instante)
{
    if (sender() != m_fonte)
        return;
    if (!m_estacaoAtual) {
        atualizaEstacoes();
        return;
    }
    if (estacao != *m_estacaoAtual || m_vista->curvas().isEmpty())
        return;
    const bool movel = m_periodo->currentIndex() != int(Periodo::Intervalo);
    if (movel) {
        const qint64 largura = m_ate - m_de;
        // A rolling period slides while keeping its width, ending at the later of now and the
        // reading's instant, so a reading stamped ahead of the clock still falls inside. A fixed
        // interval only takes readings that fall within it.
        m_ate = std::max(m_relogio(), instante);
        m_de = m_ate - largura;
        m_vista->setFaixa(m_de, m_ate);
    } else if (instante < m_de || instante > m_ate) {
        return;
    }
    // Only points newer than those held are asked for: from one ms after the newest point any
    // curve has, or from the range's start if that is later.
    qint64 desde = m_de;
    QList<qint64> ids;
    for (const CurvaTendencia &c : std::as_const(m_vista->curvas())) {
        ids << c.item.id;
        if (!c.pontos.isEmpty())
            desde = std::max(desde, c.pontos.last().instante + 1);
    }
    // Not a new question: a choice made meanwhile makes these points stale.
    consulta(
        [estacao, ids, desde, de = m_de, ate = m_ate](LeitorLeituras &leitor, Respostas &r) {
            r.series = leitor.series(estacao, ids, desde, ate);
            // The reading may have begun or ended one (they are few: all of the range again).
            r.alarmes = leitor.alarmes(estacao, de, ate);
            r.erro = leitor.erro();
        },
        [this](const Respostas &r) {
            // The new points go to both the curves and the zoom's detail, matched by index,
            // because detalha builds the detail from the curves' ids in their order.
            for (QList<CurvaTendencia> *lista : {&m_vista->curvas(), &m_vista->detalhe()}) {
                QList<CurvaTendencia> &curvas = *lista;
                for (qsizetype i = 0; i < curvas.size(); ++i) {
                    QList<PontoSerie> &pontos = curvas[i].pontos;
                    pontos.append(r.series.value(i));
                    // The points are in time order, so everything before the first point at or
                    // after the new m_de is what slid out of the range.
                    const auto velhos = std::find_if(pontos.cbegin(), pontos.cend(),
                                                     [this](const PontoSerie &p) { return p.instante >= m_de; });
                    pontos.erase(pontos.cbegin(), velhos);
                    // A value curve whose lacuna is still 0 (lacunaPara gives 0 for fewer than 3
                    // points) gets a lacuna once enough points have come. Bucket lines (passo > 0)
                    // carry their breaks already and get no lacuna.
                    if (curvas[i].lacuna == 0 && curvas[i].passo == 0)
                        curvas[i].lacuna = lacunaPara(pontos);
                }
            }
            m_vista->setAlarmes(faixasAlarme(r.alarmes, linhasCurvas(m_vista->curvas()), m_de, m_ate));
            m_vista->agenda();
        },
        false);
}
