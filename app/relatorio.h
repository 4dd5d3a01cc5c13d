#pragma once
// The report command ("Relatório"): dials first when the modem is selected and no call is up,
// sends "3,3,3,3" as a report exchange and shows an answer of more than 9 characters in the
// report window; in the terminal view the terminal alone shows what arrives. Refused, with a
// short status message and nothing sent, while another exchange or modem command holds the line.

#include "store/errors.h"

#include <QPointer>
#include <QString>

#include <functional>

class Modem;
class QMdiArea;
class QWidget;
class SerialLink;
struct AppState;

struct PedidoRelatorio
{
    AppState &estado;
    SerialLink &link;
    Modem &modem;
    QString letra;   // ninth character of CmbEstacao's text, maybe empty
    QString ident;   // TxtIdent, unchanged
    QString prefixo; // "ATDT" / "ATDP"
    QString fone;    // TxtDisca
    QPointer<QMdiArea> mdi;
    QPointer<QWidget> telaPersonalizada;        // FrmPersonalizada or its MDI frame; may be null
    QPointer<QWidget> dono;                     // parent of the wait box
    std::function<void(const QString &)> avisa; // short status-bar message
    std::function<void()> disca;                // the main window's dial command; empty: Modem::Disca
};

enum class ResultadoRelatorio {
    Terminal, // exchanged in the terminal view: the terminal showed the answer
    Mostrado, // the report window shows the answer
    Curto,    // 9 characters or fewer: nothing shown
    Recusado, // the line was held by another command: nothing sent
};

inline const QString kComandoRelatorio = QStringLiteral("3,3,3,3");

ResultadoRelatorio Relatorio(const PedidoRelatorio &pedido);
