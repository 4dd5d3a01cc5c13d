#include "store/linestore.h"

#include "store/cp1252.h"
#include "store/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

// The tables' files: code page 1252, CR LF after every line (CR or LF alone also ends one on
// reading). A load reads the whole file before it touches the table; a write that replaces a
// file leaves the old one whole when it fails.

namespace {
// A file's lines: CR LF or CR alone ends a line; a LF alone ends one too, so that no line ever
// holds a line break and a file edited with LF endings still loads line by line.
QStringList separaLinhas(const QByteArray &bytes)
{
    QStringList linhas;
    const char *dados = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = dados[i];
        if (c != '\r' && c != '\n')
            continue;
        linhas.append(Cp1252::decode(QByteArrayView(dados + inicio, i - inicio)));
        if (c == '\r' && i + 1 < n && dados[i + 1] == '\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        linhas.append(Cp1252::decode(QByteArrayView(dados + inicio, n - inicio)));
    return linhas;
}

bool nomeInvalido(const QString &arquivo)
{
    return arquivo.isEmpty() || arquivo.contains(QChar(0));
}
} // namespace

qint16 numeroErroArquivo(int erro, const QString &caminho, bool leitura)
{
    switch (erro) {
    case ENOENT: {
        if (!leitura)
            return Erro::CaminhoNaoEncontrado;
        const QFileInfo pasta(QFileInfo(caminho).absolutePath());
        return pasta.isDir() ? Erro::ArquivoNaoEncontrado : Erro::CaminhoNaoEncontrado;
    }
    case ENOTDIR:
        return Erro::CaminhoNaoEncontrado;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
        return Erro::PermissaoNegada;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return Erro::DiscoCheio;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return Erro::NomeErrado;
    case ENXIO:
    case ENODEV:
        return Erro::DispositivoIndisponivel;
    case EIO:
        return Erro::ErroES;
    case EMFILE:
    case ENFILE:
        return Erro::ArquivosDemais;
    case EXDEV:
        return Erro::RenomeiaOutroDrive;
    case ENOMEM:
        return Erro::MemoriaInsuficiente;
    case EISDIR:
    case ELOOP:
        return Erro::AcessoInvalido;
    default:
        break;
    }
    // No usable errno: judge from what is on disk.
    const QFileInfo info(caminho);
    if (info.isDir())
        return Erro::AcessoInvalido;
    const QFileInfo pasta(info.absolutePath());
    if (!pasta.isDir())
        return Erro::CaminhoNaoEncontrado;
    if (leitura && !info.exists())
        return Erro::ArquivoNaoEncontrado;
    if (!leitura && !pasta.isWritable())
        return Erro::PermissaoNegada;
    return Erro::AcessoInvalido;
}

qint16 LineStore::CarregaLista(const QString &arquivo, qint16 tabela)
{
    if (nomeInvalido(arquivo))
        return Erro::NomeErrado;
    QFile f(arquivo);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly))
        return numeroErroArquivo(errno, arquivo, true);
    // Read the whole file before touching the table: a failure, a binary blob or a file too
    // large leaves the table as it was.
    QByteArray bytes;
    char bloco[64 * 1024];
    for (;;) {
        errno = 0;
        const qint64 lidos = f.read(bloco, sizeof bloco);
        if (lidos < 0) {
            const int erro = errno;
            return erro ? numeroErroArquivo(erro, arquivo, true) : Erro::ErroES;
        }
        if (lidos == 0)
            break;
        if (bytes.size() + lidos > kMaxBytesArquivo)
            return Erro::MemoriaInsuficiente;
        bytes.append(bloco, lidos);
    }
    f.close();

    const QStringList novas = separaLinhas(bytes);
    const int t = numero(tabela);
    if (!cabe(t, int(std::min<qsizetype>(novas.size(), kMaxLinhas + 1))))
        return Erro::Estouro;
    m_tabelas[t].append(novas);
    mudou(t);
    return 0;
}

qint16 LineStore::SalvaLista(const QString &arquivo, qint16 tabela)
{
    // Every line followed by CR LF: the same bytes GravaArquivo gives for the lines joined with
    // CR LF, without building the joined text. An empty table gives an empty file, which loads
    // back as an empty table.
    const QStringList &tabelaLinhas = m_tabelas[numero(tabela)];
    qsizetype tamanho = 0;
    for (const QString &linha : tabelaLinhas)
        tamanho += linha.size() + 2;
    QByteArray bytes;
    bytes.reserve(tamanho);
    for (const QString &linha : tabelaLinhas) {
        Cp1252::encodeAppend(linha, bytes);
        bytes.append("\r\n", 2);
    }
    return escreve(arquivo, bytes, true);
}

qint16 LineStore::GravaArquivo(const QString &arquivo, const QString &texto, int modo)
{
    QByteArray bytes = Cp1252::encode(texto);
    bytes.append("\r\n", 2);
    return escreve(arquivo, bytes, modo == 0);
}

qint16 LineStore::escreve(const QString &arquivo, const QByteArray &bytes, bool substituiArquivo)
{
    if (nomeInvalido(arquivo))
        return Erro::NomeErrado;
    const QFileInfo info(arquivo);
    if (info.isDir())
        return Erro::AcessoInvalido;
    if (info.exists() && !info.isWritable()) {
        return Erro::PermissaoNegada;
    }

    if (substituiArquivo && (!info.exists() || info.isFile())) {
        // The new content goes to a temporary file in the same folder, which replaces the old
        // file only once every byte is written: a failure leaves the old file whole.
        QSaveFile f(arquivo);
        f.setDirectWriteFallback(false);
        errno = 0;
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return numeroErroArquivo(errno, arquivo, false);
        errno = 0;
        if (f.write(bytes) != bytes.size()) {
            const int erro = errno;
            f.cancelWriting();
            return erro ? numeroErroArquivo(erro, arquivo, false) : Erro::DiscoCheio;
        }
        errno = 0;
        if (!f.commit())
            return numeroErroArquivo(errno, arquivo, false);
        return 0;
    }

    // Appending, or a device rather than a file: write in place.
    QFile f(arquivo);
    const QIODevice::OpenMode modo =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (substituiArquivo ? QIODevice::Truncate : QIODevice::Append);
    errno = 0;
    if (!f.open(modo))
        return numeroErroArquivo(errno, arquivo, false);
    errno = 0;
    if (f.write(bytes) != bytes.size()) {
        const int erro = errno;
        return erro ? numeroErroArquivo(erro, arquivo, false) : Erro::DiscoCheio;
    }
    f.close();
    return 0;
}