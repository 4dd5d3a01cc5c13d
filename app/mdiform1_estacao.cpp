// The station boxes (CmbEstacao, TxtIdent, TxtDisca, TxtCmdAT) and the station record in the
// station table: every change of a box stores the record and tells the session, a load applies
// the record to the boxes.

#include "app/mdiform1.h"

#include "store/registroestacao.h"
#include "protocol/console.h"
#include "serial/cfgserial.h"
#include "store/fields.h"
#include "store/numtext.h"

#include <QComboBox>
#include <QLineEdit>

void MDIForm1::ligaCaixas()
{
    // The session's station follows the boxes as they are typed into or set.
    auto letra = [this](const QString &texto) { sessao().setLetra(Console::letraEstacao(texto)); };
    connect(m_cmbEstacao, &QComboBox::currentTextChanged, this, letra);
    connect(m_txtIdent, &QLineEdit::textChanged, &sessao(), &SessaoEstacao::setIdent);
    connect(m_txtDisca, &QLineEdit::textChanged, &sessao(), &SessaoEstacao::setFone);
    connect(m_txtCmdAT, &QLineEdit::textChanged, &sessao(), &SessaoEstacao::setPrefixo);
    letra(m_cmbEstacao->currentText());
    sessao().setIdent(m_txtIdent->text());
    sessao().setFone(m_txtDisca->text());
    sessao().setPrefixo(m_txtCmdAT->text());
}

int MDIForm1::indiceEstacao() const
{
    const int atual = m_cmbEstacao->currentIndex();
    const QString texto = m_cmbEstacao->currentText();
    if (atual >= 0 && m_cmbEstacao->itemText(atual) == texto)
        return atual;
    return m_cmbEstacao->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void MDIForm1::setIndiceEstacao(int indice)
{
    // An index the list cannot select shows no station, and is stored back as "-1".
    {
        const QSignalBlocker bloqueio(m_cmbEstacao);
        if (indice >= 0 && indice < m_cmbEstacao->count()) {
            m_cmbEstacao->setCurrentIndex(indice);
            m_cmbEstacao->setEditText(m_cmbEstacao->itemText(indice));
        } else {
            m_cmbEstacao->setCurrentIndex(-1);
            m_cmbEstacao->setEditText(QString());
        }
    }
    sessao().setLetra(Console::letraEstacao(m_cmbEstacao->currentText()));
    GuardaEstacao();
}

void MDIForm1::GuardaEstacao()
{
    if (sessao().arquivoAtual().isEmpty())
        return; // before the load: the station table is not filled yet
    RegistroEstacao r;
    r.indice = indiceEstacao();
    r.ident = m_txtIdent->text();
    r.fone = m_txtDisca->text();
    r.tela = int(m_telaInicial);
    r.cmdAT = m_txtCmdAT->text();
    // A table without the serial settings line would take the record at offset 1, in the
    // settings' place: put the settings there first.
    if (ehSentinela(store().LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 1)))
        sessao().registraFalha(store().GravaItem(Tabela::Estacao, chaveSecao(1), kFimSecao, sessao().cfgSerial(), 1));
    sessao().registraFalha(store().GravaItem(Tabela::Estacao, chaveSecao(1), kFimSecao, montaRegistro(r), 2));
}

void MDIForm1::AplicaEstacao()
{
    // Read once, before any box changes: each box's change stores the record again.
    const QString linha = store().LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 2);
    const QString cfg = store().LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 1);
    sessao().setCfgSerial(ehSentinela(cfg) ? kCfgSerialPadrao : cfg);
    RegistroEstacao r;
    if (ehSentinela(linha)) {
        r = registroPadrao();
        r.cmdAT = CfgSerial::prefixoDiscagem(sessao().cfgSerial());
    } else {
        r = leRegistro(linha);
    }

    setIndiceEstacao(r.indice);
    m_txtIdent->setText(r.ident);
    m_txtDisca->setText(r.fone);
    m_telaInicial = Vista(r.tela);
    m_txtCmdAT->setText(r.cmdAT);
    sessao().registraFalha(
        store().GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, sessao().arquivoAtual(), 1));

    // A page already there still holds the former station's items and titles, and its edits would
    // write them into this station's section #3#: it loads again from this station.
    if (m_pagina)
        m_pagina->carrega();
    const QString titulo = NomeBase(sessao().arquivoAtual());
    if (m_telaInicial == Vista::TelaPersonalizada) {
        criaPagina()->setWindowTitle(titulo);
        AbreTelaPersonalizada();
    } else if (m_telaInicial == Vista::Terminal) {
        criaTerminal()->setWindowTitle(titulo);
        AbreTerminal();
    }
}

void MDIForm1::cmbEstacaoSaiu()
{
    if (m_cmbEstacao->currentText().startsWith(QStringLiteral("Estação")))
        return;
    const QString linha = store().LeItem(Tabela::Estacao, chaveSecao(1), kFimSecao, 2);
    setIndiceEstacao(inteiroInicial(LeCampo(linha, 1)));
}
