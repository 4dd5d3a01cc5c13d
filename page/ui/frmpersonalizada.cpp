#include "page/ui/frmpersonalizada.h"

#include "page/contextopagina.h"
#include "page/parametros.h"
#include "page/ui/iconespagina.h"
#include "serial/clock.h"
#include "store/fields.h"
#include "store/linestore.h"
#include "store/ui/coralarme.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolBar>
#include <QVBoxLayout>

// The page's window: its controls, the load sequence and the 13 rows. Its commands are in
// frmpersonalizada_leituras.cpp (toolbar, selector keys, readings) and
// frmpersonalizada_parametros.cpp (titles, sending a value).

namespace {
const QColor kCinza(0xC0, 0xC0, 0xC0); // the grey of the two picture boxes
const QString kEstiloCelula =
    QStringLiteral("QLabel { background: #fbfbfb; color: black; border: 1px solid #7a7a7a; }");

QLabel *rotuloLinha(QWidget *pai, const QString &nome, Qt::Alignment alinhamento)
{
    auto *l = new QLabel(pai);
    l->setObjectName(nome);
    l->setTextFormat(Qt::PlainText); // a title is never markup
    l->setAlignment(alinhamento | Qt::AlignVCenter);
    // One thin border per row, on a light cell that stands out of the grey box.
    l->setStyleSheet(kEstiloCelula);
    l->setContentsMargins(4, 0, 4, 0);
    return l;
}

QFrame *cabecalho(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *painel = new QFrame(pai);
    painel->setObjectName(nome);
    painel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *rotulo = new QLabel(texto, painel);
    rotulo->setAlignment(Qt::AlignCenter);
    QFont negrito = rotulo->font();
    negrito.setBold(true);
    rotulo->setFont(negrito);
    auto *l = new QHBoxLayout(painel);
    l->setContentsMargins(2, 3, 2, 3);
    l->addWidget(rotulo);
    return painel;
}
} // namespace

FrmPersonalizada::FrmPersonalizada(ContextoPagina &contexto, QWidget *parent)
    : FrmPersonalizada(*new LeituraPagina(contexto), parent)
{
    m_leitura.setParent(this);
}

FrmPersonalizada::FrmPersonalizada(LeituraPagina &leitura, QWidget *parent)
    : QWidget(parent), m_leitura(leitura), m_ctx(leitura.contexto())
{
    setObjectName(QStringLiteral("FrmPersonalizada"));
    setWindowTitle(QStringLiteral("Página Personalizada"));

    criaTopo();
    QFrame *tabela = criaTabela();

    auto *corpo = new QHBoxLayout;
    corpo->setContentsMargins(10, 10, 10, 10);
    corpo->addWidget(tabela, 0, Qt::AlignLeft | Qt::AlignTop);
    corpo->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panelTop);
    layout->addLayout(corpo, 1);

    // On the program's clock, so that a test moves it in virtual time.
    m_tempoOk = m_ctx.relogio().createTimer(this);
    connect(m_tempoOk, &ClockTimer::timeout, this, &FrmPersonalizada::restauraUltimaLeitura);
    connect(&m_leitura, &LeituraPagina::itensMudaram, this, &FrmPersonalizada::AtualizaLinhas);
    connect(&m_leitura, &LeituraPagina::variaveisLidas, this, &FrmPersonalizada::mostraVariaveis);
    connect(&m_leitura, &LeituraPagina::parametrosLidos, this, &FrmPersonalizada::mostraParametros);
    connect(&m_leitura, &LeituraPagina::ocupacaoMudou, this, &FrmPersonalizada::ajustaOcupacao);

    mostraPosicaoBloco(false);
    carrega();
}

FrmPersonalizada::~FrmPersonalizada() = default;

