// Station files and the program's folder: the load at start (with its first run), the save at
// shut-down, "Abrir", "Salvar", "Salvar Como" and "Saída". A file that is there but could not be
// loaded whole is never written over; another program on the same folder ends this one.

#include "app/mdiform1.h"

#include "app/leiturasjanela.h"
#include "store/registroestacao.h"
#include "store/fields.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString kQlmIni = QStringLiteral("QLM.INI");
const QString kPastaEmUso = QStringLiteral("A pasta do programa está em uso por outro QLM.\r\n"
                                           "Este programa será encerrado sem gravar nada.");
} // namespace

bool MDIForm1::carregaArquivo(const QString &arquivo, qint16 tabela)
{
    const qint16 n = m_store.CarregaLista(arquivo, tabela);
    m_sessao.setNumErro(n);
    // A missing file is the first run's business; one that is there but could not be read whole
    // (too many lines, too large, no rights, a folder, a read error) is the user's data.
    if (n == 0 || !QFileInfo::exists(arquivo))
        return true;
    MostraErro(n, m_erros);
    return false;
}

void MDIForm1::gravaIni()
{
    if (m_protecao.iniGravavel())
        m_sessao.setNumErro(m_store.SalvaLista(caminho(kQlmIni), Tabela::Configuracao));
}

bool MDIForm1::carrega()
{
    QDir::setCurrent(m_pasta);
    if (m_protecao.trava() == ProtecaoArquivos::Trava::EmUso) {
        // The general box, as for any error without a number of its own.
        m_erros.mostraCaixa(CaixaErro{FamiliaErro::Outro, caixaErro(-1).titulo, kPastaEmUso});
        return false;
    }
    m_leituras->abreBanco();
    setBancoLeituras(&m_leituras->banco()); // the round stores into the same database
    ligaServidor(m_leituras->banco());      // and the server, when one is used, gets it all
    if (!carregaArquivo(caminho(kQlmIni), Tabela::Configuracao)) {
        m_protecao.iniNaoCarregado();
        avisa(QStringLiteral("QLM.INI não carregado: configuração padrão, sem gravar o arquivo"));
    }
    Q_EMIT configuracaoCarregada();
    const QString arquivo = m_store.LeItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, 1);
    m_sessao.setArquivo(arquivo);
    // A settings file without a station line, or with an empty one, names no station file.
    const bool semNome = ehSentinela(arquivo) || arquivo.isEmpty();
    m_sessao.setNumErro(0);
    if (!semNome && !carregaArquivo(caminho(arquivo), Tabela::Estacao)) {
        m_protecao.naoCarregado(arquivo);
        avisa(QStringLiteral("%1 não carregado: Salvar pede um novo nome").arg(NomeBase(arquivo)));
    }

    if (!semNome && m_sessao.numErro() != Erro::ArquivoNaoEncontrado) {
        AplicaEstacao();
        configuraPorta();
        return true;
    }

    // First run: the defaults, a new station file, and the serial settings chosen by the user.
    m_store.esvazia(Tabela::Estacao);
    m_sessao.setNumErro(m_store.CarregaLista(caminho(QStringLiteral("QL_DAT.INI")), Tabela::Estacao));
    m_sessao.setArquivo(QStringLiteral("QL_STD.DAT"));
    AplicaEstacao();
    ConfiguraSerial();
    gravaIni();
    return true;
}

bool MDIForm1::recusaSeOcupada()
{
    // An answer still on its way belongs to this station's page and section #3#, and a new
    // station's port could not be configured while the line is held.
    if (!m_sessao.ocupada())
        return false;
    avisaRecusa();
    return true;
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    if (recusaSeOcupada()) {
        event->ignore();
        return;
    }
    GuardaEstacao();
    if (!m_sessao.arquivoAtual().isEmpty() && m_protecao.gravavel(m_sessao.arquivoAtual()))
        m_sessao.setNumErro(m_store.SalvaLista(caminho(m_sessao.arquivoAtual()), Tabela::Estacao));
    encerraServidor();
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
    QDir::setCurrent(m_pasta);
    abreArquivo(DialogoArquivo(m_sessao.arquivoAtual(), DialogoModo::Abrir));
}

void MDIForm1::abreArquivo(const QString &escolhido)
{
    // The same file again, by whatever path the dialog spells it, changes nothing.
    if (escolhido.isEmpty() || QDir::cleanPath(escolhido) == QDir::cleanPath(caminho(m_sessao.arquivoAtual())))
        return;
    if (recusaSeOcupada())
        return;
    m_sessao.setArquivo(escolhido);
    m_store.esvazia(Tabela::Estacao);
    if (carregaArquivo(escolhido, Tabela::Estacao)) {
        Q_EMIT arquivoEscolhido(escolhido);
    } else {
        m_protecao.naoCarregado(escolhido);
        avisa(QStringLiteral("%1 não carregado: Salvar pede um novo nome").arg(NomeBase(escolhido)));
    }
    m_sessao.registraFalha(
        m_store.GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, m_sessao.arquivoAtual(), 1));
    gravaIni();
    AplicaEstacao();
    configuraPorta();
}

void MDIForm1::Salvar()
{
    if (!m_protecao.gravavel(m_sessao.arquivoAtual())) {
        SalvarComo(); // never over the file that could not be loaded
        return;
    }
    GuardaEstacao();
    m_sessao.setNumErro(m_store.SalvaLista(caminho(m_sessao.arquivoAtual()), Tabela::Estacao));
}

void MDIForm1::SalvarComo()
{
    const QString escolhido = DialogoArquivo(m_sessao.arquivoAtual(), DialogoModo::Salvar);
    if (escolhido.isEmpty() || QDir::cleanPath(escolhido) == QDir::cleanPath(caminho(m_sessao.arquivoAtual())))
        return;
    m_protecao.escolhidoParaGravar(escolhido);
    m_sessao.setArquivo(escolhido);
    Salvar();
    if (m_sessao.numErro() == 0)
        Q_EMIT arquivoEscolhido(escolhido);
    m_sessao.registraFalha(
        m_store.GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, m_sessao.arquivoAtual(), 1));
    gravaIni();
}
