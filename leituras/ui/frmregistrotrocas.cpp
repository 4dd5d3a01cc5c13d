/*
 * Shows the exchange journal held by ModeloTrocas in a table, with filters above it and a red
 * warning label. Typing in the text filter restarts a single-shot timer whose timeout runs
 * aplicaFiltro. The combos and the period box filter at once, and the date boxes restart the timer
 * only while the period is on. aplicaFiltro builds a FiltroTrocas from all controls and gives it
 * to the model. The model's reset brings the view back to the bottom, and rows inserted there are
 * followed only while m_seguindo holds. When an exchange is stored and the number of stations
 * differs, the station list is rebuilt from BancoLeituras, keeping the choice by its item data.
 */
#include "leituras/ui/frmregistrotrocas.h"

#include "leituras/bancoleituras.h"
#include "leituras/modelotrocas.h"
#include "leituras/ui/campodata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Typing pauses this long before the filter runs over the whole journal.
constexpr int kEsperaFiltroMs = 250;

// A failed exchange's row on the palette's base tinted towards red, the text in the palette's
// colour; its result also carries a warning mark, so the colour is never alone.
class DelegadoFalha : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only rows the model marks with PapelFalha are changed; the others keep the default look.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(ModeloTrocas::PapelFalha).toBool())
            return;
        const QColor base = option->palette.color(QPalette::Base);
        constexpr float kPeso = 0.35f;
        // Each channel is scaled by 0.65 and red is raised by 0.35. A white base (1, 1, 1) becomes
        // (1, 0.65, 0.65), and a black one becomes (0.35, 0, 0), so the tint follows light and
        // dark palettes.
        option->backgroundBrush = QColor::fromRgbF(base.redF() * (1 - kPeso) + kPeso, base.greenF() * (1 - kPeso),
                                                   base.blueF() * (1 - kPeso));
        if (index.column() == ModeloTrocas::ColResultado) {
            // Only the result column gets the warning icon, one text line high. Without a widget
            // there is no style to ask, so the icon stays empty.
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon =
                option->widget ? option->widget->style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon();
            option->decorationSize = QSize(option->fontMetrics.height(), option->fontMetrics.height());
        }
    }
};

// The text is the letter, the ident and the file name without its folder. For example, letra "A",
// ident "12" and arquivo "/dados/est.db" give "A 12 (est.db)".
QString nomeEstacao(const ChaveEstacao &e)
{
    return e.letra + u' ' + e.ident + QStringLiteral(" (") + QFileInfo(e.arquivo).fileName() + u')';
}
} // namespace

