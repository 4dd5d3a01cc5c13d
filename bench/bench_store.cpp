// A station file of 32,767 lines: load it, read every line of its 30,000-line section by offset
// as a caller's loop does (LeItem from offset 1 until the end marker), and save it again.
// Prints each phase and the whole run in ms; target: the whole run within 100 ms.

#include "store/linestore.h"
#include "store/numtext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Lines in section 2, the section read by offset; the read loop must return exactly this many.
constexpr int kCorpo = 30000;

// Builds the file as Latin-1 text with CRLF endings: section 1 of 5 lines, section 2 of kCorpo+2,
// and section 3 padded so the total is exactly kMaxLinhas.
QByteArray arquivoEstacao()
{
    QByteArray b;
    auto linha = [&b](const QString &s) {
        b += s.toLatin1();
        b += "\r\n";
    };
    linha(chaveSecao(1));
    linha(QStringLiteral("00100000"));
    linha(QStringLiteral(" 3,\"0042\",\"5551234\", 1,\"ATDT\""));
    linha(QStringLiteral("outro"));
    linha(kFimSecao);
    linha(chaveSecao(2));
    for (int i = 1; i <= kCorpo; ++i)
        linha(QStringLiteral("\"Item %1\",%2, 1, 1,\"bar\", 0, 0,\"\", 0, 0,\"\", 0, 0,\"\", 0, 0,\"\", 0, 0,\"\"")
                  .arg(i)
                  .arg(strNum(i % 120)));
    linha(kFimSecao);
    linha(chaveSecao(3));
    // The 5 lines of section 1, kCorpo+2 of section 2 and section 3's own key and end marker are
    // taken off; at 32,767 lines that leaves 2,758 parameter lines.
    const int resto = kMaxLinhas - 5 - (kCorpo + 2) - 2;
    for (int i = 0; i < resto; ++i)
        linha(QStringLiteral("\"Parâmetro %1\"").arg(i));
    linha(kFimSecao);
    return b;
}
} // namespace

int main()
{
    QTemporaryDir pasta;
    const QString origem = pasta.filePath("ESTACAO.DAT");
    const QString destino = pasta.filePath("SALVA.DAT");
    const QByteArray bytes = arquivoEstacao();
    {
        QFile f(origem);
        // A missing or short write ends the run with status 1 before any timing.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }

    const QString chave = chaveSecao(2);
    // The first eight characters of kNePos: the loop stops at the first line LeItem returns that
    // contains them.
    const QString marca = kNePos.left(8);
    std::vector<double> total;
    double carga = 0, leitura = 0, gravacao = 0;
    for (int rodada = 0; rodada < 7; ++rodada) {
        qint16 numErro = 0;
        // A new store on each of the 7 runs, so every run pays the full load.
        LineStore store;
        QElapsedTimer t;
        t.start();
        numErro = store.CarregaLista(origem, Tabela::Estacao);
        const qint64 t1 = t.nsecsElapsed();

        int lidas = 0;
        qint64 soma = 0;
        // Offsets go from 1 upward as qint16; kCorpo (30,000) stays below qint16's 32,767 limit.
        for (qint16 offset = 1;; ++offset) {
            qint16 indice = 0;
            const QString linha = store.LeItem(Tabela::Estacao, chave, kFimSecao, offset, indice);
            if (linha.contains(marca))
                break;
            ++lidas;
            // Folding lengths and indices into a sum makes every read's result used, and the check
            // below rejects a zero sum.
            soma += linha.size() + indice;
        }
        const qint64 t2 = t.nsecsElapsed();
        numErro = store.SalvaLista(destino, Tabela::Estacao);
        const qint64 t3 = t.nsecsElapsed();

        QFile salvo(destino);
        // A run counts only with no error, exactly kCorpo reads, kMaxLinhas lines held, and a
        // saved file byte-identical to the input; anything else exits with status 1.
        if (numErro != 0 || lidas != kCorpo || soma == 0 || store.linhas(Tabela::Estacao).size() != kMaxLinhas ||
            !salvo.open(QIODevice::ReadOnly) || salvo.readAll() != bytes) {
            std::fprintf(stderr, "wrong result: NumErro %d, %d lines read\n", numErro, lidas);
            return 1;
        }
        total.push_back(t3 / 1e6);
        // The total is pushed first, so the comparison includes this run: the phase split kept is
        // always the fastest run so far.
        if (rodada == 0 || t3 / 1e6 <= *std::min_element(total.begin(), total.end())) {
            carga = t1 / 1e6;
            leitura = (t2 - t1) / 1e6;
            gravacao = (t3 - t2) / 1e6;
        }
    }
    std::sort(total.begin(), total.end());
    std::printf("station file: %d lines, %lld bytes; section of %d lines read by offset\n", kMaxLinhas,
                static_cast<long long>(bytes.size()), kCorpo);
    std::printf("best run: load %.1f ms, %d reads %.1f ms, save %.1f ms\n", carga, kCorpo, leitura, gravacao);
    std::printf("whole run over %zu runs: best %.1f ms, median %.1f ms, worst %.1f ms (target 100 ms)\n", total.size(),
                total.front(), total[total.size() / 2], total.back());
    // The exit status is 0 when the median of the 7 totals (index 3) is within 100 ms, and 2
    // otherwise.
    return total[total.size() / 2] <= 100.0 ? 0 : 2;
}
