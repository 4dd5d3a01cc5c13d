// qlm-coleta: the collector without windows. It takes the program's folder by the rule of
// app/pastadados.h, as `qlm` does, and runs the round's schedule (or one round with --agora)
// through the same run the main window shows, saying each event on standard output.

#include "app/pastadados.h"
#include "coleta/coletor.h"
#include "coleta/opcoescoleta.h"
#include "coleta/sinaisunix.h"
#include "programa/programa.h"
#include "serial/clock.h"
#include "serial/portmap.h"
#include "serial/qserialline.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace {

void escreveLinha(const QString &texto)
{
    std::fputs(qPrintable(texto + QLatin1Char('\n')), stdout);
    std::fflush(stdout); // a journal reads it as it comes
}

int recusa(const QString &programa, const QString &motivo, int status)
{
    std::fputs(qPrintable(programa + QStringLiteral(": ") + motivo + QLatin1Char('\n')), stderr);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QLM"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QLM_VERSAO));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmar"));
    const QString programa = QStringLiteral("qlm-coleta");

    const OpcoesColeta opcoes = leOpcoesColeta(QCoreApplication::arguments());
    if (!opcoes.erro.isEmpty())
        return recusa(programa, opcoes.erro + QStringLiteral("\nUse --help para ver as opções."),
                      Coletor::Configuracao);
    if (opcoes.ajuda || opcoes.versao) {
        std::fputs(qPrintable(opcoes.ajuda ? textoAjudaColeta(programa)
                                           : QStringLiteral("%1 %2\n").arg(programa, QStringLiteral(QLM_VERSAO))),
                   stdout);
        return 0;
    }

    LugaresPasta lugares;
    lugares.pastaExecutavel = QCoreApplication::applicationDirPath();
    lugares.pastaOpcao = opcoes.pasta;
    lugares.pastaUsuario = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    lugares.pastaPadroes = pastaPadroesInstalados(lugares.pastaExecutavel);
    const EscolhaPasta escolha = escolhePasta(lugares);
    if (!escolha.erro.isEmpty())
        return recusa(programa, escolha.erro, Coletor::Configuracao);

    SinaisUnix sinais;
    QSerialLine linha;
    SystemClock relogio;
    int status = 0;
    {
        Programa execucao(escolha.pasta, linha, relogio);
        // COM numbers open the devices "QLM.INI" maps them to, as the window's line does.
        linha.setFonteMapa([&execucao] { return mapaPortas(execucao.store()); });
        Coletor coletor(execucao, escreveLinha);
        QString erro;
        const Coletor::Saida preparo = coletor.prepara(&erro);
        if (preparo != Coletor::Lidas)
            return recusa(programa, erro, preparo);
        if (!(opcoes.agora ? coletor.agora(&erro) : coletor.servico(&erro)))
            return recusa(programa, erro, Coletor::Configuracao);
        QObject::connect(&sinais, &SinaisUnix::termino, &coletor, &Coletor::termina);
        QObject::connect(&sinais, &SinaisUnix::releitura, &coletor, &Coletor::rele);
        QObject::connect(&coletor, &Coletor::concluido, &app, [](int s) { QCoreApplication::exit(s); });
        status = QCoreApplication::exec();
    } // the run ends in its order (forwarder, database) before the line goes
    return status;
}
