// The readings database under a day of readings every 5 s on 200 items (17,280 readings, 3.46 M
// values): ingest, bytes per value on disk, the series the trend window asks for, and the CSV
// export. Prints each figure (the ingest: three runs and their median); targets: ingest <= 5 s and
// <= 40 bytes per value, a week of one item and a day of 5 items well under 50 ms each, the export
// <= 5 s. Then the journal's model over 300,000 exchanges. The ingest, the series and the export run
// alternately with their floors (pisoleituras.cpp: SQLite's C API alone, the same schema, PRAGMAs and
// values; the export's output compared byte for byte) and print "razao <measure> <program ms>
// <floor ms> <ratio>" from the medians; the "_cpu" measures count the process' CPU time instead.

#include "pisoleituras.h"

#include "leituras/bancoleituras.h"
#include "leituras/exportacaocsv.h"
#include "leituras/modelotrocas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr int kItens = 200;
constexpr qint64 kPasso = 5000;           // ms between readings
constexpr int kPorTransacao = 720;        // an hour of readings per bulk transaction
constexpr qint64 kInicio = 1767225600000; // 2026-01-01 00:00 UTC
constexpr int kVezes = 3;                 // ingest runs

// The items of a page: a third each literal, formatted (one decimal) and conditional.
QList<ValorItem> itensPagina(int n)
{
    QList<ValorItem> itens;
    for (int i = 0; i < n; ++i) {
        ValorItem v;
        v.forma = i % 3;
        v.posicao = i + 1;
        v.titulo = QStringLiteral("Item %1").arg(i + 1);
        v.unidade = v.forma == 2 ? QString() : QStringLiteral("m³/h");
        v.linha = QStringLiteral("\"%1\",%2").arg(v.titulo).arg(i);
        itens.append(v);
    }
    return itens;
}

