/*
 * Picks the program's data folder and readies it. escolhePasta tries the --pasta folder first,
 * then the executable's folder if it is writable and already holds QL_DAT.INI or QLM.INI, and
 * otherwise the user's folder. The first and last go through prepara, which creates the folder,
 * checks that it can be written and copies in the defaults. The portable folder is taken as it is.
 * Failures come back with erro set and pasta empty.
 */
#include "app/pastadados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPadroes = QStringLiteral("QL_DAT.INI");
const QString kConfig = QStringLiteral("QLM.INI");

// Copies the defaults into a folder that has none; a folder's own copy is never replaced.
void copiaPadroes(const QString &pasta, const LugaresPasta &lugares)
{
    const QString destino = QDir(pasta).filePath(kPadroes);
    if (QFileInfo::exists(destino))
        return;
    // The executable's folder is tried before the installed defaults. An empty location or a
    // failed copy moves on to the next; if none works, the folder stays without defaults and no
    // error is reported.
    for (const QString &origem : {lugares.pastaExecutavel, lugares.pastaPadroes}) {
        const QString arquivo = QDir(origem).filePath(kPadroes);
        if (!origem.isEmpty() && QFileInfo::exists(arquivo) && QFile::copy(arquivo, destino)) {
            // The installed copy is read-only; the user's copy is the user's.
            QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::WriteOwner);
            return;
        }
    }
}

EscolhaPasta prepara(const QString &pasta, EscolhaPasta::Modo modo, const LugaresPasta &lugares)
{
    EscolhaPasta r;
    r.modo = modo;
    if (pasta.isEmpty()) {
        r.erro = QStringLiteral("O sistema não indica uma pasta de dados para o usuário; use --pasta.");
        return r;
    }
    const QString absoluta = QDir::cleanPath(QDir(pasta).absolutePath());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(absoluta)) {
        r.erro = QStringLiteral("A pasta \"%1\" não pode ser criada.").arg(QDir::toNativeSeparators(absoluta));
        return r;
    }
    if (!QFileInfo(absoluta).isWritable()) {
        r.erro = QStringLiteral("Sem permissão para gravar na pasta \"%1\".").arg(QDir::toNativeSeparators(absoluta));
        return r;
    }
    copiaPadroes(absoluta, lugares);
    r.pasta = absoluta;
    return r;
}

} // namespace

EscolhaPasta escolhePasta(const LugaresPasta &lugares)
{
    if (!lugares.pastaOpcao.isEmpty())
        return prepara(lugares.pastaOpcao, EscolhaPasta::Modo::Opcao, lugares);
    const QDir exe(lugares.pastaExecutavel);
    const bool temArquivos = exe.exists(kPadroes) || exe.exists(kConfig);
    // An empty pastaExecutavel would make QDir refer to the current directory, so it is checked
    // explicitly.
    if (!lugares.pastaExecutavel.isEmpty() && temArquivos && QFileInfo(exe.absolutePath()).isWritable()) {
        EscolhaPasta r;
        r.pasta = QDir::cleanPath(exe.absolutePath());
        r.modo = EscolhaPasta::Modo::Portatil;
        return r;
    }
    return prepara(lugares.pastaUsuario, EscolhaPasta::Modo::Usuario, lugares);
}

QString pastaPadroesInstalados(const QString &pastaExecutavel)
{
    // The relative part comes from the QLM_PADROES_RELATIVOS macro; cleanPath collapses any ".."
    // in it.
    return QDir::cleanPath(QDir(pastaExecutavel).filePath(QStringLiteral(QLM_PADROES_RELATIVOS)));
}
