#include "leituras/ui/frmregistrotrocas.h"

#include "leituras/bancoleituras.h"
#include "leituras/modelotrocas.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Typing pauses this long before the filter runs over the whole journal.
constexpr int kEsperaFiltroMs = 250;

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

    m_filtro = new QLineEdit(this);
    m_filtro->setObjectName(QStringLiteral("TxtFiltro"));
    m_filtro->setPlaceholderText(QStringLiteral("Texto enviado ou recebido, comando, resultado"));
    m_filtro->setClearButtonEnabled(true);
    m_estacao = new QComboBox(this);
    m_estacao->setObjectName(QStringLiteral("CmbFiltroEstacao"));
    m_estacao->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_salvar = new QPushButton(QStringLiteral("&Salvar..."), this);
    m_salvar->setObjectName(QStringLiteral("CmdSalvar"));
    m_contagem = new QLabel(this);
    m_contagem->setObjectName(QStringLiteral("LabContagem"));
    m_aviso = new QLabel(this);
    m_aviso->setObjectName(QStringLiteral("LabAviso"));
    m_aviso->setWordWrap(true);
    m_aviso->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_aviso->hide();

    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("TabTrocas"));
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setAlternatingRowColors(true);
    m_tabela->setWordWrap(false);
    m_tabela->setTextElideMode(Qt::ElideRight);
    // Fixed row heights: the view never measures the hundreds of thousands of rows it does not show.
    m_tabela->verticalHeader()->hide();
    m_tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tabela->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *cab = m_tabela->horizontalHeader();
    cab->setSectionResizeMode(QHeaderView::Interactive);
    const int m = fontMetrics().horizontalAdvance(u'0');
    cab->resizeSection(ModeloTrocas::ColInstante, 23 * m);
    cab->resizeSection(ModeloTrocas::ColEstacao, 17 * m);
    cab->resizeSection(ModeloTrocas::ColTipo, 11 * m);
    cab->resizeSection(ModeloTrocas::ColComando, 12 * m);
    cab->resizeSection(ModeloTrocas::ColResultado, 21 * m);
    cab->resizeSection(ModeloTrocas::ColDuracao, 11 * m);
    cab->resizeSection(ModeloTrocas::ColEnviado, 26 * m);
    cab->setStretchLastSection(true);

    auto *filtros = new QHBoxLayout;
    auto *rotuloTexto = new QLabel(QStringLiteral("&Filtro:"), this);
    rotuloTexto->setBuddy(m_filtro);
    auto *rotuloEstacao = new QLabel(QStringLiteral("&Estação:"), this);
    rotuloEstacao->setBuddy(m_estacao);
    filtros->addWidget(rotuloTexto);
    filtros->addWidget(m_filtro, 1);
    filtros->addSpacing(12);
    filtros->addWidget(rotuloEstacao);
    filtros->addWidget(m_estacao);
    filtros->addSpacing(12);
    filtros->addWidget(m_contagem);
    filtros->addSpacing(12);
    filtros->addWidget(m_salvar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(m_aviso);
    layout->addWidget(m_tabela, 1);

    m_espera = new QTimer(this);
    m_espera->setSingleShot(true);
    m_espera->setInterval(kEsperaFiltroMs);
    connect(m_espera, &QTimer::timeout, this, &FrmRegistroTrocas::aplicaFiltro);
    connect(m_filtro, &QLineEdit::textChanged, m_espera, qOverload<>(&QTimer::start));
    connect(m_estacao, &QComboBox::activated, this, &FrmRegistroTrocas::aplicaFiltro);
    connect(m_salvar, &QPushButton::clicked, this, &FrmRegistroTrocas::salva);

    // Follows new rows while the last one is in view; a user who scrolled up stays put.
    QScrollBar *barra = m_tabela->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this,
            [this, barra](int valor) { m_seguindo = valor >= barra->maximum(); });
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, [this]() {
        m_contagem->setText(QStringLiteral("%L1 trocas").arg(m_modelo->rowCount()));
        if (m_seguindo)
            m_tabela->scrollToBottom();
    });
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this]() {
        m_contagem->setText(QStringLiteral("%L1 trocas").arg(m_modelo->rowCount()));
        m_tabela->scrollToBottom();
        m_seguindo = true;
    });
    connect(&m_banco, &BancoLeituras::trocaGravada, this, [this]() {
        if (m_estacao->count() - 1 != m_banco.estacoes().size())
            atualizaEstacoes();
    });

    m_escolhe = [](QWidget *pai, const QString &proposto) {
        return QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar Registro de Trocas"), proposto,
                                            QStringLiteral("Texto (*.txt);;Todos os arquivos (*)"));
    };
    atualizaEstacoes();
    m_contagem->setText(QStringLiteral("%L1 trocas").arg(m_modelo->rowCount()));
    m_tabela->scrollToBottom();
    resize(1200, 560);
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
    const QVariant atual = m_estacao->currentData();
    m_estacao->clear();
    m_estacao->addItem(QStringLiteral("Todas"));
    for (const ChaveEstacao &e : m_banco.estacoes()) {
        m_estacao->addItem(nomeEstacao(e), QStringList{e.arquivo, e.letra, e.ident});
        if (e.letra.isEmpty() && e.ident.isEmpty())
            m_estacao->setItemText(m_estacao->count() - 1, QFileInfo(e.arquivo).fileName());
    }
    const int i = atual.isValid() ? m_estacao->findData(atual) : 0;
    m_estacao->setCurrentIndex(std::max(i, 0));
}

void FrmRegistroTrocas::aplicaFiltro()
{
    m_espera->stop();
    std::optional<ChaveEstacao> estacao;
    const QStringList chave = m_estacao->currentData().toStringList();
    if (chave.size() == 3)
        estacao = ChaveEstacao{chave[0], chave[1], chave[2]};
    m_modelo->setFiltro(m_filtro->text(), estacao);
}

void FrmRegistroTrocas::salva()
{
    // A filter still waiting for the typing to pause is what the user sees as the filter.
    if (m_espera->isActive())
        aplicaFiltro();
    const QString caminho = m_escolhe ? m_escolhe(this, QStringLiteral("Registro de Trocas.txt")) : QString();
    if (caminho.isEmpty())
        return;
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || !m_modelo->gravaTexto(arquivo) || !arquivo.commit()) {
        const QString detalhe = arquivo.errorString();
        arquivo.cancelWriting();
        mostraAviso(QStringLiteral("O registro não pôde ser salvo em \"%1\" (%2). Nada foi gravado.")
                        .arg(QDir::toNativeSeparators(caminho), detalhe));
        Q_EMIT falhaGravacao(detalhe);
        return;
    }
    m_aviso->hide();
}

void FrmRegistroTrocas::mostraAviso(const QString &texto)
{
    m_aviso->setText(texto);
    m_aviso->show();
}