FrmRegistroTrocas::FrmRegistroTrocas(BancoLeituras &banco, QWidget *parent)
    : QWidget(parent), m_banco(banco), m_modelo(new ModeloTrocas(banco, this))
{
    setObjectName(QStringLiteral("FrmRegistroTrocas"));
    setWindowTitle(QStringLiteral("Registro de Trocas"));

    montaFiltros();
    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("TabTrocas"));
    m_tabela->setModel(m_modelo);
    m_tabela->setItemDelegate(new DelegadoFalha(m_tabela));
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setAlternatingRowColors(true);
    m_tabela->setWordWrap(false);
    m_tabela->setTextElideMode(Qt::ElideRight);
    // Fixed row heights: the view never measures the hundreds of thousands of rows it does not show.
    m_tabela->verticalHeader()->hide();
    m_tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is one text line plus 6 px.
    m_tabela->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *cab = m_tabela->horizontalHeader();
    cab->setSectionResizeMode(QHeaderView::Interactive);
    // Wide enough for the texts the program writes; what is longer is elided, whole in its tool tip.
    const QFontMetrics medida = fontMetrics();
    // m is the width of a digit. Each column sized by largura gets its widest text plus three m.
    const int m = medida.horizontalAdvance(u'0');
    auto largura = [&](const QStringList &textos) {
        int maior = 0;
        for (const QString &t : textos)
            maior = std::max(maior, medida.horizontalAdvance(t));
        return maior + 3 * m;
    };
    QStringList tipos, resultados;
    // Both loops take every enum value between the first and last named ones, so they rely on
    // those values being consecutive.
    for (int t = int(TipoTroca::Variaveis); t <= int(TipoTroca::Desligamento); ++t)
        tipos << textoTipo(TipoTroca(t));
    for (int r = int(ResultadoTroca::Respondida); r <= int(ResultadoTroca::FalhaDiscagem); ++r)
        resultados << textoResultado(ResultadoTroca(r), {});
    // The instant column is sized on a sample text with the shape of the timestamps.
    cab->resizeSection(ModeloTrocas::ColInstante, largura({QStringLiteral("0000-00-00 00:00:00.000")}));
    cab->resizeSection(ModeloTrocas::ColTipo, largura(tipos));
    cab->resizeSection(ModeloTrocas::ColComando, 12 * m);
    // The extra line height plus 6 px keeps room for the warning icon that failed rows carry.
    cab->resizeSection(ModeloTrocas::ColResultado, largura(resultados) + fontMetrics().height() + 6); // the mark
    cab->resizeSection(ModeloTrocas::ColDuracao, largura({QStringLiteral("Duração (ms)")}));
    // The bytes share what is left, so the table never needs a horizontal scroll bar; the station
    // takes its longest name first (ajustaEstacao).
    cab->setSectionResizeMode(ModeloTrocas::ColEnviado, QHeaderView::Stretch);
    cab->setSectionResizeMode(ModeloTrocas::ColRecebido, QHeaderView::Stretch);
    cab->setMinimumSectionSize(5 * m);
    // Watching the viewport lets each resize rework the station column (eventFilter,
    // ajustaEstacao).
    m_tabela->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_linhasFiltro);
    layout->addWidget(m_aviso);
    layout->addWidget(m_tabela, 1);

    m_espera = new QTimer(this);
    m_espera->setSingleShot(true);
    m_espera->setInterval(kEsperaFiltroMs);
    connect(m_espera, &QTimer::timeout, this, &FrmRegistroTrocas::aplicaFiltro);
    // Every keystroke restarts the timer, so the filter runs once the typing has paused for
    // kEsperaFiltroMs.
    connect(m_filtro, &QLineEdit::textChanged, m_espera, qOverload<>(&QTimer::start));
    connect(m_estacao, &QComboBox::activated, this, &FrmRegistroTrocas::aplicaFiltro);
    connect(m_resultado, &QComboBox::activated, this, &FrmRegistroTrocas::aplicaFiltro);
    // Switching the period on or off enables the two date boxes to match and filters at once.
    connect(m_periodo, &QCheckBox::toggled, this, [this](bool ligado) {
        m_de->setEnabled(ligado);
        m_ate->setEnabled(ligado);
        aplicaFiltro();
    });
    for (QDateTimeEdit *edit : {m_de, m_ate}) {
        // While the period is off, a date change only edits the box and filters nothing.
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (m_periodo->isChecked())
                m_espera->start();
        });
    }
    connect(m_salvar, &QPushButton::clicked, this, &FrmRegistroTrocas::salva);

    // Follows new rows while the last one is in view; a user who scrolled up stays put.
    QScrollBar *barra = m_tabela->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this,
            [this, barra](int valor) { m_seguindo = valor >= barra->maximum(); });
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, [this]() {
        // New rows move the view to the bottom only while it is following.
        mostraContagem();
        if (m_seguindo)
            m_tabela->scrollToBottom();
    });
    // A reset, which a new filter causes, always goes back to the bottom and following.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this]() {
        mostraContagem();
        m_tabela->scrollToBottom();
        m_seguindo = true;
    });
    connect(&m_banco, &BancoLeituras::trocaGravada, this, [this]() {
        // The combo holds "Todas" plus one entry per station, so a count that differs from the
        // database's stations means the list is out of date. Only the count is compared.
        if (m_estacao->count() - 1 != m_banco.estacoes().size())
            atualizaEstacoes();
    });

    // The default chooser is the file dialog, offering text or CSV.
    m_escolhe = [](QWidget *pai, const QString &proposto) {
        const QString texto = QStringLiteral("Texto (*.txt)");
        const QString planilha = QStringLiteral("Planilha CSV (*.csv)");
        QString escolhido;
        QString caminho = QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar Registro de Trocas"), proposto,
                                                       texto + QStringLiteral(";;") + planilha, &escolhido);
        // The kind chosen in the dialog names the file when the name does not.
        if (!caminho.isEmpty() && escolhido == planilha &&
            !caminho.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            // When the CSV kind is chosen, "registro.txt" becomes "registro.csv" and "registro"
            // becomes "registro.csv". Names already ending in ".csv" are left alone.
            if (caminho.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
                caminho.chop(4);
            caminho += QStringLiteral(".csv");
        }
        return caminho;
    };
    // The station list, the count and the bottom row are set up once the table and all connections
    // exist.
    atualizaEstacoes();
    mostraContagem();
    m_tabela->scrollToBottom();
    resize(1200, 560);
}

