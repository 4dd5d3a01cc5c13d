#include "page/ui/frmpersonalizada.h"

#include "page/contextopagina.h"
#include "page/parametros.h"
#include "page/ui/frmpersonalizada_ocupacao.h"
#include "serial/clock.h"
#include "store/fields.h"
#include "store/ui/validadorlimpeza.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

// The parameters in the selector: a title edited ("Edita") or removed (Ctrl+Y), a new value sent
// (Enter or "Envia") and the "OK" it leaves in the "Última Leitura" panel.

namespace {
// The toolkit's input box: a prompt, a title, an empty start; the empty text when cancelled.
QString perguntaTexto(QWidget *pai, const QString &prompt, const QString &titulo)
{
    QInputDialog caixa(pai);
    caixa.setObjectName(QStringLiteral("InputBox"));
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(prompt);
    caixa.setTextValue(QString());
    caixa.setInputMode(QInputDialog::TextInput);
    // A title or value pasted from elsewhere may carry line breaks and other control characters.
    if (auto *edicao = caixa.findChild<QLineEdit *>())
        edicao->setValidator(new ValidadorLimpeza(semControles, edicao));
    if (caixa.exec() != QDialog::Accepted)
        return QString();
    return caixa.textValue();
}
} // namespace

void FrmPersonalizada::EditaTitulo()
{
    if (ocupada())
        return;
    QPointer<FrmPersonalizada> vivo(this);
    const QString titulo =
        perguntaTexto(this, QStringLiteral("Digite um novo título para o parâmetro:"), QStringLiteral("Título"));
    if (!vivo || titulo.isEmpty())
        return;
    int i = m_combo2->currentIndex();
    if (i < 0)
        i = m_combo2->count();
    else
        m_combo2->removeItem(i);
    m_combo2->insertItem(i, titulo);
    m_combo2->setCurrentIndex(-1);
    gravaTitulo(m_ctx.store(), i + 1, titulo);
}

void FrmPersonalizada::ApagaTitulo()
{
    const int i = m_combo2->currentIndex();
    if (i < 0)
        return;
    apagaTitulo(m_ctx.store(), i + 1);
    m_combo2->removeItem(i);
    m_combo2->setCurrentIndex(-1);
}

FrmPersonalizada::Envio FrmPersonalizada::EnviaParametro()
{
    const int i = m_combo2->currentIndex();
    if (i < 0 || ocupada())
        return Envio::SemSelecao;
    QPointer<FrmPersonalizada> vivo(this);
    const QString valor = perguntaTexto(this, QStringLiteral("Digite um novo valor para o parâmetro:"),
                                        QStringLiteral("Envia novo Parâmetro"));
    if (!vivo || valor.isEmpty())
        return Envio::SemValor;

    ContextoPagina &ctx = m_ctx;
    RespostaEstacao resposta;
    {
        const Ocupacao ocupacao(this);
        resposta = ctx.enviaParametro(comandoEscrita(i + 1, valor));
    }
    if (!vivo)
        return Envio::Enviado;
    if (resposta.recusada) {
        ctx.avisaRecusa(); // nothing went out: no doubt about the parameter to report
        return Envio::Enviado;
    }
    if (escritaConfirmada(resposta.texto)) {
        // "OK" for two seconds, then the text it replaced; a second "OK" meanwhile keeps the first text.
        if (!m_tempoOk->isActive())
            m_textoAnterior = ctx.ultimaLeitura();
        ctx.setUltimaLeitura(QStringLiteral("OK"));
        m_tempoOk->start(kTempoOk);
    } else {
        QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Erro de comunicação"),
                          QStringLiteral("Possível erro ao gravar"), QMessageBox::Ok, this);
        caixa.setObjectName(QStringLiteral("MsgErroGravar"));
        caixa.exec();
    }
    return Envio::Enviado;
}

void FrmPersonalizada::restauraUltimaLeitura()
{
    if (m_ctx.ultimaLeitura() == QLatin1String("OK"))
        m_ctx.setUltimaLeitura(m_textoAnterior);
}
