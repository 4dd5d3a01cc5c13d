/*
 * Records the serial settings string in the station table and the station file's name in the
 * settings table, saving each file only when asked.
 */
#include "serial/guardacfgserial.h"

#include "store/fields.h"
#include "store/linestore.h"

#include <QDir>

qint16 guardaCfgSerial(LineStore &store, const QString &pasta, const QString &arquivo, const QString &cfgSerial,
                       bool gravaArquivo, bool mapaMudou)
{
    qint16 numErro = 0;
    // The string is stored before the station file is saved, so the saved file holds it.
    store.GravaItem(Tabela::Estacao, chaveSecao(1), kFimSecao, cfgSerial, 1);
    if (gravaArquivo)
        numErro = store.SalvaLista(QDir(pasta).absoluteFilePath(arquivo), Tabela::Estacao);
    store.GravaItem(Tabela::Configuracao, chaveSecao(1), kFimSecao, arquivo, 1);
    if (mapaMudou)
        store.SalvaLista(QDir(pasta).absoluteFilePath(QStringLiteral("QLM.INI")), Tabela::Configuracao);
    return numErro;
}
