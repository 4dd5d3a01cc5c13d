/*
 * A dialog that chooses between keeping readings locally and also sending them to a PostgreSQL
 * server. The constructor builds the controls and fills them from the preferences file through
 * mostra(); config() reads them back into a ConfigServidor. "Testar" hands that config to
 * TesteConexao, and testeTerminou() shows the answer and re-emits it as testeConcluido. Only
 * accept() writes the preferences, so Cancel leaves the file untouched.
 */
#include "servidor/ui/frmservidorleituras.h"

#include "servidor/conexaoservidor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

FrmServidorLeituras::FrmServidorLeituras(const QString &arquivoPreferencias, QWidget *parent)
    : QDialog(parent), m_preferencias(arquivoPreferencias), m_teste(new TesteConexao(this))
{
    setObjectName(QStringLiteral("FrmBancoLeituras"));
    setWindowTitle(QStringLiteral("Banco de Leituras"));

    m_optLocal = new QRadioButton(QStringLiteral("Manter as leituras &somente neste computador"), this);
    m_optLocal->setObjectName(QStringLiteral("OptLocal"));
    m_optServidor = new QRadioButton(QStringLiteral("Enviar também a um servidor &PostgreSQL"), this);
    m_optServidor->setObjectName(QStringLiteral("OptServidor"));

    m_grupo = new QGroupBox(QStringLiteral("Servidor"), this);
    m_txtServidor = new QLineEdit(m_grupo);
    m_txtServidor->setObjectName(QStringLiteral("TxtServidor"));
    m_txtServidor->setPlaceholderText(QStringLiteral("nome ou endereço"));
    m_txtPorta = new QSpinBox(m_grupo);
    m_txtPorta->setObjectName(QStringLiteral("TxtPorta"));
    // Limits the port to 1–65535, the range of a TCP port; with the separator off, 5432 shows as
    // "5432", not "5,432".
    m_txtPorta->setRange(1, 65535);
    m_txtPorta->setGroupSeparatorShown(false);
    m_txtBanco = new QLineEdit(m_grupo);
    m_txtBanco->setObjectName(QStringLiteral("TxtBanco"));
    m_txtUsuario = new QLineEdit(m_grupo);
    m_txtUsuario->setObjectName(QStringLiteral("TxtUsuario"));
    m_cmbSsl = new QComboBox(m_grupo);
    m_cmbSsl->setObjectName(QStringLiteral("CmbSsl"));
    // Each item shows a readable name but keeps the mode itself as its data, which mostra() looks
    // up and config() stores.
    for (const QString &modo : modosSsl())
        m_cmbSsl->addItem(nomeModoSsl(modo), modo);
    m_txtServico = new QLineEdit(m_grupo);
    m_txtServico->setObjectName(QStringLiteral("TxtServico"));
    m_txtServico->setPlaceholderText(QStringLiteral("opcional, de pg_service.conf"));

    auto *formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Ser&vidor:"), m_txtServidor);
    formulario->addRow(QStringLiteral("P&orta:"), m_txtPorta);
    formulario->addRow(QStringLiteral("&Banco:"), m_txtBanco);
    formulario->addRow(QStringLiteral("&Usuário:"), m_txtUsuario);
    formulario->addRow(QStringLiteral("SS&L:"), m_cmbSsl);
    formulario->addRow(QStringLiteral("Servi&ço:"), m_txtServico);

    auto *senha = new QLabel(
        QStringLiteral("A senha não é guardada pelo programa: o PostgreSQL a lê do arquivo de senhas do usuário "
                       "(~/.pgpass) ou do serviço indicado (PGSERVICE, pg_service.conf)."),
        m_grupo);
    senha->setObjectName(QStringLiteral("LabSenha"));
    senha->setWordWrap(true);

    m_cmdTestar = new QPushButton(QStringLiteral("&Testar"), m_grupo);
    m_cmdTestar->setObjectName(QStringLiteral("CmdTestar"));
    m_labResultado = new QLabel(m_grupo);
    m_labResultado->setObjectName(QStringLiteral("LabResultado"));
    m_labResultado->setWordWrap(true);
    m_labResultado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps room for three lines, so a long test message does not make the dialog grow and shrink.
    m_labResultado->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_labResultado->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *teste = new QHBoxLayout;
    teste->addWidget(m_cmdTestar, 0, Qt::AlignTop);
    teste->addWidget(m_labResultado, 1);

    auto *grupo = new QVBoxLayout(m_grupo);
    grupo->addLayout(formulario);
    grupo->addWidget(senha);
    grupo->addLayout(teste);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("CmdOK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    botoes->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CmdCancelar"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_optLocal);
    layout->addWidget(m_optServidor);
    layout->addWidget(m_grupo);
    layout->addWidget(botoes);
    // Roughly seventy characters wide, so the form's fields and the password note fit without
    // cramping.
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);

    // The server group is usable only while "Enviar também a um servidor" is checked.
    connect(m_optServidor, &QRadioButton::toggled, this, &FrmServidorLeituras::atualizaHabilitados);
    connect(m_cmdTestar, &QPushButton::clicked, this, &FrmServidorLeituras::testa);
    connect(m_teste, &TesteConexao::concluido, this, &FrmServidorLeituras::testeTerminou);
    connect(botoes, &QDialogButtonBox::accepted, this, &FrmServidorLeituras::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &FrmServidorLeituras::reject);

    // Loads the saved settings last, once every control exists and the signals are connected.
    mostra(leConfigServidor(m_preferencias));
}

