#include "app/relatorio.h"

#include "app/form2.h"
#include "app/frmrelatorio.h"
#include "protocol/comandos.h"
#include "sessao/sessaoestacao.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

void recusa(const PedidoRelatorio &pedido)
{
    if (pedido.avisa)
        pedido.avisa(pedido.sessao.somenteLeitura() ? kAvisoColeta : kAvisoLinhaOcupada);
}

// The custom page opens maximized; the report window is shown beside it, so it goes normal.
void normalizaTela(const PedidoRelatorio &pedido)
{
    QWidget *tela = pedido.telaPersonalizada;
    if (!tela && pedido.mdi) {
        for (QMdiSubWindow *sub : pedido.mdi->subWindowList()) {
            if (sub->widget() && sub->widget()->objectName() == QLatin1String("FrmPersonalizada"))
                tela = sub;
        }
    }
    if (!tela)
        return;
    auto *moldura = qobject_cast<QMdiSubWindow *>(tela);
    if (!moldura)
        moldura = qobject_cast<QMdiSubWindow *>(tela->parentWidget());
    if (moldura) {
        moldura->showNormal();
        // A page opened maximized has no normal size of its own yet: give it its designed size, and
        // at least two thirds of the area so that it stays usable beside the report.
        QSize tamanho = moldura->size().expandedTo(moldura->sizeHint());
        if (pedido.mdi)
            tamanho = tamanho.expandedTo(pedido.mdi->viewport()->size() * 2 / 3);
        moldura->resize(tamanho);
    } else
        tela->showNormal();
}

} // namespace

ResultadoRelatorio Relatorio(const PedidoRelatorio &pedido)
{
    SessaoEstacao &sessao = pedido.sessao;
    if (sessao.ocupada() || sessao.somenteLeitura()) {
        recusa(pedido);
        return ResultadoRelatorio::Recusado;
    }

    // The request goes out whatever the dial's outcome.
    if (!sessao.discaSePreciso()) {
        recusa(pedido);
        return ResultadoRelatorio::Recusado;
    }

    if (pedido.terminalAberto) {
        if (sessao.leRelatorio().recusada()) {
            recusa(pedido);
            return ResultadoRelatorio::Recusado;
        }
        return ResultadoRelatorio::Terminal;
    }

    // The wait box may be closed by the user or with its owner while the exchange waits.
    QPointer<Form2> espera = Form2::mostra(pedido.dono, QStringLiteral("Lendo Relatório"), &sessao.link());
    const Troca troca = sessao.leRelatorio();
    ResultadoRelatorio resultado = ResultadoRelatorio::Curto;
    if (troca.recusada()) {
        recusa(pedido);
        resultado = ResultadoRelatorio::Recusado;
    } else if (ehRelatorio(troca.resposta) && pedido.mdi) {
        normalizaTela(pedido);
        FrmRelatorio::mostra(*pedido.mdi, troca.resposta);
        resultado = ResultadoRelatorio::Mostrado;
    }
    if (espera)
        espera->close();
    return resultado;
}
