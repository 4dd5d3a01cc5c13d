#include "leituras/ui/frmgraficos.h"

#include "leituras/bancoleituras.h"
#include "leituras/exportacaocsv.h"
#include "leituras/fonteleituras.h"
#include "leituras/tendencia.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kHoraMs = 3600LL * 1000;
constexpr int kPixelsPorColuna = 2; // a column keeps up to four points: two a pixel at most
constexpr int kEsperaRedesenhoMs = 30;
const QString kConsultando = QStringLiteral("Consultando o servidor...");

const QColor kCores[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                         QColor(0x94, 0x67, 0xbd), QColor(0xff, 0x7f, 0x0e), QColor(0x17, 0xbe, 0xcf)};

QString nomeItem(const ItemRegistrado &item)
{
    const QString unidade = item.unidade.trimmed();
    return unidade.isEmpty() ? item.titulo : QStringLiteral("%1 (%2)").arg(item.titulo, unidade);
}

QString nomeEstacao(const ChaveEstacao &estacao)
{
    return QStringLiteral("%1 — %2 %3")
        .arg(QFileInfo(estacao.arquivo).completeBaseName(), estacao.letra, estacao.ident);
}
} // namespace

struct FrmGraficos::Respostas
{
    QList<ChaveEstacao> estacoes;
    QList<ItemRegistrado> itens;
    std::optional<UltimaLeitura> ultima;
    QList<QList<PontoSerie>> series;
    QString erro;
};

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
    m_redesenho.setSingleShot(true);
    m_redesenho.setInterval(kEsperaRedesenhoMs);
    connect(&m_redesenho, &QTimer::timeout, this, &FrmGraficos::redesenha);
    montaControles();
    connect(m_local, &FonteLeituras::leituraNova, this, &FrmGraficos::leituraNova);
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
    m_linhaOrigem->hide();
    m_estacao = new QComboBox;
    m_estacao->setObjectName(QStringLiteral("CmbEstacao"));
    m_itens = new QListWidget;
    m_itens->setObjectName(QStringLiteral("LstItens"));
    m_periodo = new QComboBox;
    m_periodo->setObjectName(QStringLiteral("CmbPeriodo"));
    m_periodo->addItems({QStringLiteral("Última hora"), QStringLiteral("Último dia"), QStringLiteral("Última semana"),
                         QStringLiteral("Intervalo")});
    m_periodo->setCurrentIndex(int(Periodo::UltimoDia));
    const QDateTime agora = QDateTime::fromMSecsSinceEpoch(m_relogio());
    m_editDe = new QDateTimeEdit(agora.addDays(-1));
    m_editDe->setObjectName(QStringLiteral("TxtDe"));
    m_editAte = new QDateTimeEdit(agora);
    m_editAte->setObjectName(QStringLiteral("TxtAte"));
    for (QDateTimeEdit *edit : {m_editDe, m_editAte}) {
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
    }
    m_exportar = new QPushButton(QStringLiteral("Exportar Leituras..."));
    m_exportar->setObjectName(QStringLiteral("CmdExportar"));
    m_imagem = new QPushButton(QStringLiteral("Salvar Imagem..."));
    m_imagem->setObjectName(QStringLiteral("CmdImagem"));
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
    lado->addWidget(m_exportar);
    lado->addWidget(m_imagem);
    lado->addWidget(m_situacao);
    auto *painel = new QWidget;
    painel->setLayout(lado);
    painel->setFixedWidth(270);

    m_grafico = new QChart;
    m_grafico->legend()->setAlignment(Qt::AlignBottom);
    m_grafico->setMargins(QMargins(4, 4, 4, 4));
    m_eixoX = new QDateTimeAxis;
    m_eixoX->setTickCount(7);
    m_eixoY = new QValueAxis;
    m_eixoY->setLabelFormat(QStringLiteral("%.4g"));
    m_grafico->addAxis(m_eixoX, Qt::AlignBottom);
    m_grafico->addAxis(m_eixoY, Qt::AlignLeft);
    m_vista = new QChartView(m_grafico);
    m_vista->setObjectName(QStringLiteral("VistaGrafico"));
    m_vista->setRenderHint(QPainter::Antialiasing);
    m_vista->setRubberBand(QChartView::HorizontalRubberBand);
    m_vista->setMinimumSize(560, 320); // room for three items in the legend

    auto *principal = new QHBoxLayout(this);
    principal->addWidget(painel);
    principal->addWidget(m_vista, 1);

    connect(m_origem, &QComboBox::currentIndexChanged, this, &FrmGraficos::origemEscolhida);
    connect(m_estacao, &QComboBox::currentIndexChanged, this, &FrmGraficos::estacaoEscolhida);
    connect(m_itens, &QListWidget::itemChanged, this, &FrmGraficos::recarrega);
    // "activated": choosing the same period again shows all of it after a zoom.
    connect(m_periodo, &QComboBox::activated, this, &FrmGraficos::periodoEscolhido);
    for (QDateTimeEdit *edit : {m_editDe, m_editAte}) {
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (m_periodo->currentIndex() == int(Periodo::Intervalo))
                recarrega();
        });
    }
    connect(m_exportar, &QPushButton::clicked, this, &FrmGraficos::exporta);
    connect(m_imagem, &QPushButton::clicked, this, &FrmGraficos::salvaImagem);
    connect(m_eixoX, &QDateTimeAxis::rangeChanged, this, &FrmGraficos::aoMudarEixo);
    connect(m_grafico, &QChart::plotAreaChanged, this, [this](const QRectF &area) {
        posicionaRotulos();
        if (std::max(1, int(area.width()) / kPixelsPorColuna) != m_colunas)
            m_redesenho.start();
    });
}

