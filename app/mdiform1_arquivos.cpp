// Station files and the program's folder: the load at start (with its first run), the save at
// shut-down, "Abrir", "Salvar", "Salvar Como" and "Saída". A file that is there but could not be
// loaded whole is never written over; another window on the same folder ends this one, and a
// folder the collector holds is opened for watching only.

#include "app/mdiform1.h"

#include "app/leiturasjanela.h"
#include "app/painelstatus.h"
#include "page/ui/frmpersonalizada.h"
#include "servidor/encaminhador.h"
#include "store/registroestacao.h"
#include "store/fields.h"

#include <QCloseEvent>
#include <QTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace {
const QString kQlmIni = QStringLiteral("QLM.INI");
const QString kPastaEmUso = QStringLiteral("A pasta do programa está em uso por outro QLM.\r\n"
                                           "Este programa será encerrado sem gravar nada.");
const QString kTitulo = QStringLiteral("Quelmar Controles Eletrônicos Ltda");
const QString kPainelColeta = QStringLiteral("Coleta");
} // namespace

bool MDIForm1::carregaArquivo(const QString &arquivo, qint16 tabela)
{
    const qint16 n = m_programa.carregaTabela(arquivo, tabela);
    // A missing file is the first run's business; one that is there but could not be read whole
    // (too many lines, too large, no rights, a folder, a read error) is the user's data.
    if (n == 0 || !QFileInfo::exists(arquivo))
        return true;
    MostraErro(n, m_erros);
    return false;
}

void MDIForm1::gravaIni()
{
    if (m_programa.protecao().iniGravavel())
        sessao().setNumErro(store().SalvaLista(caminho(kQlmIni), Tabela::Configuracao));
}

bool MDIForm1::carrega()
{
    QDir::setCurrent(pastaPrograma());
    if (m_programa.protecao().trava() == ProtecaoArquivos::Trava::EmUso) {
        // The general box, as for any error without a number of its own.
        m_erros.mostraCaixa(CaixaErro{FamiliaErro::Outro, caixaErro(-1).titulo, kPastaEmUso});
        return false;
    }
    m_programa.inicia(); // the readings database, and the forwarder to the server
    if (m_programa.somenteLeitura()) {
        m_programa.protecao().iniNaoCarregado(); // "QLM.INI" stays the collector's
        mostraColeta(true);
        connect(&m_programa, &Programa::coletaMudou, this, &MDIForm1::mostraColeta);
        // The page follows the collector's readings of its station.
        connect(&m_programa.banco(), &BancoLeituras::leituraGravada, this, [this] {
            if (m_pagina)
                m_pagina->lembraLeitura();
        });
    }
    if (!carregaArquivo(caminho(kQlmIni), Tabela::Configuracao)) {
        m_programa.protecao().iniNaoCarregado();
        MostraInfo(QStringLiteral("QLM.INI não carregado: configuração padrão, sem gravar o arquivo"));
    }
    Q_EMIT configuracaoCarregada();
    const QString arquivo = store().LeItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, 1);
    sessao().setArquivo(arquivo);
    // A settings file without a station line, or with an empty one, names no station file.
    const bool semNome = ehSentinela(arquivo) || arquivo.isEmpty();
    sessao().setNumErro(0);
    if (!semNome && !carregaArquivo(caminho(arquivo), Tabela::Estacao)) {
        m_programa.protecao().naoCarregado(arquivo);
        MostraInfo(QStringLiteral("%1 não carregado: Salvar pede um novo nome").arg(NomeBase(arquivo)));
    }

    if (!semNome && sessao().numErro() != Erro::ArquivoNaoEncontrado) {
        AplicaEstacao();
        configuraPorta();
        return true;
    }

    // First run: the defaults, a new station file, and the serial settings chosen by the user.
    store().esvazia(Tabela::Estacao);
    m_programa.carregaTabela(caminho(QStringLiteral("QL_DAT.INI")), Tabela::Estacao);
    sessao().setArquivo(QStringLiteral("QL_STD.DAT"));
    AplicaEstacao();
    if (!m_programa.somenteLeitura())
        ConfiguraSerial();
    gravaIni();
    return true;
}

void MDIForm1::mostraColeta(bool ativa)
{
    // Closing and opening the program again takes the folder over once the collector is gone;
    // taking it here would leave a collector that systemd starts again refused.
    setWindowTitle(kTitulo + (ativa ? QStringLiteral(" — somente leitura — coleta em andamento")
                                    : QStringLiteral(" — somente leitura — coleta encerrada")));
    if (!m_paineis.contains(kPainelColeta))
        m_paineis.insert(kPainelColeta, painelPermanente(statusBar(), kPainelColeta));
    QLabel *painel = m_paineis.value(kPainelColeta);
    painel->setText(ativa ? QStringLiteral("Coleta em andamento (qlm-coleta)")
                          : QStringLiteral("Coleta encerrada: feche e abra o QLM para usar a linha"));
    painel->show();
}

