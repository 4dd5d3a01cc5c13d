#include "serial/ui/frmconfig.h"

#include "serial/cfgserial.h"
#include "serial/ui/opcoescfg.h"
#include "store/fields.h"
#include "store/linestore.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

FrmConfig::FrmConfig(const QString &cfgSerial, qint16 numErro, LineStore &store, QWidget *parent)
    : QDialog(parent), m_cfg(cfgSerial), m_numErro(numErro), m_store(store)
{
    setObjectName(QStringLiteral("FrmConfig"));
    setWindowTitle(QStringLiteral("Configurações"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // Two rows: the line settings on top, the modem settings under them.
    auto *grade = new QGridLayout;
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(12);
    QList<QGroupBox *> molduras;
    const auto &grupos = gruposOpcoes();
    for (int g = 0; g < int(grupos.size()); ++g) {
        const GrupoOpcoes &def = grupos[g];
        auto *moldura = new QGroupBox(def.titulo, this);
        moldura->setObjectName(def.moldura);
        auto *coluna = new QVBoxLayout(moldura);
        coluna->setSpacing(4);
        auto *grupo = new QButtonGroup(this);
        grupo->setObjectName(def.nome);
        for (int i = 0; i < def.opcoes.size(); ++i) {
            auto *opcao = new QRadioButton(def.opcoes.at(i), moldura);
            opcao->setObjectName(def.nome + QString::number(i));
            grupo->addButton(opcao, i);
            coluna->addWidget(opcao, 0, Qt::AlignLeft);
        }
        coluna->addStretch(1);
        grupo->button(def.desenho)->setChecked(true);
        connect(grupo, &QButtonGroup::idClicked, this,
                [this, pos = def.posicao](int id) { opcaoSelecionada(pos, id); });
        m_grupos[g] = grupo;
        molduras << moldura;
        // Line settings on the first row. Under them the connection mode, beside it the two
        // groups that only the modem uses, and the buttons at the right.
        if (g < 5)
            grade->addWidget(moldura, 0, g);
        else if (def.nome == QLatin1String("OptModo"))
            grade->addWidget(moldura, 1, 0, 1, 2);
        else
            grade->addWidget(moldura, 1, def.nome == QLatin1String("OptEcho") ? 2 : 3);
        if (def.nome == QLatin1String("OptEcho"))
            m_frameEcho = moldura;
        else if (def.nome == QLatin1String("OptDiscagem"))
            m_frameDiscagem = moldura;
    }

    m_command1 = new QPushButton(QStringLiteral("Cancelar"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setAutoDefault(false);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("CmdOK"));
    m_cmdOK->setDefault(true);
    auto *botoes = new QDialogButtonBox(Qt::Vertical, this);
    botoes->addButton(m_cmdOK, QDialogButtonBox::AcceptRole);
    botoes->addButton(m_command1, QDialogButtonBox::RejectRole);
    grade->addWidget(botoes, 1, 4, Qt::AlignRight | Qt::AlignBottom);
    // Columns of one width, the widest single-column group's, so that the two rows line up.
    int largura = 0;
    for (QGroupBox *m : std::as_const(molduras)) {
        if (m->objectName() != QLatin1String("FrameModo"))
            largura = std::max({largura, m->sizeHint().width(), m->minimumSizeHint().width()});
    }
    for (int c = 0; c < 5; ++c)
        grade->setColumnMinimumWidth(c, largura);
    // Tab goes through the groups as they are seen, row by row.
    QWidget *anterior = nullptr;
    for (int g : {0, 1, 2, 3, 4, 6, 5, 7}) {
        for (QAbstractButton *b : m_grupos[g]->buttons()) {
            if (anterior)
                setTabOrder(anterior, b);
            anterior = b;
        }
    }
    // The device of the chosen COM number, on a row of its own under the groups.
    m_labDispositivo = new QLabel(this);
    m_labDispositivo->setObjectName(QStringLiteral("LabDispositivo"));
    m_cmbDispositivo = new QComboBox(this);
    m_cmbDispositivo->setObjectName(QStringLiteral("CmbDispositivo"));
    m_cmbDispositivo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbDispositivo->setMinimumContentsLength(40);
    m_labDispositivo->setBuddy(m_cmbDispositivo);
    connect(m_cmbDispositivo, &QComboBox::activated, this, &FrmConfig::dispositivoEscolhido);
    auto *linhaDispositivo = new QHBoxLayout;
    linhaDispositivo->addWidget(m_labDispositivo);
    linhaDispositivo->addWidget(m_cmbDispositivo, 1);
    setTabOrder(anterior, m_cmbDispositivo);
    anterior = m_cmbDispositivo;
    setTabOrder(anterior, m_cmdOK);
    setTabOrder(m_cmdOK, m_command1);
    // The box's own accepted/rejected would bypass the handlers' conditions.
    connect(m_cmdOK, &QPushButton::clicked, this, &FrmConfig::CmdOK_Click);
    connect(m_command1, &QPushButton::clicked, this, &FrmConfig::Command1_Click);

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(12, 12, 12, 12);
    principal->setSpacing(12);
    principal->addLayout(grade);
    principal->addLayout(linhaDispositivo);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    m_mapa = m_mapaAnterior = mapaPortas(m_store);
    MarcaOpcoes();
    AjustaModoModem();
    listaDispositivos();
}

void FrmConfig::setFonteDispositivos(FonteDispositivos fonte)
{
    m_fonte = std::move(fonte);
    listaDispositivos();
}

int FrmConfig::portaEscolhida() const
{
    return indiceOpcao(m_cfg, 1, 10) + 1; // "0" is COM1; a non-digit counts as "0"
}

void FrmConfig::listaDispositivos()
{
    const int porta = portaEscolhida();
    const QString padrao = dispositivoPadrao(porta);
    const QString atual = m_mapa.value(porta, padrao);
    QList<DispositivoSerial> existentes = m_fonte ? m_fonte() : QList<DispositivoSerial>{};

    m_labDispositivo->setText(QStringLiteral("&Dispositivo da COM%1:").arg(porta));
    m_cmbDispositivo->clear();
    // The device the port opens now comes first, found or not, then the others that exist.
    auto acha = [&existentes](const QString &caminho) {
        return std::find_if(existentes.begin(), existentes.end(),
                            [&caminho](const DispositivoSerial &d) { return d.caminho == caminho; });
    };
    auto adiciona = [this, &padrao](const DispositivoSerial &d, bool existe) {
        QString rotulo = rotuloDispositivo(d);
        if (d.caminho == padrao)
            rotulo += QStringLiteral(" (padrão)");
        if (!existe)
            rotulo += QStringLiteral(" — não encontrado");
        m_cmbDispositivo->addItem(rotulo, d.caminho);
    };
    if (!atual.isEmpty()) {
        const auto i = acha(atual);
        if (i != existentes.end()) {
            adiciona(*i, true);
            existentes.erase(i);
        } else {
            adiciona({atual, {}, {}}, false);
        }
    }
    if (!padrao.isEmpty() && padrao != atual && acha(padrao) == existentes.end())
        adiciona({padrao, {}, {}}, false);
    for (const DispositivoSerial &d : std::as_const(existentes))
        adiciona(d, true);
    m_cmbDispositivo->setCurrentIndex(0);
}

void FrmConfig::dispositivoEscolhido(int indice)
{
    const int porta = portaEscolhida();
    const QString caminho = m_cmbDispositivo->itemData(indice).toString();
    if (caminho.isEmpty() || caminho == dispositivoPadrao(porta))
        m_mapa.remove(porta);
    else
        m_mapa.insert(porta, caminho);
}

QButtonGroup *FrmConfig::grupo(int posicao) const
{
    return posicao >= 1 && posicao <= 8 ? m_grupos[posicao - 1] : nullptr;
}

void FrmConfig::MarcaOpcoes()
{
    m_cfgAnterior = m_cfg;
    // A short string counts its missing positions as 0, which is what the options then show;
    // completing it keeps every later click on its own position.
    if (m_cfg.size() < 8)
        m_cfg = m_cfg.leftJustified(8, u'0');
    const auto &grupos = gruposOpcoes();
    for (int g = 0; g < int(grupos.size()); ++g) {
        const int indice = indiceOpcao(m_cfg, grupos[g].posicao, int(grupos[g].opcoes.size()));
        if (indice < 0)
            continue; // no such option: the group keeps its selection and the string its character
        m_grupos[g]->button(indice)->setChecked(true);
        opcaoSelecionada(grupos[g].posicao, indice);
    }
}

void FrmConfig::AjustaModoModem()
{
    m_modoModem = CfgSerial::modoModem(m_cfg);
    m_frameEcho->setEnabled(m_modoModem);
    m_frameDiscagem->setEnabled(m_modoModem);
}

void FrmConfig::opcaoSelecionada(int posicao, int indice)
{
    const QString digito = QString::number(indice).right(1);
    m_cfg = SobrepoeTexto(m_cfg, digito, posicao);
    if (posicao == 7)
        AjustaModoModem();
    if (posicao == 1 && m_cmbDispositivo)
        listaDispositivos();
}

void FrmConfig::CmdOK_Click()
{
    if (m_configurando)
        return; // still waiting for the modem's echo from the previous click
    m_configurando = true;
    // The port opens the device the dialog shows: the map is in the settings table first.
    const bool mapaMudou = m_mapa != mapaPortas(m_store);
    if (mapaMudou)
        gravaMapaPortas(m_store, m_mapa);
    const ResultadoPorta r = m_aplicacao ? m_aplicacao(m_cfg) : ResultadoPorta{};
    m_configurando = false;
    if (r.resultado == Resultado::Recusado) {
        if (mapaMudou)
            gravaMapaPortas(m_store, m_mapaAnterior);
        return;
    }
    m_numErro = r.numErro;
    if (m_numErro != 0)
        return; // the message is shown; the user picks other settings

    Q_EMIT prefixoDefinido(r.prefixoDiscagem);
    Q_EMIT aplicaModo();
    done(QDialog::Accepted);
}

void FrmConfig::Command1_Click()
{
    if (m_configurando || m_numErro > 0)
        return;
    restaura();
    done(QDialog::Rejected);
}

void FrmConfig::reject()
{
    Command1_Click();
}

void FrmConfig::restaura()
{
    m_cfg = m_cfgAnterior;
    AjustaModoModem();
    if (mapaPortas(m_store) != m_mapaAnterior) // a failed OK had put the new device in
        gravaMapaPortas(m_store, m_mapaAnterior);
}

void FrmConfig::closeEvent(QCloseEvent *event)
{
    // The title bar's close acts as "Cancelar", but it is never refused: after a failed port
    // configuration it is the user's way out with the earlier settings (the port stays closed).
    if (m_configurando) {
        event->ignore();
        return;
    }
    restaura();
    setResult(QDialog::Rejected);
    event->accept(); // hiding ends exec()
}
