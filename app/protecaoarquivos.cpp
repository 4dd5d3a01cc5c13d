#include "app/protecaoarquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace {
const QString kTrava = QStringLiteral("QLM.lock");

// The program a lock names while its process runs: the executable's file name the lock records,
// empty when there is no lock, or its process is gone or its number now runs another program.
QString titularVivo(const QString &arquivo)
{
    qint64 pid = 0;
    QString maquina;
    QString programa;
    if (!QLockFile(arquivo).getLockInfo(&pid, &maquina, &programa) || pid <= 0)
        return {};
#ifdef Q_OS_LINUX
    // Another machine's process (a shared folder) cannot be looked at: its record stands.
    if (maquina == QSysInfo::machineHostName()) {
        const QString proc = QStringLiteral("/proc/%1").arg(pid);
        if (!QFileInfo::exists(proc))
            return {};
        // Another user's process hides its executable; a program updated while running reads
        // " (deleted)".
        QString exe = QFile::symLinkTarget(proc + QStringLiteral("/exe"));
        exe.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
        if (!exe.isEmpty() && QFileInfo(exe).fileName() != programa)
            return {};
    }
#endif
    return programa;
}
} // namespace

const QString ProtecaoArquivos::kProgramaColeta = QStringLiteral("qlm-coleta");

ProtecaoArquivos::ProtecaoArquivos(const QString &pasta) : m_pasta(QDir(pasta).absolutePath()) {}

ProtecaoArquivos::~ProtecaoArquivos() = default;

ProtecaoArquivos::Trava ProtecaoArquivos::trava()
{
    if (m_trava)
        return Trava::Obtida;
    auto trava = std::make_unique<QLockFile>(QDir(m_pasta).filePath(kTrava));
    // Only a lock whose program is gone is stale, however long the other program has run.
    trava->setStaleLockTime(0);
    // Twice: a holder that ends between the attempt and the look at its record leaves the folder free.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        if (trava->tryLock(0)) {
            m_trava = std::move(trava);
            return Trava::Obtida;
        }
        // A folder we cannot write in gives no lock to share.
        if (trava->error() != QLockFile::LockFailedError)
            return Trava::SemTrava;
        const QString titular = titularVivo(QDir(m_pasta).filePath(kTrava));
        if (titular == kProgramaColeta) {
            m_somenteLeitura = true;
            return Trava::Coleta;
        }
        if (!titular.isEmpty())
            break;
    }
    m_recusada = true;
    return Trava::EmUso;
}

bool ProtecaoArquivos::coletaAtiva() const
{
    return titularVivo(QDir(m_pasta).filePath(kTrava)) == kProgramaColeta;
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