void FrmGraficos::setFonteServidor(FonteLeituras *fonte)
{
    if (m_fonte == m_servidor)
        m_fonte = m_local;
    delete m_servidor;
    m_servidor = fonte;
    if (m_servidor) {
        m_servidor->setParent(this);
        connect(m_servidor, &FonteLeituras::leituraNova, this, &FrmGraficos::leituraNova);
    }
    m_linhaOrigem->setVisible(m_servidor != nullptr);
    const QSignalBlocker bloqueio(m_origem);
    m_origem->setCurrentIndex(int(Origem::Local));
    atualizaEstacoes();
}

void FrmGraficos::setOrigem(Origem origem)
{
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

void FrmGraficos::consulta(std::function<void(LeitorLeituras &, Respostas &)> trabalho,
                           std::function<void(const Respostas &)> depois, bool atualiza)
{
    const quint64 pedido = atualiza ? ++m_pedido : m_pedido;
    ++m_pendentes;
    if (m_fonte->remota())
        m_situacao->setText(kConsultando);
    auto respostas = std::make_shared<Respostas>();
    m_fonte->executa(
        [respostas, trabalho = std::move(trabalho)](LeitorLeituras &leitor) { trabalho(leitor, *respostas); }, this,
        [this, pedido, respostas, depois = std::move(depois)] {
            --m_pendentes;
            // An answer to a question since replaced (another origin, station or range) says nothing.
            const bool atual = pedido == m_pedido;
            if (atual) {
                m_erroConsulta = respostas->erro.isEmpty()
                                     ? QString()
                                     : QStringLiteral("Não foi possível consultar o servidor: %1").arg(respostas->erro);
                depois(*respostas);
            }
            if (atual && !m_erroConsulta.isEmpty())
                m_situacao->setText(m_erroConsulta);
            else if (m_pendentes == 0 && m_situacao->text() == kConsultando)
                m_situacao->clear();
            if (m_pendentes == 0)
                Q_EMIT consultaTerminada();
        });
}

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
                m_estacao->setCurrentIndex(atual ? std::max<int>(0, int(m_estacoes.indexOf(*atual))) : 0);
            }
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
                    if (item.forma != 1 && item.forma != 2 && !(item.forma == 0 && literaisNumericos.contains(item.id)))
                        continue;
                    m_itensEstacao << item;
                    auto *linha = new QListWidgetItem(nomeItem(item), m_itens);
                    linha->setData(Qt::UserRole, item.id);
                    linha->setFlags(linha->flags() | Qt::ItemIsUserCheckable);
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
    const qint64 agora = m_relogio();
    switch (Periodo(m_periodo->currentIndex())) {
    case Periodo::UltimaHora:
        m_de = agora - kHoraMs;
        m_ate = agora;
        break;
    case Periodo::UltimoDia:
        m_de = agora - 24 * kHoraMs;
        m_ate = agora;
        break;
    case Periodo::UltimaSemana:
        m_de = agora - 7 * 24 * kHoraMs;
        m_ate = agora;
        break;
    case Periodo::Intervalo:
        m_de = m_editDe->dateTime().toMSecsSinceEpoch();
        m_ate = std::max(m_de, m_editAte->dateTime().toMSecsSinceEpoch());
        break;
    }
}

