#include "app/protecaoarquivos.h"

#include <QDir>
#include <QLockFile>

namespace {
const QString kTrava = QStringLiteral("QLM.lock");
} // namespace

ProtecaoArquivos::ProtecaoArquivos(const QString &pasta) : m_pasta(QDir(pasta).absolutePath()) {}

ProtecaoArquivos::~ProtecaoArquivos() = default;

ProtecaoArquivos::Trava ProtecaoArquivos::trava()
{
    if (m_trava)
        return Trava::Obtida;
    auto trava = std::make_unique<QLockFile>(QDir(m_pasta).filePath(kTrava));
    // Only a lock whose program is gone is stale, however long the other program has run.
    trava->setStaleLockTime(0);
    if (trava->tryLock(0)) {
        m_trava = std::move(trava);
        return Trava::Obtida;
    }
    // A folder we cannot write in gives no lock to share.
    m_recusada = trava->error() == QLockFile::LockFailedError;
    return m_recusada ? Trava::EmUso : Trava::SemTrava;
}

QString ProtecaoArquivos::limpo(const QString &arquivo) const
{
    return QDir::cleanPath(QDir(m_pasta).absoluteFilePath(arquivo));
}

void ProtecaoArquivos::naoCarregado(const QString &arquivo)
{
    m_naoGravar = limpo(arquivo);
}

void ProtecaoArquivos::escolhidoParaGravar(const QString &arquivo)
{
    // The save dialog asked before replacing it: the file is now the user's to write.
    if (!arquivo.isEmpty() && limpo(arquivo) == m_naoGravar)
        m_naoGravar.clear();
}

bool ProtecaoArquivos::gravavel(const QString &arquivo) const
{
    return m_naoGravar.isEmpty() || limpo(arquivo) != m_naoGravar;
}
