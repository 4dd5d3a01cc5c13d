/*
 * Builds the "Ronda de Coleta" window over a Ronda that the caller owns. The widgets hold one
 * ConfigRonda: config() reads it back and setConfig() writes it. It is saved to the INI
 * preferences file when a round is started and when the window closes, unless a read-only warning
 * is set. "Iniciar" hands the config to Ronda::agenda. After that, the runner's signals drive the
 * window: iniciada clears the table, each estacaoConcluida appends a row, terminada replaces the
 * table with the whole report kept in m_ultimo, and agendamento shows the next start. ajusta()
 * recomputes every enabled state from the runner, so it follows anything that can change that
 * state.
 */
#include "ronda/ui/frmronda.h"

#include "ronda/ronda.h"
#include "store/errors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Report table columns, in display order; NumColunas counts them and sizes the table, so the
// header labels and the texts built in acrescentaLinha must follow this same order.
enum Coluna { ColArquivo, ColEstacao, ColInicio, ColFim, ColTentativas, ColResultado, ColAlarmes, NumColunas };

QPushButton *botao(const QString &texto, const char *nome, QWidget *pai)
{
    // The object name lets the button be found by name with QObject::findChild.
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

QString hora(const QDateTime &t)
{
    // An invalid time, such as an end not yet reached, leaves the cell empty instead of showing a
    // text for an invalid date.
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

// Alarm texts are typed as "Alto; Falha": a comma may belong to a text.
QStringList textosAlarme(const QString &texto)
{
    QStringList textos;
    // Only ";" splits; blank pieces are dropped and the rest trimmed, so "Alto; ; Falha " gives
    // ["Alto", "Falha"].
    for (const QString &t : texto.split(u';')) {
        if (!t.trimmed().isEmpty())
            textos << t.trimmed();
    }
    return textos;
}
} // namespace

FrmRonda::FrmRonda(Ronda &ronda, const QString &arquivoPreferencias, QWidget *parent)
    : QWidget(parent), m_ronda(ronda), m_preferencias(arquivoPreferencias)
{
    setObjectName(QStringLiteral("FrmRonda"));
    setWindowTitle(QStringLiteral("Ronda de Coleta"));

    // Station files of the round, in their order.
    auto *estacoes = new QGroupBox(QStringLiteral("Arquivos de estação, na ordem da ronda"), this);
    m_lista = new QListWidget(estacoes);
    m_lista->setObjectName(QStringLiteral("LstArquivos"));
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_adicionar = botao(QStringLiteral("&Adicionar..."), "CmdAdicionar", estacoes);
    m_remover = botao(QStringLiteral("&Remover"), "CmdRemover", estacoes);
    m_subir = botao(QStringLiteral("&Subir"), "CmdSubir", estacoes);
    m_descer = botao(QStringLiteral("D&escer"), "CmdDescer", estacoes);
    auto *botoesLista = new QVBoxLayout;
    for (QPushButton *b : {m_adicionar, m_remover, m_subir, m_descer})
        botoesLista->addWidget(b);
    botoesLista->addStretch();
    auto *layoutEstacoes = new QHBoxLayout(estacoes);
    layoutEstacoes->addWidget(m_lista, 1);
    layoutEstacoes->addLayout(botoesLista);

    // What and how.
    auto *leitura = new QGroupBox(QStringLiteral("Leitura"), this);
    m_leitura = new QComboBox(leitura);
    m_leitura->setObjectName(QStringLiteral("CmbLeitura"));
    m_leitura->addItems(
        {QStringLiteral("Variáveis"), QStringLiteral("Geral (variáveis e parâmetros)"), QStringLiteral("Relatório")});
    m_tentativas = new QSpinBox(leitura);
    m_tentativas->setObjectName(QStringLiteral("SpnTentativas"));
    m_tentativas->setRange(1, ConfigRonda::kMaxTentativas);
    m_pausa = new QSpinBox(leitura);
    m_pausa->setObjectName(QStringLiteral("SpnPausa"));
    m_pausa->setRange(0, ConfigRonda::kMaxPausaSegundos);
    m_pausa->setSuffix(QStringLiteral(" s"));
    m_alarmes = new QLineEdit(leitura);
    m_alarmes->setObjectName(QStringLiteral("TxtAlarmes"));
    m_alarmes->setPlaceholderText(QStringLiteral("Alto; Falha"));
    m_alarmes->setToolTip(QStringLiteral("Textos de itens condicionais que contam como alarme, separados por \";\""));
    auto *formLeitura = new QFormLayout(leitura);
    formLeitura->addRow(QStringLiteral("Ler:"), m_leitura);
    formLeitura->addRow(QStringLiteral("Tentativas por estação:"), m_tentativas);
    formLeitura->addRow(QStringLiteral("Pausa entre tentativas:"), m_pausa);
    formLeitura->addRow(QStringLiteral("Textos de alarme:"), m_alarmes);

    // When.
    auto *quando = new QGroupBox(QStringLiteral("Quando"), this);
    m_quando = new QButtonGroup(this);
    auto *agora = new QRadioButton(QStringLiteral("A&gora"), quando);
    agora->setObjectName(QStringLiteral("OptAgora"));
    auto *diaria = new QRadioButton(QStringLiteral("Todo &dia às"), quando);
    diaria->setObjectName(QStringLiteral("OptDiaria"));
    auto *horas = new QRadioButton(QStringLiteral("A &cada"), quando);
    horas->setObjectName(QStringLiteral("OptHoras"));
    m_quando->addButton(agora, int(Agenda::Quando::Agora));
    m_quando->addButton(diaria, int(Agenda::Quando::Diaria));
    m_quando->addButton(horas, int(Agenda::Quando::CadaHoras));
    m_hora = new QTimeEdit(quando);
    m_hora->setObjectName(QStringLiteral("TimHora"));
    m_hora->setDisplayFormat(QStringLiteral("HH:mm"));
    m_horas = new QSpinBox(quando);
    m_horas->setObjectName(QStringLiteral("SpnHoras"));
    m_horas->setRange(1, ConfigRonda::kMaxHoras);
    m_horas->setSuffix(QStringLiteral(" h")); // "1 horas" would read wrong
    auto *gradeQuando = new QGridLayout(quando);
    gradeQuando->addWidget(agora, 0, 0);
    gradeQuando->addWidget(diaria, 1, 0);
    gradeQuando->addWidget(m_hora, 1, 1);
    gradeQuando->addWidget(horas, 2, 0);
    gradeQuando->addWidget(m_horas, 2, 1);
    m_perdida = new QCheckBox(QStringLiteral("Executar ao iniciar se perdida"), quando);
    m_perdida->setObjectName(QStringLiteral("ChkPerdida"));
    m_perdida->setToolTip(QStringLiteral("Um horário que passou com o programa fechado roda uma vez ao abri-lo"));
    gradeQuando->addWidget(m_perdida, 3, 0, 1, 3);
    gradeQuando->setColumnStretch(2, 1);

    auto *direita = new QVBoxLayout;
    direita->addWidget(leitura);
    direita->addWidget(quando);
    direita->addStretch();
    auto *topo = new QHBoxLayout;
    topo->addWidget(estacoes, 3);
    topo->addLayout(direita, 2);

    // Commands, progress and the report.
    m_iniciar = botao(QStringLiteral("&Iniciar"), "CmdIniciar", this);
    m_parar = botao(QStringLiteral("&Parar"), "CmdParar", this);
    m_exportar = botao(QStringLiteral("E&xportar CSV..."), "CmdExportar", this);
    m_estado = new QLabel(this);
    m_estado->setObjectName(QStringLiteral("LabEstado"));
    m_estado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *comandos = new QHBoxLayout;
    comandos->addWidget(m_iniciar);
    comandos->addWidget(m_parar);
    comandos->addWidget(m_estado, 1);
    comandos->addWidget(m_exportar);

    m_relatorio = new QTableWidget(0, NumColunas, this);
    m_relatorio->setObjectName(QStringLiteral("TabRelatorio"));
    m_relatorio->setHorizontalHeaderLabels(
        {QStringLiteral("Arquivo"), QStringLiteral("Estação"), QStringLiteral("Início"), QStringLiteral("Fim"),
         QStringLiteral("Tentativas"), QStringLiteral("Resultado"), QStringLiteral("Alarmes")});
    m_relatorio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_relatorio->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_relatorio->verticalHeader()->hide();
    m_relatorio->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_relatorio->horizontalHeader()->setSectionResizeMode(ColAlarmes, QHeaderView::Stretch);
    m_relatorio->setContextMenuPolicy(Qt::CustomContextMenu);
    m_relatorio->setToolTip(QStringLiteral("Clique duas vezes numa linha (ou use o botão direito) para ver as leituras "
                                           "e as trocas da estação no horário da ronda"));
    // The double click and the context menu both go through pedeLeituras, which looks the row up
    // in m_ultimo by its index.
    connect(m_relatorio, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { pedeLeituras(linha); });
    connect(m_relatorio, &QWidget::customContextMenuRequested, this, [this](const QPoint &ponto) {
        const int linha = m_relatorio->rowAt(ponto.y());
        // Rows beyond the kept report, and rows of a file that gave no station (no letter), get no
        // menu.
        if (linha < 0 || linha >= m_ultimo.estacoes.size() || m_ultimo.estacoes.at(linha).letra.isEmpty())
            return;
        QMenu menu(this);
        QAction *ver = menu.addAction(QStringLiteral("Ver Leituras da Estação"));
        ver->setObjectName(QStringLiteral("MnuVerLeituras"));
        connect(ver, &QAction::triggered, this, [this, linha] { pedeLeituras(linha); });
        // exec runs the menu modally; the menu lives on the stack, so its action and that action's
        // connection go away when the lambda returns.
        menu.exec(m_relatorio->viewport()->mapToGlobal(ponto));
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(comandos);
    layout->addWidget(m_relatorio, 1);

    // ajusta enables or disables these together; disabling a group box also disables every widget
    // inside it.
    m_edicao = {m_lista, m_adicionar, m_remover, m_subir, m_descer, leitura, quando};

    connect(m_adicionar, &QPushButton::clicked, this, &FrmRonda::adiciona);
    connect(m_remover, &QPushButton::clicked, this, &FrmRonda::remove);
    connect(m_subir, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_descer, &QPushButton::clicked, this, [this] { move(1); });
    connect(m_lista, &QListWidget::currentRowChanged, this, &FrmRonda::ajusta);
    connect(m_quando, &QButtonGroup::idClicked, this, &FrmRonda::ajusta);
    connect(m_iniciar, &QPushButton::clicked, this, &FrmRonda::inicia);
    // ajusta right after para greys out "Parar" at once, because parando() is now true, or because
    // the schedule is disarmed.
    connect(m_parar, &QPushButton::clicked, this, [this] {
        m_ronda.para();
        ajusta();
    });
    connect(m_exportar, &QPushButton::clicked, this, &FrmRonda::exporta);

    connect(&m_ronda, &Ronda::progresso, m_estado, &QLabel::setText);
    connect(&m_ronda, &Ronda::iniciada, this, [this] {
        // Only the rows are cleared; m_ultimo keeps the previous report until terminada delivers
        // the new one.
        m_relatorio->setRowCount(0);
        ajusta();
    });
    connect(&m_ronda, &Ronda::estacaoConcluida, this, &FrmRonda::acrescentaLinha);
    connect(&m_ronda, &Ronda::terminada, this, &FrmRonda::mostraRelatorio);
    connect(&m_ronda, &Ronda::agendamento, this, &FrmRonda::aoAgendar);

    // Default pickers, which setEscolheArquivos and setEscolheDestino can replace; both open in
    // the preferences file's folder.
    m_escolheArquivos = [this](QWidget *pai) {
        return QFileDialog::getOpenFileNames(pai, QStringLiteral("Adicionar estações à ronda"),
                                             QFileInfo(m_preferencias).absolutePath(),
                                             QStringLiteral("Estações (*.dat);;Todos os arquivos (*)"));
    };
    m_escolheDestino = [this](QWidget *pai) {
        return QFileDialog::getSaveFileName(pai, QStringLiteral("Exportar relatório da ronda"),
                                            QFileInfo(m_preferencias).absolutePath() + QStringLiteral("/ronda.csv"),
                                            QStringLiteral("CSV (*.csv)"));
    };

    QSettings preferencias(m_preferencias, QSettings::IniFormat);
    // setConfig also runs ajusta, but the runner's report and schedule are applied after it, so
    // ajusta is run again at the end.
    setConfig(leConfigRonda(preferencias));
    // A round may be running already, or have run, while this window was closed.
    if (!m_ronda.relatorio().estacoes.isEmpty())
        mostraRelatorio(m_ronda.relatorio());
    // Passes the runner's next start, which is invalid when nothing is armed, so a schedule armed
    // before this window opened shows in the label.
    aoAgendar(m_ronda.proximoInicio());
    ajusta();
    resize(940, 580);
}

FrmRonda::~FrmRonda() = default;

ConfigRonda FrmRonda::config() const
{
    ConfigRonda c;
    for (int i = 0; i < m_lista->count(); ++i)
        c.arquivos << m_lista->item(i)->data(Qt::UserRole).toString();
    // The combo's item order must match LeituraRonda's order, since the index is cast straight to
    // it.
    c.leitura = LeituraRonda(m_leitura->currentIndex());
    c.tentativas = m_tentativas->value();
    c.pausaSegundos = m_pausa->value();
    // The button ids are the Agenda::Quando values given in addButton, so the checked id converts
    // back directly.
    c.agenda.quando = Agenda::Quando(m_quando->checkedId());
    c.agenda.hora = m_hora->time();
    c.agenda.horas = m_horas->value();
    c.agenda.executarPerdida = m_perdida->isChecked();
    c.textosAlarme = textosAlarme(m_alarmes->text());
    return c;
}

void FrmRonda::setConfig(const ConfigRonda &config)
{
    // Rebuilds the list from scratch, so the current row is lost and callers that need a selection
    // set it again.
    m_lista->clear();
    for (const QString &arquivo : config.arquivos) {
        // The name says enough in the list; the whole path is in the tool tip.
        auto *item = new QListWidgetItem(QFileInfo(arquivo).fileName(), m_lista);
        item->setData(Qt::UserRole, arquivo);
        item->setToolTip(QDir::toNativeSeparators(arquivo));
    }
    m_leitura->setCurrentIndex(int(config.leitura));
    m_tentativas->setValue(config.tentativas);
    m_pausa->setValue(config.pausaSegundos);
    m_quando->button(int(config.agenda.quando))->setChecked(true);
    m_hora->setTime(config.agenda.hora);
    m_horas->setValue(config.agenda.horas);
    m_perdida->setChecked(config.agenda.executarPerdida);
    // Joined with "; " so that textosAlarme splits it back into the same list.
    m_alarmes->setText(config.textosAlarme.join(QStringLiteral("; ")));
    ajusta();
}

void FrmRonda::salva() const
{
    QSettings preferencias(m_preferencias, QSettings::IniFormat);
    // Saves what the widgets show now, through config(), not any config stored earlier.
    gravaConfigRonda(preferencias, config());
}

void FrmRonda::setSomenteLeitura(const QString &aviso)
{
    m_somenteLeitura = aviso;
}

void FrmRonda::closeEvent(QCloseEvent *event)
{
    // With a read-only warning the settings are left to the other program; the window still
    // closes.
    if (m_somenteLeitura.isEmpty())
        salva();
    QWidget::closeEvent(event);
}

void FrmRonda::adiciona()
{
    // Picked paths are made absolute and any already in the list are skipped: with a.dat listed,
    // picking a.dat and b.dat adds only b.dat.
    const QStringList arquivos = m_escolheArquivos(this);
    ConfigRonda c = config();
    for (const QString &a : arquivos) {
        const QString caminho = QFileInfo(a).absoluteFilePath();
        if (!c.arquivos.contains(caminho))
            c.arquivos << caminho;
    }
    // Files are only ever appended, so an unchanged count means nothing was added, for example a
    // cancelled dialog that returned an empty list; the list is then left untouched.
    if (c.arquivos.size() == m_lista->count())
        return;
    // setConfig rewrites every widget with the values just read, so in effect only the list
    // changes, plus the alarm text, which takes its "; "-joined form. The last row, the last file
    // added, is then selected.
    setConfig(c);
    m_lista->setCurrentRow(m_lista->count() - 1);
}

void FrmRonda::remove()
{
    const int linha = m_lista->currentRow();
    if (linha < 0)
        return;
    // takeItem hands ownership of the item to the caller, so it is deleted here; ajusta then
    // updates the row buttons.
    delete m_lista->takeItem(linha);
    ajusta();
}

void FrmRonda::move(int passo)
{
    const int linha = m_lista->currentRow();
    const int destino = linha + passo;
    // A move past either end is ignored: "Subir" on row 0 or "Descer" on the last row does
    // nothing.
    if (linha < 0 || destino < 0 || destino >= m_lista->count())
        return;
    QListWidgetItem *item = m_lista->takeItem(linha);
    m_lista->insertItem(destino, item);
    // Keeps the moved item selected, so repeated clicks keep moving the same file.
    m_lista->setCurrentRow(destino);
}

void FrmRonda::inicia()
{
    // Checks run in this order: the read-only refusal, then the empty list. Settings are saved
    // only after both pass.
    if (!m_somenteLeitura.isEmpty()) {
        m_estado->setText(m_somenteLeitura);
        return;
    }
    const ConfigRonda c = config();
    if (c.arquivos.isEmpty()) {
        m_estado->setText(QStringLiteral("Acrescente ao menos um arquivo de estação."));
        return;
    }
    salva();
    // agenda starts an "Agora" round at once and otherwise arms the schedule; false means a round
    // is running or the line is held.
    if (!m_ronda.agenda(c))
        m_estado->setText(kAvisoLinhaOcupada);
    ajusta();
}

void FrmRonda::exporta()
{
    const QString destino = m_escolheDestino(this);
    // An empty path means the dialog was cancelled.
    if (destino.isEmpty())
        return;
    // Exports m_ultimo, the last report shown, not the rows in the table; 0 means success, any
    // other value is an error code.
    const qint16 erro = exportaCsv(destino, m_ultimo);
    if (erro == 0) {
        m_estado->setText(QStringLiteral("Relatório exportado: ") + QDir::toNativeSeparators(destino));
        return;
    }
    // The error box's text is used when it has one; otherwise the code's default description is
    // shown.
    const CaixaErro caixa = caixaErro(erro);
    m_estado->setText(QStringLiteral("Relatório não exportado: ") +
                      (caixa.texto.isEmpty() ? descricaoPadrao(erro) : caixa.texto));
}

void FrmRonda::acrescentaLinha(const EstacaoRonda &e)
{
    const int linha = m_relatorio->rowCount();
    m_relatorio->insertRow(linha);
    // One text per column, in Coluna's order; a station's number of tries is shown as a plain
    // number.
    const QStringList textos = {QFileInfo(e.arquivo).fileName(),
                                e.estacao,
                                hora(e.inicio),
                                hora(e.fim),
                                QString::number(e.tentativas),
                                textoDesfecho(e.desfecho),
                                e.alarmes.join(QStringLiteral(", "))};
    for (int c = 0; c < NumColunas; ++c) {
        auto *item = new QTableWidgetItem(textos[c]);
        if (c == ColArquivo)
            item->setToolTip(QDir::toNativeSeparators(e.arquivo));
        if (c == ColResultado && !e.detalhe.isEmpty())
            item->setToolTip(e.detalhe); // the modem's code or the file's error
        // A result other than Lida, and any alarm, is drawn in dark red.
        if (c == ColResultado && e.desfecho != DesfechoRonda::Lida)
            item->setForeground(QColor(160, 0, 0));
        if (c == ColAlarmes && !e.alarmes.isEmpty())
            item->setForeground(QColor(160, 0, 0));
        m_relatorio->setItem(linha, c, item);
    }
}

void FrmRonda::pedeLeituras(int linha)
{
    if (linha < 0 || linha >= m_ultimo.estacoes.size())
        return;
    const EstacaoRonda &e = m_ultimo.estacoes.at(linha);
    // The letter stays empty for a file that gave no station, which is the same test the context
    // menu uses.
    if (e.letra.isEmpty())
        return; // a file that gave no station has no readings
    // The window is the round's start, or the station's own start when the round has none, up to
    // the round's end or, while it has not ended, the current time.
    const QDateTime de = m_ultimo.inicio.isValid() ? m_ultimo.inicio : e.inicio;
    const QDateTime ate = m_ultimo.fim.isValid() ? m_ultimo.fim : QDateTime::currentDateTime();
    Q_EMIT leiturasPedidas(e.arquivo, e.letra, e.ident, de, ate);
}

void FrmRonda::mostraRelatorio(const RelatorioRonda &relatorio)
{
    // Replaces the table with the whole report and keeps it for export and for pedeLeituras.
    m_ultimo = relatorio;
    m_relatorio->setRowCount(0);
    for (const EstacaoRonda &e : relatorio.estacoes)
        acrescentaLinha(e);
    // The summary appears only for a finished report while no round runs, e.g. "Ronda terminada às
    // 14:05:00: 3 de 4 estações lidas". The first arg fills %1 and %2; the next two fill %3 and
    // %4.
    if (!m_ronda.emAndamento() && relatorio.fim.isValid()) {
        m_estado->setText(QStringLiteral("Ronda %1 às %2: %3 de %4 estações lidas")
                              .arg(relatorio.parada ? QStringLiteral("parada") : QStringLiteral("terminada"),
                                   relatorio.fim.toString(QStringLiteral("HH:mm:ss")))
                              .arg(relatorio.lidas())
                              .arg(relatorio.estacoes.size()));
    }
    ajusta();
}

void FrmRonda::aoAgendar(const QDateTime &proximo)
{
    // A disarmed schedule (invalid time) leaves the label unchanged, and a running round keeps its
    // progress text.
    if (proximo.isValid() && !m_ronda.emAndamento())
        m_estado->setText(QStringLiteral("Próxima ronda: ") + hora(proximo));
    ajusta();
}

void FrmRonda::ajusta()
{
    const bool rodando = m_ronda.emAndamento();
    const bool agendada = m_ronda.proximoInicio().isValid();
    for (QWidget *w : std::as_const(m_edicao))
        w->setEnabled(!rodando && !agendada);
    const int linha = m_lista->currentRow();
    // The row buttons are tuned only when unlocked; when locked they are already off as members of
    // m_edicao.
    if (!rodando && !agendada) {
        m_remover->setEnabled(linha >= 0);
        m_subir->setEnabled(linha > 0);
        m_descer->setEnabled(linha >= 0 && linha < m_lista->count() - 1);
    }
    const auto quando = Agenda::Quando(m_quando->checkedId());
    // Inside the "Quando" group box, which is disabled while locked, these stay off whatever is
    // set here.
    m_hora->setEnabled(quando == Agenda::Quando::Diaria);
    m_horas->setEnabled(quando == Agenda::Quando::CadaHoras);
    m_perdida->setEnabled(quando != Agenda::Quando::Agora && !rodando && !agendada);
    m_iniciar->setEnabled(!rodando && !agendada);
    // While a round runs, "Parar" is offered until stopping begins; with a schedule armed, it
    // disarms it.
    m_parar->setEnabled((rodando && !m_ronda.parando()) || agendada);
    // Export waits for the round to end, since m_ultimo holds the previous report while a round
    // runs.
    m_exportar->setEnabled(!m_ultimo.estacoes.isEmpty() && !rodando);
}