void FrmPersonalizada::criaTopo()
{
    m_panelTop = new QFrame(this);
    m_panelTop->setObjectName(QStringLiteral("PanelTop"));
    m_panelTop->setFrameStyle(QFrame::Panel | QFrame::Raised);

    m_toolbar = new QToolBar(m_panelTop);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto novoBotao = [this](Comando comando, IconePagina icone, const QString &chave, const QString &dica) {
        QAction *a = m_toolbar->addAction(iconePagina(icone), chave);
        a->setObjectName(chave);
        a->setToolTip(dica);
        if (QWidget *w = m_toolbar->widgetForAction(a)) {
            w->setObjectName(chave);
            w->setAccessibleName(chave);
            w->setAccessibleDescription(dica);
        }
        connect(a, &QAction::triggered, this, [this, comando] { toolbarClick(comando); });
        return a;
    };
    novoBotao(Comando::Configura, IconePagina::Configura, QStringLiteral("Configura"), QStringLiteral("Configura"));
    novoBotao(Comando::Parametros, IconePagina::Parametros, QStringLiteral("Parâmetros"),
              QStringLiteral("Leitura dos Parâmetros"));
    novoBotao(Comando::Leitura, IconePagina::Leitura, QStringLiteral("Leitura"),
              QStringLiteral("Leitura das Variáveis"));
    m_toolbar->addSeparator();
    novoBotao(Comando::Geral, IconePagina::Geral, QStringLiteral("Geral"), QStringLiteral("Leitura Geral"));
    m_toolbar->addSeparator();
    novoBotao(Comando::Edita, IconePagina::Edita, QStringLiteral("Edita"), QStringLiteral("Edita Parâmetro"));
    novoBotao(Comando::Envia, IconePagina::Envia, QStringLiteral("Envia"), QStringLiteral("Envia novo parâmetro"))
        ->setEnabled(false);
    // All six buttons always show: the strip gives the toolbar its whole width, never an overflow menu.
    m_toolbar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_toolbar->setMinimumWidth(m_toolbar->sizeHint().width());

    m_label4 = new QLabel(QStringLiteral("Posição no Bloco"), m_panelTop);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_combo1 = new QComboBox(m_panelTop);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setAccessibleName(QStringLiteral("Posição no Bloco"));
    // A block of thousands of positions fills one model in one step, and the box's width does
    // not depend on its entries.
    m_combo1->setModel(new QStringListModel(m_combo1));
    m_combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo1->setMinimumContentsLength(12);
    m_combo1->setMaxVisibleItems(20);
    m_label4->setBuddy(m_combo1);
    // Hidden, the selector keeps its room: the strip stays as high as a row of its controls.
    for (QWidget *w : std::initializer_list<QWidget *>{m_label4, m_combo1}) {
        QSizePolicy politica = w->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        w->setSizePolicy(politica);
    }

    m_label7 = new QLabel(QStringLiteral("Parâmetros"), m_panelTop);
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_combo2 = new QComboBox(m_panelTop);
    m_combo2->setObjectName(QStringLiteral("Combo2"));
    m_combo2->setAccessibleName(QStringLiteral("Parâmetros"));
    // Narrow screens (1024 pixels) shrink the box rather than the page scrolling sideways: it
    // takes the room there is, up to 28 characters, and its tool tip holds the whole entry.
    m_combo2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo2->setMinimumContentsLength(10);
    m_combo2->setSizePolicy(QSizePolicy::Expanding, m_combo2->sizePolicy().verticalPolicy());
    m_combo2->setMaximumWidth(m_combo2->fontMetrics().horizontalAdvance(QString(28, u'x')) + 48);
    m_combo2->setToolTip(QStringLiteral("Selecione um parâmetro"));
    m_combo2->setPlaceholderText(QStringLiteral("Selecione um parâmetro"));
    m_combo2->setMaxVisibleItems(20);
    m_label7->setBuddy(m_combo2);
    m_combo2->installEventFilter(this);
    connect(m_combo2, &QComboBox::currentTextChanged, m_combo2, [this](const QString &texto) {
        m_combo2->setToolTip(texto.isEmpty() ? QStringLiteral("Selecione um parâmetro") : texto);
    });
    connect(m_combo2, &QComboBox::activated, this, [this] {
        botao(QStringLiteral("Envia"))->setEnabled(true);
        botao(QStringLiteral("Edita"))->setEnabled(true);
    });

    auto *l = new QHBoxLayout(m_panelTop);
    l->setContentsMargins(2, 2, 8, 2);
    l->setSpacing(6);
    l->addWidget(m_toolbar);
    l->addWidget(criaAutomatica());
    l->addStretch(1);
    l->addWidget(m_label4, 0, Qt::AlignVCenter);
    l->addWidget(m_combo1, 0, Qt::AlignVCenter);
    l->addSpacing(18);
    l->addWidget(m_label7, 0, Qt::AlignVCenter);
    l->addWidget(m_combo2, 2, Qt::AlignVCenter);
}