void FrmGraficos::recarrega()
{
    calculaIntervalo();
    m_zoom.reset();
    const QList<qint64> ids = itensMarcados();
    if (ids.isEmpty() || !m_estacaoAtual) {
        ++m_pedido; // an answer still on its way is for another choice
        m_curvas.clear();
        redesenha();
        return;
    }
    consulta(
        [estacao = *m_estacaoAtual, ids, de = m_de, ate = m_ate](LeitorLeituras &leitor, Respostas &r) {
            r.series = leitor.series(estacao, ids, de, ate);
            r.erro = leitor.erro();
        },
        [this, ids](const Respostas &r) {
            m_curvas.clear();
            for (qsizetype i = 0; i < ids.size(); ++i) {
                const auto item = std::find_if(m_itensEstacao.cbegin(), m_itensEstacao.cend(),
                                               [&](const ItemRegistrado &it) { return it.id == ids[i]; });
                Curva curva{item == m_itensEstacao.cend() ? ItemRegistrado{} : *item, r.series.value(i), 0};
                curva.lacuna = lacunaPara(curva.pontos);
                m_curvas << curva;
            }
            redesenha();
        });
}

void FrmGraficos::leituraNova(const ChaveEstacao &estacao, qint64 instante)
{
    if (sender() != m_fonte)
        return;
    if (!m_estacaoAtual) {
        atualizaEstacoes();
        return;
    }
    if (estacao != *m_estacaoAtual || m_curvas.isEmpty())
        return;
    const bool movel = m_periodo->currentIndex() != int(Periodo::Intervalo);
    if (movel) {
        const qint64 largura = m_ate - m_de;
        m_ate = std::max(m_relogio(), instante);
        m_de = m_ate - largura;
    } else if (instante < m_de || instante > m_ate) {
        return;
    }
    qint64 desde = m_de;
    QList<qint64> ids;
    for (const Curva &c : std::as_const(m_curvas)) {
        ids << c.item.id;
        if (!c.pontos.isEmpty())
            desde = std::max(desde, c.pontos.last().instante + 1);
    }
    // Not a new question: a choice made meanwhile makes these points stale.
    consulta(
        [estacao, ids, desde, ate = m_ate](LeitorLeituras &leitor, Respostas &r) {
            r.series = leitor.series(estacao, ids, desde, ate);
            r.erro = leitor.erro();
        },
        [this](const Respostas &r) {
            for (qsizetype i = 0; i < m_curvas.size(); ++i) {
                QList<PontoSerie> &pontos = m_curvas[i].pontos;
                pontos.append(r.series.value(i));
                const auto velhos = std::find_if(pontos.cbegin(), pontos.cend(),
                                                 [this](const PontoSerie &p) { return p.instante >= m_de; });
                pontos.erase(pontos.cbegin(), velhos);
                if (m_curvas[i].lacuna == 0)
                    m_curvas[i].lacuna = lacunaPara(pontos);
            }
            m_redesenho.start();
        },
        false);
}

void FrmGraficos::aoMudarEixo()
{
    if (m_desenhando)
        return;
    const qint64 de = m_eixoX->min().toMSecsSinceEpoch();
    const qint64 ate = m_eixoX->max().toMSecsSinceEpoch();
    // A zoom out past the data's range goes back to the whole range.
    if (de <= m_de && ate >= m_ate)
        m_zoom.reset();
    else
        m_zoom = std::pair(std::max(de, m_de), std::min(ate, m_ate));
    m_redesenho.start();
}

