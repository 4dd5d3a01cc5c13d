#pragma once
// The report command ("Relatório"): dials first when the session's rule asks for it, sends the
// block command (kComandoBloco) as a report exchange and shows an answer that ehRelatorio takes
// (protocol/comandos.h) in the report window; in the terminal view the terminal alone shows what
// arrives. Refused, with a short status message and nothing sent, while another exchange or modem
// command holds the line.

#include "store/errors.h"

#include <QPointer>
#include <QString>

#include <functional>

class QMdiArea;
class QWidget;
class SessaoEstacao;

struct PedidoRelatorio
{
    SessaoEstacao &sessao; // the current station, its dial-first rule and the line
    bool terminalAberto;   // the terminal view is active: it alone shows the answer
    QPointer<QMdiArea> mdi;
    QPointer<QWidget> telaPersonalizada;        // FrmPersonalizada or its MDI frame; may be null
    QPointer<QWidget> dono;                     // parent of the wait box
    std::function<void(const QString &)> avisa; // short status-bar message
};

enum class ResultadoRelatorio {
    Terminal, // exchanged in the terminal view: the terminal showed the answer
    Mostrado, // the report window shows the answer
    Curto,    // 9 characters or fewer: nothing shown
    Recusado, // the line was held by another command: nothing sent
};

ResultadoRelatorio Relatorio(const PedidoRelatorio &pedido);