void FrmRegistroTrocas::montaFiltros()
{
    m_filtro = new QLineEdit(this);
    m_filtro->setObjectName(QStringLiteral("TxtFiltro"));
    m_filtro->setPlaceholderText(QStringLiteral("Texto enviado ou recebido, comando, resultado"));
    m_filtro->setClearButtonEnabled(true);
    m_estacao = new QComboBox(this);
    m_estacao->setObjectName(QStringLiteral("CmbFiltroEstacao"));
    m_estacao->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_resultado = new QComboBox(this);
    m_resultado->setObjectName(QStringLiteral("CmbFiltroResultado"));
    m_resultado->addItem(QStringLiteral("Todos"));
    for (int r = int(ResultadoTroca::Respondida); r <= int(ResultadoTroca::FalhaDiscagem); ++r)
        m_resultado->addItem(textoResultado(ResultadoTroca(r), {}), r);
    m_periodo = new QCheckBox(QStringLiteral("&Período de"), this);
    m_periodo->setObjectName(QStringLiteral("ChkFiltroPeriodo"));
    // The boxes start at today's 00:00 and 23:59, disabled until the period is checked.
    const QDate hoje = QDate::currentDate();
    m_de = new QDateTimeEdit(QDateTime(hoje, QTime(0, 0)), this);
    m_de->setObjectName(QStringLiteral("TxtFiltroDe"));
    m_ate = new QDateTimeEdit(QDateTime(hoje, QTime(23, 59)), this);
    m_ate->setObjectName(QStringLiteral("TxtFiltroAte"));
    for (QDateTimeEdit *edit : {m_de, m_ate}) {
        preparaCampoData(edit, QStringLiteral("dd/MM/yyyy HH:mm"));
        edit->setEnabled(false);
    }
    m_salvar = new QPushButton(QStringLiteral("&Salvar..."), this);
    m_salvar->setObjectName(QStringLiteral("CmdSalvar"));
    m_contagem = new QLabel(this);
    m_contagem->setObjectName(QStringLiteral("LabContagem"));
    m_aviso = new QLabel(this);
    m_aviso->setObjectName(QStringLiteral("LabAviso"));
    m_aviso->setWordWrap(true);
    m_aviso->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_aviso->hide();

    auto rotulo = [this](const QString &texto, QWidget *par) {
        auto *r = new QLabel(texto, this);
        // The buddy makes the label's & mnemonic move focus to its field.
        r->setBuddy(par);
        return r;
    };
    auto *textos = new QHBoxLayout;
    textos->addWidget(rotulo(QStringLiteral("&Filtro:"), m_filtro));
    textos->addWidget(m_filtro, 1);
    textos->addSpacing(12);
    textos->addWidget(rotulo(QStringLiteral("&Estação:"), m_estacao));
    textos->addWidget(m_estacao);
    textos->addSpacing(12);
    textos->addWidget(rotulo(QStringLiteral("&Resultado:"), m_resultado));
    textos->addWidget(m_resultado);
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(m_periodo);
    periodo->addWidget(m_de);
    periodo->addWidget(new QLabel(QStringLiteral("até"), this));
    periodo->addWidget(m_ate);
    periodo->addStretch(1);
    periodo->addWidget(m_contagem);
    periodo->addSpacing(12);
    periodo->addWidget(m_salvar);
    m_linhasFiltro = new QVBoxLayout;
    m_linhasFiltro->addLayout(textos);
    m_linhasFiltro->addLayout(periodo);
}

void FrmRegistroTrocas::mostraContagem()
{
    m_contagem->setText(textoContagemTrocas(m_modelo->rowCount()));
}

void FrmRegistroTrocas::setEscolheArquivo(EscolheArquivo escolhe)
{
    m_escolhe = std::move(escolhe);
}

ModeloTrocas *FrmRegistroTrocas::modelo() const
{
    return m_modelo;
}

bool FrmRegistroTrocas::seguindo() const
{
    return m_seguindo;
}

void FrmRegistroTrocas::atualizaEstacoes()
{
    // Each station entry's data is {arquivo, letra, ident}, and the choice is found again by it.
    // "Todas" has no data, so with it chosen, or with a station that has gone (findData gives -1),
    // the index falls back to 0.
    const QVariant atual = m_estacao->currentData();
    m_estacao->clear();
    m_estacao->addItem(QStringLiteral("Todas"));
    for (const ChaveEstacao &e : m_banco.estacoes()) {
        m_estacao->addItem(nomeEstacao(e), QStringList{e.arquivo, e.letra, e.ident});
        // A station with neither letter nor ident shows only its file name.
        if (e.letra.isEmpty() && e.ident.isEmpty())
            m_estacao->setItemText(m_estacao->count() - 1, QFileInfo(e.arquivo).fileName());
    }
    const int i = atual.isValid() ? m_estacao->findData(atual) : 0;
    m_estacao->setCurrentIndex(std::max(i, 0));
    // Names may have changed, so the station column's width is worked out again.
    ajustaEstacao();
}

bool FrmRegistroTrocas::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only resizes of the table's viewport matter here; every event still goes on to the base
    // class.
    if (evento->type() == QEvent::Resize && objeto == m_tabela->viewport())
        ajustaEstacao();
    return QWidget::eventFilter(objeto, evento);
}