bool MDIForm1::recusaSeOcupada()
{
    // An answer still on its way belongs to this station's page and section #3#, and a new
    // station's port could not be configured while the line is held.
    if (!sessao().ocupada())
        return false;
    avisaRecusa();
    return true;
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    // A timed reading holds the line for most of every short interval, so refusing would make
    // "Saída" all but impossible while it runs: it is switched off and the window closes once
    // the reading in progress has ended (and been stored).
    LeituraAutomatica &automatica = m_programa.automatica();
    if (sessao().ocupada() && automatica.lendo()) {
        event->ignore();
        automatica.desliga();
        MostraInfo(QStringLiteral("Encerrando após a leitura em andamento..."));
        auto fechaQuandoLivre = [this] {
            if (!m_programa.automatica().lendo() && !sessao().ocupada() && !m_fechaAposLeitura.isEmpty()) {
                for (const QMetaObject::Connection &c : std::as_const(m_fechaAposLeitura))
                    disconnect(c);
                m_fechaAposLeitura.clear();
                // Out of the emitter's stack: the reading's own code is still returning.
                QTimer::singleShot(0, this, &QWidget::close);
            }
        };
        if (m_fechaAposLeitura.isEmpty()) {
            m_fechaAposLeitura << connect(&sessao(), &SessaoEstacao::ocupacaoMudou, this, fechaQuandoLivre)
                               << connect(&automatica, &LeituraAutomatica::estadoMudou, this, fechaQuandoLivre);
        }
        return;
    }
    if (recusaSeOcupada()) {
        event->ignore();
        return;
    }
    GuardaEstacao();
    if (!sessao().arquivoAtual().isEmpty() && m_programa.protecao().gravavel(sessao().arquivoAtual()) &&
        !m_programa.somenteLeitura()) {
        const qint16 n = store().SalvaLista(caminho(sessao().arquivoAtual()), Tabela::Estacao);
        sessao().setNumErro(n);
        // What was typed since the last save is lost with the run: said before it ends.
        MostraErro(n, m_erros);
    }
    // Before the local database closes; never waits for a batch in flight.
    if (ServidorLeituras *servidor = m_programa.servidor())
        servidor->para();
    event->accept();
}

void MDIForm1::Saida()
{
    close();
}

QString MDIForm1::DialogoArquivo(const QString &proposto, DialogoModo modo)
{
    const bool salvar = modo == DialogoModo::Salvar;
    QFileDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("CommonDialog1"));
    dialogo.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setDefaultSuffix(QStringLiteral("dat"));
    dialogo.setNameFilter(QStringLiteral("*.dat"));
    const QFileInfo info(caminho(proposto));
    dialogo.setDirectory(info.absolutePath());
    dialogo.selectFile(info.fileName());
    if (dialogo.exec() != QDialog::Accepted)
        return QString();
    return dialogo.selectedFiles().value(0);
}

void MDIForm1::Abrir()
{
    if (recusaSeOcupada())
        return;
    QDir::setCurrent(pastaPrograma());
    abreArquivo(DialogoArquivo(sessao().arquivoAtual(), DialogoModo::Abrir));
}

void MDIForm1::abreArquivo(const QString &escolhido)
{
    // The same file again, by whatever path the dialog spells it, changes nothing.
    if (escolhido.isEmpty() || QDir::cleanPath(escolhido) == QDir::cleanPath(caminho(sessao().arquivoAtual())))
        return;
    if (recusaSeOcupada())
        return;
    sessao().setArquivo(escolhido);
    store().esvazia(Tabela::Estacao);
    if (carregaArquivo(escolhido, Tabela::Estacao)) {
        Q_EMIT arquivoEscolhido(escolhido);
    } else {
        m_programa.protecao().naoCarregado(escolhido);
        MostraInfo(QStringLiteral("%1 não carregado: Salvar pede um novo nome").arg(NomeBase(escolhido)));
    }
    sessao().registraFalha(
        store().GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, sessao().arquivoAtual(), 1));
    gravaIni();
    AplicaEstacao();
    configuraPorta();
}

void MDIForm1::Salvar()
{
    if (recusaSomenteLeitura())
        return;
    if (!m_programa.protecao().gravavel(sessao().arquivoAtual())) {
        SalvarComo(); // never over the file that could not be loaded
        return;
    }
    GuardaEstacao();
    const qint16 n = store().SalvaLista(caminho(sessao().arquivoAtual()), Tabela::Estacao);
    sessao().setNumErro(n);
    MostraErro(n, m_erros); // a full disk or a refused file is said, with its number's text
}

void MDIForm1::SalvarComo()
{
    if (recusaSomenteLeitura())
        return;
    const QString escolhido = DialogoArquivo(sessao().arquivoAtual(), DialogoModo::Salvar);
    if (escolhido.isEmpty() || QDir::cleanPath(escolhido) == QDir::cleanPath(caminho(sessao().arquivoAtual())))
        return;
    m_programa.protecao().escolhidoParaGravar(escolhido);
    sessao().setArquivo(escolhido);
    Salvar();
    if (sessao().numErro() == 0)
        Q_EMIT arquivoEscolhido(escolhido);
    sessao().registraFalha(
        store().GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, sessao().arquivoAtual(), 1));
    gravaIni();
}