QFrame *FrmPersonalizada::criaTabela()
{
    m_panelTabela = new QFrame(this);
    m_panelTabela->setObjectName(QStringLiteral("PanelTabela"));
    m_panelTabela->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panelTabela->installEventFilter(this);

    // Row pitch and widths follow the font, so that a larger font keeps one clear line per row.
    const QFontMetrics fm(font());
    const int alturaRotulo = fm.height() + 6;
    const int passo = alturaRotulo + 4;
    const int topo = passo / 2;
    const int larguraTitulo = fm.averageCharWidth() * 50;
    const int larguraValor = fm.averageCharWidth() * 28;
    const int alturaQuadro = topo + passo * (ItensPagina::kLinhasVisiveis - 1) + alturaRotulo + topo;

    auto quadro = [this](const QString &nome, int largura, int altura) {
        auto *q = new QFrame(m_panelTabela);
        q->setObjectName(nome);
        q->setFrameStyle(QFrame::Box | QFrame::Sunken);
        q->setAutoFillBackground(true);
        QPalette p = q->palette();
        p.setColor(QPalette::Window, kCinza);
        q->setPalette(p);
        q->setFixedSize(largura, altura);
        return q;
    };
    QFrame *picture1 = quadro(QStringLiteral("Picture1"), larguraTitulo, alturaQuadro);
    QFrame *picture2 = quadro(QStringLiteral("Picture2"), larguraValor, alturaQuadro);
    for (int i = 0; i < ItensPagina::kLinhasVisiveis; ++i) {
        const QString n = QString::number(i);
        QLabel *t = rotuloLinha(picture1, QStringLiteral("Label1_") + n, Qt::AlignLeft);
        QLabel *v = rotuloLinha(picture2, QStringLiteral("Label3_") + n, Qt::AlignHCenter);
        t->setGeometry(6, topo + passo * i, larguraTitulo - 12, alturaRotulo);
        v->setGeometry(6, topo + passo * i, larguraValor - 12, alturaRotulo);
        m_titulos[size_t(i)] = t;
        m_valores[size_t(i)] = v;
    }

    m_vscroll = new QScrollBar(Qt::Vertical, m_panelTabela);
    m_vscroll->setObjectName(QStringLiteral("VScroll1"));
    m_vscroll->setAccessibleName(QStringLiteral("Rolagem dos itens"));
    m_vscroll->setRange(1, 1);
    m_vscroll->setPageStep(ItensPagina::kLinhasVisiveis);
    // Dragging the thumb moves the rows only once it is let go.
    m_vscroll->setTracking(false);
    connect(m_vscroll, &QScrollBar::valueChanged, this, &FrmPersonalizada::AtualizaLinhas);

    auto *grade = new QGridLayout(m_panelTabela);
    grade->setContentsMargins(4, 4, 4, 4);
    grade->setHorizontalSpacing(2);
    grade->setVerticalSpacing(2);
    grade->addWidget(cabecalho(m_panelTabela, QStringLiteral("SSPanel2"), QStringLiteral("Descrição")), 0, 0);
    grade->addWidget(cabecalho(m_panelTabela, QStringLiteral("SSPanel3"), QStringLiteral("Valor")), 0, 1);
    grade->addWidget(picture1, 1, 0);
    grade->addWidget(picture2, 1, 1);
    grade->addWidget(m_vscroll, 1, 2);
    m_panelTabela->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return m_panelTabela;
}

QAction *FrmPersonalizada::botao(const QString &chave) const
{
    for (QAction *a : m_toolbar->actions()) {
        if (a->objectName() == chave)
            return a;
    }
    return nullptr;
}

