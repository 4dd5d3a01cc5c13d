#include "app/avisolinha.h"

#include "app/mdiform1.h"
#include "serial/reabertura.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>

QLabel *ligaAvisoLinha(MDIForm1 &janela, ReaberturaPorta &reabertura)
{
    auto *painel = new QLabel;
    painel->setObjectName(QStringLiteral("Linha"));
    painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    painel->setContentsMargins(4, 0, 4, 0);
    painel->setStyleSheet(QStringLiteral("QLabel { color: #a01010; font-weight: bold; }"));
    painel->hide();
    janela.statusBar()->addPermanentWidget(painel);

    QObject::connect(
        &reabertura, &ReaberturaPorta::aguardandoDispositivo, painel, [painel](const QString &dispositivo) {
            painel->setText(QStringLiteral("Linha perdida: aguardando %1").arg(QDir::toNativeSeparators(dispositivo)));
            painel->show();
        });
    // The loss is over for the session first: "Cancelar" and the commands work again.
    QObject::connect(&reabertura, &ReaberturaPorta::portaReaberta, &janela.sessao(), &SessaoEstacao::avisaReabertura);
    QObject::connect(
        &reabertura, &ReaberturaPorta::portaReaberta, painel, [painel, &janela](const QString &dispositivo) {
            painel->hide();
            painel->clear();
            janela.MostraInfo(QStringLiteral("Porta serial reaberta: %1").arg(QDir::toNativeSeparators(dispositivo)));
        });
    // A command that needs the port while it is lost: say why nothing happens.
    // The "Linha" panel names the device.
    QObject::connect(&janela.sessao().link(), &SerialLink::falhaEscrita, &reabertura, [&reabertura, &janela] {
        if (reabertura.aguardando())
            janela.MostraInfo(QStringLiteral("Comando não enviado: linha perdida"));
    });
    return painel;
}