void FrmRegistroTrocas::ajustaEstacao()
{
    const QFontMetrics medida = m_tabela->fontMetrics();
    const int m = medida.horizontalAdvance(u'0');
    // The desired width is never below that of the heading "Estação".
    int desejada = medida.horizontalAdvance(QStringLiteral("Estação"));
    for (const ChaveEstacao &e : m_banco.estacoes())
        desejada = std::max(desejada, medida.horizontalAdvance(nomeEstacao(e)));
    desejada += 3 * m;
    QHeaderView *cab = m_tabela->horizontalHeader();
    int fixas = 0;
    for (const int c : {ModeloTrocas::ColInstante, ModeloTrocas::ColTipo, ModeloTrocas::ColComando,
                        ModeloTrocas::ColResultado, ModeloTrocas::ColDuracao})
        fixas += cab->sectionSize(c);
    // The bytes keep room for their headings; the station is elided (whole in its tool tip) only
    // when even that leaves too little.
    const int bytes = 2 * (medida.horizontalAdvance(QStringLiteral("Recebido")) + 3 * m);
    // livre is what the viewport leaves after the fixed columns and the room kept for the two byte
    // headings.
    const int livre = m_tabela->viewport()->width() - fixas - bytes;
    // The width is the desired one, cut to livre, but never under ten digits. With m = 8, desejada
    // 300 and livre 200, it gives 200; with livre 40, it gives 80.
    cab->resizeSection(ModeloTrocas::ColEstacao, std::max(10 * m, std::min(desejada, livre)));
}

void FrmRegistroTrocas::filtra(const ChaveEstacao &estacao, const QDateTime &de, const QDateTime &ate)
{
    atualizaEstacoes();
    m_filtro->clear();
    m_resultado->setCurrentIndex(0);
    m_estacao->setCurrentIndex(
        std::max(0, m_estacao->findData(QStringList{estacao.arquivo, estacao.letra, estacao.ident})));
    // Whole minutes, as the boxes show them: the first minute from its start, the last to its end.
    m_de->setDateTime(de.addSecs(-de.time().second()));
    m_ate->setDateTime(ate);
    // If the box was off, checking it also runs aplicaFiltro through toggled. The call below makes
    // sure the filter runs when it was already on.
    m_periodo->setChecked(true);
    aplicaFiltro();
}

void FrmRegistroTrocas::aplicaFiltro()
{
    // Stopping the timer keeps a pending keystroke from filtering a second time.
    m_espera->stop();
    FiltroTrocas filtro;
    filtro.texto = m_filtro->text();
    const QStringList chave = m_estacao->currentData().toStringList();
    // "Todas" carries no list, so it adds no station condition.
    if (chave.size() == 3)
        filtro.estacao = ChaveEstacao{chave[0], chave[1], chave[2]};
    // Index 0 is "Todas", meaning no result condition.
    if (m_resultado->currentIndex() > 0)
        filtro.resultados = {ResultadoTroca(m_resultado->currentData().toInt())};
    if (m_periodo->isChecked()) {
        // "Até" takes its whole minute.
        filtro.de = m_de->dateTime().toMSecsSinceEpoch();
        // For example, an "até" of 10:15 lets through exchanges up to 10:15:59.999.
        filtro.ate = m_ate->dateTime().toMSecsSinceEpoch() + 59'999;
    }
    m_modelo->setFiltro(filtro);
}

void FrmRegistroTrocas::salva()
{
    // A filter still waiting for the typing to pause is what the user sees as the filter.
    if (m_espera->isActive())
        aplicaFiltro();
    // Without a chooser, or on cancel, nothing is written.
    const QString caminho = m_escolhe ? m_escolhe(this, QStringLiteral("Registro de Trocas.txt")) : QString();
    if (caminho.isEmpty())
        return;
    QSaveFile arquivo(caminho);
    // The format follows the suffix in any case, so "X.CSV" is a spreadsheet too.
    const bool planilha = caminho.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (!arquivo.open(QIODevice::WriteOnly) ||
        !(planilha ? m_modelo->gravaCsv(arquivo) : m_modelo->gravaTexto(arquivo)) || !arquivo.commit()) {
        const QString detalhe = arquivo.errorString();
        // Cancelling the write discards the temporary file, so an earlier file of that name stays
        // as it was.
        arquivo.cancelWriting();
        mostraAviso(QStringLiteral("O registro não pôde ser salvo em \"%1\" (%2). Nada foi gravado.")
                        .arg(QDir::toNativeSeparators(caminho), detalhe));
        Q_EMIT falhaGravacao(detalhe);
        return;
    }
    // A successful save clears the warning of an earlier failure.
    m_aviso->hide();
}

void FrmRegistroTrocas::mostraAviso(const QString &texto)
{
    m_aviso->setText(texto);
    m_aviso->show();
}