void FrmPersonalizada::mostraPosicaoBloco(bool visivel)
{
    m_mostraBloco = visivel;
    m_label4->setVisible(visivel);
    m_combo1->setVisible(visivel);
}

// ---------------------------------------------------------------------------------------------
// Load and the table

void FrmPersonalizada::carrega()
{
    static_cast<QStringListModel *>(m_combo1->model())->setStringList(posicoesIniciais());
    CarregaItens();
    setWindowTitle(NomeBase(m_ctx.arquivoAtual()));
    m_combo2->clear();
    m_combo2->addItems(titulosParametros(m_ctx.store()));
    m_combo2->setCurrentIndex(-1);
    botao(QStringLiteral("Envia"))->setEnabled(false);
    lembraLeitura();
}

void FrmPersonalizada::CarregaItens()
{
    m_leitura.carregaItens();
}

void FrmPersonalizada::substituiItens(const QStringList &linhas, const QString &titulo)
{
    setWindowTitle(titulo);
    m_leitura.substituiItens(linhas);
}

namespace {
// An alarm's cell takes the page palette's tint and text (the cells' own palette is the style
// sheet's), so it stays readable in a dark theme.
void marcaAlarme(QLabel *rotulo, bool alarme, const QPalette &paleta)
{
    const QString estilo =
        alarme ? QStringLiteral("QLabel { background: %1; color: %2; border: 2px solid %3; font-weight: bold; }")
                     .arg(FrmPersonalizada::corAlarme(paleta).name(), paleta.color(QPalette::Text).name(),
                          QColor(Qt::red).name())
               : kEstiloCelula;
    if (rotulo->styleSheet() != estilo)
        rotulo->setStyleSheet(estilo);
}
} // namespace

void FrmPersonalizada::AtualizaLinhas()
{
    // A value outside the new range moves to its end, which redraws the rows by itself first.
    const ItensPagina &itens = m_leitura.itens();
    m_vscroll->setRange(1, ItensPagina::maximoRolagem(itens.tamanho()));
    const int v = m_vscroll->value();
    for (int i = 0; i < ItensPagina::kLinhasVisiveis; ++i) {
        const QString titulo = itens.tituloLinha(v, i);
        const QString valor = itens.valorLinha(v, i);
        const int indice = v + i - 1;
        const bool alarme =
            m_emAlarme && indice >= 0 && indice < itens.tamanho() && m_emAlarme(int(itens.item(indice).forma), valor);
        marcaAlarme(m_valores[size_t(i)], alarme, palette());
        // Never the colour alone: a mark beside the text.
        const QString mostrado = alarme ? QStringLiteral("\u26A0 ") + valor : valor;
        for (auto [rotulo, texto] :
             {std::pair{m_titulos[size_t(i)], titulo}, std::pair{m_valores[size_t(i)], mostrado}}) {
            // A text wider than its cell ends in "…"; the whole text is in the tool tip.
            const QFontMetrics fm(rotulo->font());
            const int largura = rotulo->contentsRect().width() - 2;
            const QString cabe = fm.elidedText(texto, Qt::ElideRight, largura);
            rotulo->setText(cabe);
            rotulo->setToolTip(cabe == texto ? QString() : texto);
        }
        m_titulos[size_t(i)]->setAccessibleName(titulo);
        m_valores[size_t(i)]->setAccessibleName(titulo.isEmpty() && valor.isEmpty() ? QString()
                                                : alarme ? titulo + QStringLiteral(": ") + valor +
                                                               QStringLiteral(", em alarme")
                                                         : titulo + QStringLiteral(": ") + valor);
    }
}

void FrmPersonalizada::setAlarme(std::function<bool(int, const QString &)> emAlarme)
{
    m_emAlarme = std::move(emAlarme);
    AtualizaLinhas();
}

QColor FrmPersonalizada::corAlarme(const QPalette &paleta)
{
    return ::corAlarme(paleta);
}

void FrmPersonalizada::closeEvent(QCloseEvent *event)
{
    // The panel must not keep the "OK" of a page that is gone.
    if (m_tempoOk->isActive()) {
        m_tempoOk->stop();
        restauraUltimaLeitura();
    }
    QWidget::closeEvent(event);
}