void FrmGraficos::redesenha()
{
    m_redesenho.stop();
    m_desenhando = true;
    for (const Rotulo &r : std::as_const(m_rotulos))
        delete r.texto;
    m_rotulos.clear();
    m_grafico->removeAllSeries();

    const qint64 de = m_zoom ? m_zoom->first : m_de;
    const qint64 ate = std::max(m_zoom ? m_zoom->second : m_ate, de + 1);
    m_colunas = std::max(1, int(m_grafico->plotArea().width()) / kPixelsPorColuna);
    double menor = INFINITY;
    double maior = -INFINITY;
    for (qsizetype k = 0; k < m_curvas.size(); ++k) {
        const Curva &curva = m_curvas[k];
        const QColor cor = kCores[k % std::size(kCores)];
        QPen caneta(cor, 1.6);
        bool primeira = true;
        QList<QPointF> trecho;
        auto acrescenta = [&] {
            if (trecho.isEmpty() && !primeira)
                return;
            auto *serie = new QLineSeries;
            serie->setPen(caneta);
            serie->replace(trecho);
            // A value alone between two gaps is a dot.
            serie->setPointsVisible(trecho.size() == 1);
            serie->setName(nomeItem(curva.item));
            m_grafico->addSeries(serie);
            serie->attachAxis(m_eixoX);
            serie->attachAxis(m_eixoY);
            // One entry in the legend per item: its first run.
            m_grafico->legend()->markers(serie).constFirst()->setVisible(primeira);
            primeira = false;
            trecho.clear();
        };
        for (const PontoSerie &p : decimaSerie(curva.pontos, de, ate, m_colunas, curva.lacuna)) {
            if (!p.valor) {
                acrescenta();
                continue;
            }
            trecho.append(QPointF(double(p.instante), *p.valor));
            menor = std::min(menor, *p.valor);
            maior = std::max(maior, *p.valor);
        }
        acrescenta();
        for (const LimiteCondicao &limite : limitesCondicao(curva.item.linha)) {
            menor = std::min(menor, limite.valor);
            maior = std::max(maior, limite.valor);
        }
        desenhaLimites(curva, cor, de, ate);
    }
    if (!std::isfinite(menor)) {
        menor = 0;
        maior = 1;
    }
    // Bounds on a step of 1, 2 or 5 times a power of ten, from the data alone: the same data gives
    // the same labels, so their width does not move the plot and call for another drawing.
    if (maior - menor < 1e-9) {
        menor -= 1;
        maior += 1;
    }
    const double bruto = (maior - menor) / 6;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    const double razao = bruto / potencia;
    const double passo = (razao <= 1 ? 1 : razao <= 2 ? 2 : razao <= 5 ? 5 : 10) * potencia;
    const double base = std::floor(menor / passo) * passo;
    const double topo = std::ceil(maior / passo) * passo;
    m_eixoY->setRange(base, topo);
    m_eixoY->setTickCount(int(std::lround((topo - base) / passo)) + 1);
    m_eixoX->setFormat(ate - de <= 24 * kHoraMs ? QStringLiteral("HH:mm") : QStringLiteral("dd/MM HH:mm"));
    m_eixoX->setRange(QDateTime::fromMSecsSinceEpoch(de), QDateTime::fromMSecsSinceEpoch(ate));
    m_desenhando = false;
    posicionaRotulos();
    // A failed query's reason stays until an answer comes, through every drawing meanwhile.
    if (!m_erroConsulta.isEmpty())
        m_situacao->setText(m_erroConsulta);
    else if (m_curvas.isEmpty())
        m_situacao->setText(m_estacaoAtual ? QStringLiteral("Marque os itens a mostrar.")
                                           : QStringLiteral("Nenhuma leitura registrada."));
    else if (m_situacao->text().startsWith(QLatin1String("Marque")) ||
             m_situacao->text().startsWith(QLatin1String("Nenhuma")))
        m_situacao->clear();
    Q_EMIT redesenhado();
}