LeituraVariaveis leitura(const ChaveEstacao &estacao, const QList<ValorItem> &itens, int k)
{
    LeituraVariaveis l;
    l.estacao = estacao;
    l.instante = kInicio + k * kPasso;
    l.valores = itens;
    for (int i = 0; i < l.valores.size(); ++i) {
        ValorItem &v = l.valores[i];
        const double x = std::round((100.0 + 50.0 * std::sin(k / 500.0 + i)) * 10.0) / 10.0;
        v.bruto = QString::number(x, 'f', 1);
        if (v.forma == 0)
            v.texto = v.bruto;
        else if (v.forma == 1)
            v.texto = QString(v.bruto).replace(u'.', u',');
        else
            v.texto = x > 120 ? QStringLiteral("Alto") : QStringLiteral("Normal");
    }
    return l;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// CPU time of the process (all threads), ms: on a machine shared with other work the wall-clock
// figure also counts the time other processes held the processor.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One measure against its floor, from the medians of runs taken alternately.
void razao(const char *medida, const std::vector<double> &programa, const std::vector<double> &piso)
{
    const double p = mediana(programa), f = mediana(piso);
    std::printf("razao %s %.1f %.1f %.2f\n", medida, p, f, p / f);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // An optional first argument takes fewer hours for a quick look (a profiler run).
    const int horas = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, 24) : 24;
    const int leiturasDia = horas * 3600 / 5; // 17,280 for a day
    const ChaveEstacao dia{QStringLiteral("/dados/DIA.DAT"), QStringLiteral("B"), QStringLiteral("0001")};
    const QList<ValorItem> itens = itensPagina(kItens);
    const qint64 valores = qint64(leiturasDia) * kItens;

    // The ingest three times, each into a new file: this machine's speed varies from run to run
    // by as much as the figure itself, so the median is the figure. The last file stays for the rest.
    QTemporaryDir pasta;
    QString arquivo;
    BancoLeituras banco;
    std::vector<double> ingestos, ingestosPiso, ingestosCpu, ingestosPisoCpu;
    QElapsedTimer t;
    for (int vez = 1; vez <= kVezes; ++vez) {
        banco.fecha();
        if (!arquivo.isEmpty()) {
            for (const char *sufixo : {"", "-wal", "-shm"})
                QFile::remove(arquivo + QLatin1String(sufixo));
        }
        arquivo = pasta.filePath(QStringLiteral("%1-%2").arg(vez).arg(kArquivoLeituras));
        if (!banco.abre(arquivo).aberto()) {
            std::printf("could not open %s\n", qPrintable(arquivo));
            return 1;
        }
        // Only the writes are timed; the records are built between them.
        double ingest = 0, ingestCpu = 0;
        QList<LeituraVariaveis> lote;
        for (int k = 0; k < leiturasDia; ++k) {
            lote.append(leitura(dia, itens, k));
            if (lote.size() == kPorTransacao) {
                t.start();
                const double c0 = cpuMs();
                if (!banco.gravaLeituras(lote))
                    return 1;
                ingestCpu += cpuMs() - c0;
                ingest += ms(t);
                lote.clear();
            }
        }
        std::printf("ingest (run %d): %d readings x %d items = %lld values in %.0f ms (CPU %.0f ms), %d readings "
                    "per transaction\n",
                    vez, leiturasDia, kItens, valores, ingest, ingestCpu, kPorTransacao);
        ingestos.push_back(ingest);

        // The floor right after, on a file of its own, the same transactions.
        const QString arquivoPiso = pasta.filePath(QStringLiteral("piso-%1.db").arg(vez));
        double piso = 0, pisoCpu = 0;
        {
            BancoPiso bancoPiso(arquivoPiso.toStdString());
            for (int k = 0; bancoPiso.valido() && k < leiturasDia; k += kPorTransacao) {
                double cpu = 0;
                const double ms =
                    ingestPiso(bancoPiso, kItens, k, std::min(kPorTransacao, leiturasDia - k), kInicio, kPasso, &cpu);
                if (ms < 0)
                    return 1;
                piso += ms;
                pisoCpu += cpu;
            }
            if (!bancoPiso.valido())
                return 1;
        }
        for (const char *sufixo : {"", "-wal", "-shm"})
            QFile::remove(arquivoPiso + QLatin1String(sufixo));
        std::printf("ingest floor (run %d): %.0f ms (CPU %.0f ms)\n", vez, piso, pisoCpu);
        ingestosPiso.push_back(piso);
        ingestosCpu.push_back(ingestCpu);
        ingestosPisoCpu.push_back(pisoCpu);
    }
    razao("ingest_dia", ingestos, ingestosPiso);
    // On a machine shared with other work the CPU time is the steadier figure.
    razao("ingest_dia_cpu", ingestosCpu, ingestosPisoCpu);
    std::sort(ingestos.begin(), ingestos.end());
    std::printf("ingest: median %.0f ms of %d runs\n", ingestos[ingestos.size() / 2], kVezes);
    banco.consolida();
    const qint64 bytes = QFileInfo(arquivo).size() + QFileInfo(arquivo + QStringLiteral("-wal")).size();
    std::printf("size after checkpoint: %lld bytes, %.1f bytes per value\n", bytes, double(bytes) / valores);
    QList<LeituraVariaveis> lote;

    // As the program writes: one transaction per reading.
    {
        const ChaveEstacao outra{QStringLiteral("/dados/UMA.DAT"), QStringLiteral("C"), QStringLiteral("0002")};
        constexpr int kUma = 500;
        QList<LeituraVariaveis> prontas;
        for (int k = 0; k < kUma; ++k)
            prontas.append(leitura(outra, itens, k));
        t.restart();
        const double c0 = cpuMs();
        for (const LeituraVariaveis &l : prontas) {
            if (!banco.gravaLeitura(l))
                return 1;
        }
        const double uma = ms(t), umaCpu = cpuMs() - c0;
        std::printf("one transaction per reading: %d readings of %d items in %.0f ms (CPU %.0f ms), %.2f ms per "
                    "reading\n",
                    kUma, kItens, uma, umaCpu, uma / kUma);
    }

    // A week of 5 items at 5 s on a station of its own.
    const ChaveEstacao semana{QStringLiteral("/dados/SEMANA.DAT"), QStringLiteral("D"), QStringLiteral("0003")};
    {
        const QList<ValorItem> cinco = itensPagina(5);
        lote.clear();
        for (int k = 0; k < 7 * leiturasDia; ++k) {
            lote.append(leitura(semana, cinco, k));
            if (lote.size() == kPorTransacao * 4) {
                if (!banco.gravaLeituras(lote))
                    return 1;
                lote.clear();
            }
        }
        if (!lote.isEmpty() && !banco.gravaLeituras(lote))
            return 1;
        banco.consolida();
    }
    const QList<ItemRegistrado> itensSemana = banco.itens(semana);
    const QList<ItemRegistrado> itensDia = banco.itens(dia);
    std::vector<double> semanas, semanasPiso, cincos, cincosPiso;
    BancoPiso leitor(arquivo.toStdString());
    for (int rodada = 0; rodada < 3; ++rodada) {
        t.restart();
        double c0 = cpuMs();
        const QList<PontoSerie> uma = banco.serie(itensSemana.first().id, kInicio, kInicio + 7 * 86400000LL);
        const double tUma = ms(t), cUma = cpuMs() - c0;
        QList<qint64> ids;
        for (int i = 0; i < 5; ++i)
            ids.append(itensDia[i * 40].id);
        t.restart();
        c0 = cpuMs();
        const QList<QList<PontoSerie>> cinco = banco.series(ids, kInicio, kInicio + 86400000LL);
        const double tCinco = ms(t), cCinco = cpuMs() - c0;
        qsizetype pontos = 0;
        for (const auto &s : cinco)
            pontos += s.size();
        std::printf("query (run %d): a week of one item, %lld points in %.1f ms (CPU %.1f); a day of 5 items, %lld "
                    "points in %.1f ms (CPU %.1f)\n",
                    rodada + 1, qlonglong(uma.size()), tUma, cUma, qlonglong(pontos), tCinco, cCinco);
        semanas.push_back(tUma);
        cincos.push_back(tCinco);

        // The floor: one join per item through the C API, on the same file.
        t.restart();
        const std::size_t nUma = seriePiso(leitor, itensSemana.first().id, kInicio, kInicio + 7 * 86400000LL).size();
        semanasPiso.push_back(ms(t));
        t.restart();
        std::size_t nCinco = 0;
        for (const qint64 id : ids)
            nCinco += seriePiso(leitor, id, kInicio, kInicio + 86400000LL).size();
        cincosPiso.push_back(ms(t));
        if (nUma != std::size_t(uma.size()) || nCinco != std::size_t(pontos)) {
            std::printf("the floor read other points (%zu, %zu)\n", nUma, nCinco);
            return 1;
        }
    }
    razao("serie_semana_1_item", semanas, semanasPiso);
    razao("serie_dia_5_itens", cincos, cincosPiso);

    PedidoExportacao pedido;
    pedido.banco = arquivo;
    pedido.estacao = dia;
    pedido.de = kInicio;
    pedido.ate = kInicio + 86400000LL;
    pedido.destino = pasta.filePath(QStringLiteral("dia.csv"));
    const QString destinoPiso = pasta.filePath(QStringLiteral("dia-piso.csv"));
    std::vector<double> exportacoes, exportacoesPiso, exportacoesCpu, exportacoesPisoCpu;
    for (int rodada = 1; rodada <= kVezes; ++rodada) {
        t.restart();
        const double c0 = cpuMs();
        const ResultadoExportacao r = exportaCsv(pedido);
        const double tExporta = ms(t), cExporta = cpuMs() - c0;
        std::printf("export (run %d): %lld readings x %lld items to CSV in %.0f ms (CPU %.0f ms), %lld bytes (%s)\n",
                    rodada, r.linhas, r.colunas, tExporta, cExporta, QFileInfo(pedido.destino).size(),
                    qPrintable(textoExportacao(r)));
        if (!r.ok())
            return 1;
        exportacoes.push_back(tExporta);
        exportacoesCpu.push_back(cExporta);
        const double c1 = cpuMs();
        const double piso =
            exportaPiso(leitor, *banco.idEstacao(dia), pedido.de, pedido.ate, destinoPiso.toStdString());
        if (piso < 0)
            return 1;
        exportacoesPiso.push_back(piso);
        exportacoesPisoCpu.push_back(cpuMs() - c1);
    }
    {
        QFile a(pedido.destino), b(destinoPiso);
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
            std::printf("the floor's CSV differs from the program's\n");
            return 1;
        }
    }
    razao("exporta_dia", exportacoes, exportacoesPiso);
    razao("exporta_dia_cpu", exportacoesCpu, exportacoesPisoCpu);

    // The journal window's model over 300,000 exchanges: the ids of a filter, and a page of rows.
    constexpr int kTrocas = 300000;
    {
        // Straight into the table in one transaction: the program's one-per-exchange writes
        // would make this part of the run take minutes.
        QSqlDatabase db = banco.conexao();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO troca(estacao, instante, duracao, tipo, comando, enviado, recebido, "
                                 "resultado, codigo) VALUES (1, ?, 700, 0, '3,3,3,3', ?, ?, ?, ?)"));
        for (int n = 0; n < kTrocas; ++n) {
            q.bindValue(0, kInicio + n * kPasso);
            q.bindValue(1, QByteArray("\x05"
                                      "B0001\r3,3,3,3\r"));
            q.bindValue(2, n % 1000 ? QByteArray("/") + QByteArray::number(n) + "/12.5/3.1/1\r\n" : QByteArray());
            q.bindValue(3, n % 1000 ? 0 : 1);
            q.bindValue(4, QVariant());
            q.exec();
        }
        db.commit();
    }
    t.restart();
    ModeloTrocas modelo(banco);
    const double tModelo = ms(t);
    t.restart();
    const QString ultima = modelo.data(modelo.index(modelo.rowCount() - 1, ModeloTrocas::ColRecebido)).toString();
    const double tPagina = ms(t);
    t.restart();
    modelo.setFiltro(QStringLiteral("/12345"), std::nullopt);
    const double tFiltro = ms(t);
    const int linhasFiltro = modelo.rowCount();
    t.restart();
    modelo.setFiltro(QStringLiteral("Sem resposta"), std::nullopt);
    const double tResultado = ms(t);
    std::printf("journal: %d exchanges; model ready in %.0f ms, the last page in %.1f ms (%s); a text filter in "
                "%.0f ms (%d rows), an outcome filter in %.0f ms (%d rows)\n",
                kTrocas, tModelo, tPagina, qPrintable(ultima), tFiltro, linhasFiltro, tResultado, modelo.rowCount());
    return 0;
}
