// Alarms in the main window: "Alarmes" and "Estações" in "Vista" as MDI children, the status bar
// panel "Alarmes" that counts the active alarms nobody acknowledged (a click opens the list), the
// next timed reading or round of each station, and the custom page's cells of items in alarm.

#include "app/mdiform1.h"

#include "alarmes/avaliadoralarmes.h"
#include "alarmes/modelosalarmes.h"
#include "alarmes/ui/frmalarmes.h"
#include "alarmes/ui/frmestacoes.h"
#include "app/filhamdi.h"
#include "app/icones.h"
#include "app/painelstatus.h"
#include "ronda/configronda.h"
#include "ronda/ronda.h"
#include "serial/clock.h"

#include <QDir>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>

std::function<qint64()> MDIForm1::agoraMs()
{
    // The session's clock, as the readings' own times (and a test's virtual one).
    return [this] { return sessao().relogio().currentDateTime().toMSecsSinceEpoch(); };
}

void MDIForm1::criaAlarmes()
{
    // After "Ronda de Coleta", before the modem's commands; F8 and F9 are the first keys free.
    QAction *antes = m_menus.value(QStringLiteral("MnuSepara2"));
    auto *vista = qobject_cast<QMenu *>(antes->parent());
    auto entrada = [&](const QString &nome, const QString &legenda, Qt::Key tecla) {
        auto *a = new QAction(legenda, vista);
        a->setObjectName(nome);
        a->setShortcut(QKeySequence(tecla));
        vista->insertAction(antes, a);
        m_menus.insert(nome, a);
        return a;
    };
    connect(entrada(QStringLiteral("MnuAlarmes"), QStringLiteral("&Alarmes"), Qt::Key_F8), &QAction::triggered, this,
            &MDIForm1::AbreAlarmes);
    connect(entrada(QStringLiteral("MnuEstacoes"), QStringLiteral("&Estações"), Qt::Key_F9), &QAction::triggered, this,
            &MDIForm1::AbreEstacoes);

    // The desktop notification, a preference of its own beside the readings server's.
    QAction *banco = m_menus.value(QStringLiteral("MnuBancoLeituras"));
    auto *configuracoes = qobject_cast<QMenu *>(banco->parent());
    auto *avisos = new QAction(QStringLiteral("&Notificar alarmes na área de trabalho"), configuracoes);
    avisos->setObjectName(QStringLiteral("MnuNotificaAlarmes"));
    avisos->setCheckable(true);
    avisos->setChecked(m_programa.alarmes().config().notificacoes);
    configuracoes->addAction(avisos);
    m_menus.insert(avisos->objectName(), avisos);
    connect(avisos, &QAction::toggled, this, [this, avisos](bool ligado) {
        if (recusaSomenteLeitura()) {
            const QSignalBlocker bloqueio(avisos);
            avisos->setChecked(!ligado);
            return;
        }
        ConfigAlarmes config = m_programa.alarmes().config();
        config.notificacoes = ligado;
        gravaConfigAlarmes(m_programa.preferencias().settings(), config);
        m_programa.aplicaConfigAlarmes();
    });

    QLabel *painel = painelPermanente(statusBar(), QStringLiteral("Alarmes"));
    painel->setTextFormat(Qt::RichText);
    painel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    painel->setToolTip(QStringLiteral("Alarmes ativos não reconhecidos; um clique abre \"Alarmes\""));
    connect(painel, &QLabel::linkActivated, this, &MDIForm1::AbreAlarmes);
    m_paineis.insert(QStringLiteral("Alarmes"), painel);
    connect(&m_programa.alarmes().banco(), &AlarmesBanco::alarmesMudaram, this, &MDIForm1::contaAlarmes);
    contaAlarmes();
}

void MDIForm1::contaAlarmes()
{
    QLabel *painel = m_paineis.value(QStringLiteral("Alarmes"));
    const int n = m_programa.alarmes().banco().ativosNaoReconhecidos();
    // Never the colour alone: the mark and the number say it too.
    const QString texto = n == 0   ? QStringLiteral("Alarmes: nenhum")
                          : n == 1 ? QStringLiteral("\u26A0 Alarmes: 1 ativo")
                                   : QStringLiteral("\u26A0 Alarmes: %1 ativos").arg(n);
    painel->setText(QStringLiteral("<a href=\"alarmes\">%1</a>").arg(texto.toHtmlEscaped()));
    painel->setAccessibleName(texto);
    painel->setStyleSheet(n == 0 ? QString()
                                 : QStringLiteral("QLabel { background: %1; font-weight: bold; }")
                                       .arg(FrmPersonalizada::corAlarme(palette()).name()));
    painel->setVisible(m_programa.banco().aberto() || n > 0);
}

void MDIForm1::AbreAlarmes()
{
    if (!m_janelaAlarmes) {
        auto *janela = new FrmAlarmes(m_programa.alarmes().banco(), agoraMs());
        m_janelaAlarmes = adicionaFilha(*m_mdi, janela, iconeComando(Icone::Programa), QSize(760, 420), true);
    }
    mostraFilha(*m_mdi, m_janelaAlarmes->widget());
}

void MDIForm1::AbreEstacoes()
{
    if (!m_janelaEstacoes) {
        auto *janela = new FrmEstacoes(m_programa.alarmes().banco(), &m_programa.banco(), agoraMs());
        connect(janela, &FrmEstacoes::abreEstacao, this, [this](const QString &arquivo) {
            // As "Abrir": never while an exchange holds the line.
            if (!recusaSeOcupada())
                abreArquivo(arquivo);
        });
        auto proximas = [this, janela] { mostraProximas(janela->modelo()); };
        connect(&m_programa.automatica(), &LeituraAutomatica::estadoMudou, janela, proximas);
        connect(&m_programa.ronda(), &Ronda::agendamento, janela, proximas);
        connect(&m_programa.sessao(), &SessaoEstacao::estacaoMudou, janela, proximas);
        proximas();
        m_janelaEstacoes = adicionaFilha(*m_mdi, janela, iconeComando(Icone::Programa), QSize(820, 360), true);
    }
    mostraFilha(*m_mdi, m_janelaEstacoes->widget());
}

void MDIForm1::mostraProximas(ModeloEstacoes &modelo)
{
    const QLocale local;
    auto hora = [&](const QDateTime &quando) {
        return local.toString(quando.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
    };
    QHash<QString, QString> textos;
    // The round's schedule, for each of its files.
    const QDateTime ronda = m_programa.ronda().proximoInicio();
    if (ronda.isValid()) {
        const ConfigRonda config = leConfigRonda(m_programa.preferencias().settings());
        for (const QString &arquivo : config.arquivos)
            textos.insert(QDir::cleanPath(caminho(arquivo)), QStringLiteral("ronda ") + hora(ronda));
    }
    // Timed reading of the station in use, when sooner.
    const QDateTime automatica = m_programa.automatica().proxima();
    if (automatica.isValid() && (!ronda.isValid() || automatica < ronda))
        textos.insert(m_programa.chaveAtual().arquivo, QStringLiteral("leitura automática ") + hora(automatica));
    // Every row's text again (a schedule may have gone), and those of stations not listed yet.
    for (int i = 0; i < modelo.rowCount(); ++i)
        textos.insert(modelo.situacao(i).estacao.arquivo, textos.value(modelo.situacao(i).estacao.arquivo));
    for (auto it = textos.cbegin(); it != textos.cend(); ++it)
        modelo.setProxima(it.key(), it.value());
}

bool MDIForm1::valorEmAlarme(int forma, const QString &texto) const
{
    return itemEmAlarme(forma, texto, m_programa.alarmes().textos());
}