void FrmGraficos::desenhaLimites(const Curva &curva, const QColor &cor, qint64 de, qint64 ate)
{
    QPen tracejado(cor.lighter(130), 1, Qt::DashLine);
    for (const LimiteCondicao &limite : limitesCondicao(curva.item.linha)) {
        auto *linha = new QLineSeries;
        linha->setPen(tracejado);
        linha->append(double(de), limite.valor);
        linha->append(double(ate), limite.valor);
        m_grafico->addSeries(linha);
        linha->attachAxis(m_eixoX);
        linha->attachAxis(m_eixoY);
        m_grafico->legend()->markers(linha).constFirst()->setVisible(false);
        auto *texto = new QGraphicsSimpleTextItem(
            QStringLiteral("%1 (%2)").arg(limite.textos.join(QStringLiteral(" / ")), locale().toString(limite.valor)),
            m_grafico);
        texto->setBrush(cor.darker(130));
        QFont fonte = texto->font();
        fonte.setPointSizeF(fonte.pointSizeF() * 0.85);
        texto->setFont(fonte);
        texto->setZValue(10);
        m_rotulos.append({texto, linha, limite.valor});
    }
}

void FrmGraficos::posicionaRotulos()
{
    const QRectF area = m_grafico->plotArea();
    for (const Rotulo &r : std::as_const(m_rotulos)) {
        const QPointF ponto = m_grafico->mapToPosition(QPointF(m_eixoX->min().toMSecsSinceEpoch(), r.valor), r.linha);
        const QRectF caixa = r.texto->boundingRect();
        r.texto->setPos(area.left() + 6, ponto.y() - caixa.height() - 1);
        r.texto->setVisible(ponto.y() >= area.top() && ponto.y() <= area.bottom());
    }
}

QString FrmGraficos::nomeProposto(const QString &extensao) const
{
    const ChaveEstacao estacao = m_estacoes.value(m_estacao->currentIndex());
    const QFileInfo arquivo(estacao.arquivo);
    const QString base = arquivo.completeBaseName().isEmpty() ? QStringLiteral("leituras") : arquivo.completeBaseName();
    const QString dia = QDateTime::fromMSecsSinceEpoch(m_ate).toString(QStringLiteral("yyyy-MM-dd"));
    return QFileInfo(arquivo.absolutePath(), QStringLiteral("%1-%2.%3").arg(base, dia, extensao)).filePath();
}

void FrmGraficos::exporta()
{
    if (m_exportacao->emCurso())
        return;
    const int indice = m_estacao->currentIndex();
    if (indice < 0 || indice >= m_estacoes.size()) {
        m_situacao->setText(QStringLiteral("Nenhuma estação para exportar."));
        return;
    }
    const QString destino =
        m_escolhe(this, nomeProposto(QStringLiteral("csv")), QStringLiteral("Planilha CSV (*.csv)"));
    if (destino.isEmpty())
        return;
    PedidoExportacao pedido;
    pedido.estacao = m_estacoes[indice];
    pedido.de = m_zoom ? m_zoom->first : m_de;
    pedido.ate = m_zoom ? m_zoom->second : m_ate;
    pedido.destino = destino;
    m_exportar->setEnabled(false);
    m_situacao->setText(QStringLiteral("Exportando leituras..."));
    m_exportacao->inicia(pedido, m_fonte->exportador());
}

void FrmGraficos::mostraResultado(const ResultadoExportacao &resultado)
{
    m_exportar->setEnabled(true);
    m_situacao->setText(textoExportacao(resultado));
    Q_EMIT exportacaoTerminada(resultado.ok());
}

void FrmGraficos::salvaImagem()
{
    const QString destino = m_escolhe(this, nomeProposto(QStringLiteral("png")), QStringLiteral("Imagem PNG (*.png)"));
    if (destino.isEmpty())
        return;
    QSaveFile arquivo(destino);
    const bool ok = arquivo.open(QIODevice::WriteOnly) && m_vista->grab().save(&arquivo, "PNG") && arquivo.commit();
    QString detalhe;
    if (ok) {
        m_situacao->setText(QStringLiteral("Imagem gravada em %1.").arg(QFileInfo(destino).fileName()));
    } else {
        detalhe = arquivo.errorString();
        m_situacao->setText(
            QStringLiteral("Não foi possível gravar %1: %2").arg(QFileInfo(destino).fileName(), detalhe));
    }
    Q_EMIT imagemGravada(ok, detalhe);
}
