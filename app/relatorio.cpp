#include "app/relatorio.h"

#include "app/form2.h"
#include "app/frmrelatorio.h"
#include "protocol/exchange.h"
#include "serial/modem.h"
#include "serial/seriallink.h"
#include "app/appstate.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Answers of this many characters or fewer are no report (silence, a short error reply).
constexpr int kRelatorioMinimo = 9;

void recusa(const PedidoRelatorio &pedido)
{
    if (pedido.avisa)
        pedido.avisa(kAvisoLinhaOcupada);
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
    if (pedido.link.ocupado()) {
        recusa(pedido);
        return ResultadoRelatorio::Recusado;
    }

    // The request goes out whatever the dial's outcome.
    if (pedido.estado.ModoModem && !pedido.estado.Conectado) {
        if (pedido.disca)
            pedido.disca();
        else if (const bool conectou = pedido.modem.Disca(pedido.prefixo, pedido.fone); !pedido.modem.ultimaRecusada())
            pedido.estado.Conectado = conectou;
        if (pedido.modem.ultimaRecusada()) {
            recusa(pedido);
            return ResultadoRelatorio::Recusado;
        }
    }

    if (pedido.estado.TerminalAberto) {
        const RespostaEstacao resposta =
            ComunicaEstacao(pedido.link, TipoTroca::Relatorio, pedido.letra, pedido.ident, kComandoRelatorio);
        if (resposta.recusada) {
            recusa(pedido);
            return ResultadoRelatorio::Recusado;
        }
        return ResultadoRelatorio::Terminal;
    }

    // The wait box may be closed by the user or with its owner while the exchange waits.
    QPointer<Form2> espera =
        Form2::mostra(pedido.dono, QStringLiteral("Lendo Relatório"), &pedido.link, &pedido.estado);
    const RespostaEstacao resposta =
        ComunicaEstacao(pedido.link, TipoTroca::Relatorio, pedido.letra, pedido.ident, kComandoRelatorio);
    ResultadoRelatorio resultado = ResultadoRelatorio::Curto;
    if (resposta.recusada) {
        recusa(pedido);
        resultado = ResultadoRelatorio::Recusado;
    } else if (resposta.texto.size() > kRelatorioMinimo && pedido.mdi) {
        normalizaTela(pedido);
        FrmRelatorio::mostra(*pedido.mdi, resposta.texto);
        resultado = ResultadoRelatorio::Mostrado;
    }
    if (espera)
        espera->close();
    return resultado;
}