FrmServidorLeituras::~FrmServidorLeituras() = default;

void FrmServidorLeituras::mostra(const ConfigServidor &config)
{
    (config.ativo ? m_optServidor : m_optLocal)->setChecked(true);
    m_txtServidor->setText(config.host);
    m_txtPorta->setValue(config.porta);
    m_txtBanco->setText(config.banco);
    m_txtUsuario->setText(config.usuario);
    // findData gives -1 for a mode that is not in the list; std::max then falls back to the first
    // item.
    m_cmbSsl->setCurrentIndex(std::max(0, m_cmbSsl->findData(config.ssl)));
    m_txtServico->setText(config.servico);
    // Called directly because toggled fires only on a change: if the local option is loaded,
    // m_optServidor stays unchecked, no signal comes, and the group would stay enabled.
    atualizaHabilitados();
}

ConfigServidor FrmServidorLeituras::config() const
{
    ConfigServidor c;
    c.ativo = m_optServidor->isChecked();
    // Surrounding blanks are trimmed from every text field; the port comes from the spin box,
    // which already keeps it in range.
    c.host = m_txtServidor->text().trimmed();
    c.porta = m_txtPorta->value();
    c.banco = m_txtBanco->text().trimmed();
    c.usuario = m_txtUsuario->text().trimmed();
    c.ssl = m_cmbSsl->currentData().toString();
    c.servico = m_txtServico->text().trimmed();
    return c;
}

void FrmServidorLeituras::atualizaHabilitados()
{
    m_grupo->setEnabled(m_optServidor->isChecked());
}

void FrmServidorLeituras::testa()
{
    // When inicia declines, the button and the label are left as they are.
    if (!m_teste->inicia(config()))
        return;
    m_cmdTestar->setEnabled(false);
    m_labResultado->setText(QStringLiteral("Conectando…"));
}

void FrmServidorLeituras::testeTerminou(const ResultadoTeste &resultado)
{
    // Re-enabled here, so only one test can run at a time from this dialog.
    m_cmdTestar->setEnabled(true);
    m_labResultado->setText(resultado.texto);
    Q_EMIT testeConcluido(resultado.ok);
}

void FrmServidorLeituras::accept()
{
    // Writes before QDialog::accept, so the settings are already on file when exec() returns
    // Accepted.
    gravaConfigServidor(m_preferencias, config());
    QDialog::accept();
}
