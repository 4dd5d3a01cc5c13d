// A file of arbitrary bytes through the store: load, section operations, save and load again.
// Whatever loads must save as CR LF lines that load back as the same lines.

#include "store/errors.h"
#include "store/linestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
void confere(bool ok)
{
    if (!ok)
        std::abort();
}

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    confere(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each save syncs the file to disk: in memory that costs nothing.
    static QTemporaryDir pasta(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                   ? QStringLiteral("/dev/shm/qlm-fuzz-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/qlm-fuzz-XXXXXX"));
    const QString entrada = pasta.filePath("entrada.dat");
    const QString saida = pasta.filePath("saida.dat");
    {
        QFile f(entrada);
        confere(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        confere(f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    qint16 numErro = 0;
    LineStore store;
    numErro = store.CarregaLista(entrada, Tabela::Estacao);
    if (numErro == Erro::Estouro)
        return 0; // more lines than a table holds: refused whole, checked by the unit tests
    confere(numErro == 0);

    // Section operations steered by the first bytes, on keys that may or may not be there.
    const QStringList chaves = {chaveSecao(1), chaveSecao(2), chaveSecao(3), QStringLiteral("\x04#")};
    for (size_t i = 0; i + 2 < size && i < 48; i += 3) {
        const QString &chave = chaves[data[i] % chaves.size()];
        const qint16 offset = qint16(static_cast<int8_t>(data[i + 1]));
        const QString texto = QString::number(data[i + 2]);
        switch ((data[i] >> 2) % 5) {
        case 0:
            store.GravaItem(Tabela::Estacao, chave, kFimSecao, texto, offset);
            break;
        case 1:
            store.InsereItem(Tabela::Estacao, chave, kFimSecao, texto, offset);
            break;
        case 2:
            store.ApagaItem(Tabela::Estacao, chave, kFimSecao, offset);
            break;
        case 3:
            store.LimpaBloco(Tabela::Estacao, chave, kFimSecao);
            break;
        default: {
            qint16 indice = -1;
            const QString r = store.LeItem(Tabela::Estacao, chave, kFimSecao, offset, indice);
            confere(r == kNeRef || r.startsWith(kNePos) || store.linhas(Tabela::Estacao).contains(r) || r.isEmpty());
            confere(r == kNeRef || (indice >= 0 && indice <= store.linhas(Tabela::Estacao).size() + 1));
            break;
        }
        }
        confere(store.linhas(Tabela::Estacao).size() <= kMaxLinhas);
    }

    numErro = store.SalvaLista(saida, Tabela::Estacao);
    confere(numErro == 0);
    const QByteArray bytes = le(saida);
    confere(bytes.isEmpty() || bytes.endsWith("\r\n"));

    qint16 outroErro = 0;
    LineStore outro;
    outroErro = outro.CarregaLista(saida, Tabela::Configuracao);
    confere(outroErro == 0);
    confere(outro.linhas(Tabela::Configuracao) == store.linhas(Tabela::Estacao));

    // A file in the saved form is written back byte for byte.
    outroErro = outro.SalvaLista(entrada, Tabela::Configuracao);
    confere(le(entrada) == bytes);
    return 0;
}
