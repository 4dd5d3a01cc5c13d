#include "store/linestore.h"

#include "store/cp1252.h"
#include "store/errors.h"
#include "store/numtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {
// InStr semantics: an empty text is found in every line.
bool contem(const QString &linha, const QString &parte)
{
    return parte.isEmpty() || linha.contains(parte);
}

qint16 saturado(int v)
{
    return static_cast<qint16>(std::min(v, 32767));
}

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

QString chaveSecao(int n)
{
    return QStringLiteral("\x04#%1#").arg(n);
}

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

int LineStore::numero(qint16 tabela)
{
    // Any number but 2 or 3 is the station table.
    return tabela == 2 ? 1 : tabela == 3 ? 2 : 0;
}

const QStringList &LineStore::linhas(qint16 tabela) const
{
    return m_tabelas[numero(tabela)];
}

void LineStore::esvazia(qint16 tabela)
{
    const int t = numero(tabela);
    m_tabelas[t].clear();
    mudou(t);
}

void LineStore::substitui(qint16 tabela, const QStringList &linhas)
{
    const int t = numero(tabela);
    m_tabelas[t] = linhas.mid(0, kMaxLinhas);
    mudou(t);
}

void LineStore::mudou(int t)
{
    m_secoes[t].clear();
}

bool LineStore::cabe(int t, int linhasNovas)
{
    return m_tabelas[t].size() + linhasNovas <= kMaxLinhas;
}

LineStore::Secao LineStore::secao(int t, const QString &chave, const QString &fim) const
{
    auto &cache = m_secoes[t];
    const auto par = std::make_pair(chave, fim);
    const auto achou = cache.constFind(par);
    if (achou != cache.constEnd())
        return *achou;

    // The position one past the last line reads as an empty line.
    const QStringList &tabela = m_tabelas[t];
    const int n = int(tabela.size());
    auto linha = [&](int j) -> const QString & {
        static const QString vazia;
        return j < n ? tabela[j] : vazia;
    };
    Secao s;
    for (int j = 0; j <= n; ++j) {
        if (contem(linha(j), chave)) {
            s.cabecalho = j;
            break;
        }
    }
    if (s.cabecalho >= 0) {
        for (int j = s.cabecalho; j <= n; ++j) {
            if (contem(linha(j), fim)) {
                s.fim = j;
                break;
            }
        }
    }
    if (cache.size() >= 64)
        cache.clear(); // keys come from callers: keep the memory bounded
    cache.insert(par, s);
    return s;
}

LineStore::Busca LineStore::procura(int t, const QString &chave, const QString &fim, qint16 offset) const
{
    const Secao s = secao(t, chave, fim);
    if (s.cabecalho < 0)
        return {Achado::NeRef, -1, kNeRef};

    // The walk tests the end marker before the offset on every line, so a negative offset, or
    // one at or past the end marker, meets the end marker.
    const QStringList &tabela = m_tabelas[t];
    const int n = int(tabela.size());
    if (s.fim >= 0) {
        if (offset < 0 || s.cabecalho + offset >= s.fim)
            return {Achado::NePos, s.fim, kNePos + strNum(s.fim - s.cabecalho)};
        const int j = s.cabecalho + offset;
        return {Achado::Linha, j, tabela[j]};
    }
    // No end marker: the section runs to the end of the table.
    const int j = s.cabecalho + offset;
    if (offset < 0 || j > n)
        return {Achado::Alem, n + 1, QString()};
    return {Achado::Linha, j, j < n ? tabela[j] : QString()};
}

QString LineStore::LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset, qint16 &indice) const
{
    const Busca b = procura(numero(tabela), chave, fim, offset);
    if (b.achado != Achado::NeRef)
        indice = saturado(b.indice);
    return b.texto;
}

QString LineStore::LeItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset) const
{
    qint16 indice = 0;
    return LeItem(tabela, chave, fim, offset, indice);
}

qint16 LineStore::GravaItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto,
                            qint16 offset)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const Busca b = procura(t, chave, fim, offset);
    switch (b.achado) {
    case Achado::NeRef:
        // A new section goes to the top and holds the text at offset 1, whatever was asked.
        if (!cabe(t, 3))
            return Erro::Estouro;
        linhas.insert(0, fim);
        linhas.insert(0, texto);
        linhas.insert(0, chave);
        break;
    case Achado::NePos:
        // At or past the end: the text becomes the last body line; no gap is filled.
        if (!cabe(t, 1))
            return Erro::Estouro;
        linhas.insert(b.indice, texto);
        break;
    case Achado::Linha:
        if (b.indice < linhas.size()) {
            linhas[b.indice] = texto;
            break;
        }
        [[fallthrough]];
    case Achado::Alem:
        // A section without end marker, asked past the table's end: append to it.
        if (!cabe(t, 1))
            return Erro::Estouro;
        linhas.append(texto);
        break;
    }
    mudou(t);
    return 0;
}

qint16 LineStore::InsereItem(qint16 tabela, const QString &chave, const QString &fim, const QString &texto,
                             qint16 offset)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const Busca b = procura(t, chave, fim, offset);
    if (b.achado == Achado::NeRef) {
        if (!cabe(t, 3))
            return Erro::Estouro;
        linhas.insert(0, fim);
        linhas.insert(0, texto);
        linhas.insert(0, chave);
    } else {
        if (!cabe(t, 1))
            return Erro::Estouro;
        linhas.insert(std::min<qsizetype>(b.indice, linhas.size()), texto);
    }
    mudou(t);
    return 0;
}

void LineStore::ApagaItem(qint16 tabela, const QString &chave, const QString &fim, qint16 offset)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const Busca b = procura(t, chave, fim, offset);
    // Only a body line goes: never the header (offset 0), never the end marker, nothing past it.
    if (b.achado != Achado::Linha || offset < 1 || b.indice >= linhas.size())
        return;
    linhas.removeAt(b.indice);
    mudou(t);
}

void LineStore::LimpaBloco(qint16 tabela, const QString &chave, const QString &fim)
{
    const int t = numero(tabela);
    QStringList &linhas = m_tabelas[t];
    const int h = secao(t, chave, fim).cabecalho;
    const int n = int(linhas.size());
    if (h < 0 || h >= n)
        return;
    int k = h + 1;
    while (k < n && !contem(linhas[k], fim))
        ++k;
    if (k == h + 1)
        return;
    linhas.remove(h + 1, k - h - 1);
    mudou(t);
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
