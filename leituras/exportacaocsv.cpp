#include "leituras/exportacaocsv.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {
// Readings per batch: the values of a batch are read one item at a time, one key range each.
constexpr qsizetype kLeiturasPorLote = 2000;
// Bytes gathered before each write to the file.
constexpr qsizetype kBufferArquivo = 1 << 20;

QAtomicInt g_conexoes;

// A text cell: quoted when it holds the separator, a quote or a line end.
void acrescentaTexto(QByteArray &linha, const QString &texto)
{
    const QByteArray utf8 = texto.toUtf8();
    if (!utf8.contains(';') && !utf8.contains('"') && !utf8.contains('\r') && !utf8.contains('\n')) {
        linha += utf8;
        return;
    }
    linha += '"';
    for (const char c : utf8) {
        if (c == '"')
            linha += '"';
        linha += c;
    }
    linha += '"';
}

// The number as its shortest exact decimal text, with the decimal comma and no grouping.
void acrescentaNumero(QByteArray &linha, double valor)
{
    QByteArray n = QByteArray::number(valor, 'f', QLocale::FloatingPointShortest);
    n.replace('.', ',');
    linha += n;
}

struct Coluna
{
    qint64 item = 0;
    bool numerica = false; // not a conditional item: its number when it has one
};

struct Celula
{
    QString texto;
    std::optional<double> numero;
    bool existe = false;
};

// The connection of one export, removed when it ends.
class Conexao
{
public:
    explicit Conexao(const QString &arquivo)
        : m_nome(QStringLiteral("exportacao-%1").arg(g_conexoes.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(arquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!QFileInfo::exists(arquivo))
            m_erro = QStringLiteral("o arquivo de leituras não existe");
        else if (!db.open())
            m_erro = db.lastError().text();
    }
    ~Conexao()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }
    QString erro() const { return m_erro; }

private:
    QString m_nome;
    QString m_erro;
};

ResultadoExportacao falhaBanco(const QString &detalhe)
{
    ResultadoExportacao r;
    r.estado = ResultadoExportacao::Estado::FalhaBanco;
    r.detalhe = detalhe;
    return r;
}
} // namespace

QString textoExportacao(const ResultadoExportacao &r)
{
    switch (r.estado) {
    case ResultadoExportacao::Estado::Gravado:
        return QStringLiteral("Exportadas %1 leituras de %2 itens.").arg(r.linhas).arg(r.colunas);
    case ResultadoExportacao::Estado::Vazio:
        return QStringLiteral("Não há leituras da estação no período escolhido.");
    case ResultadoExportacao::Estado::Cancelado:
        return QStringLiteral("Exportação cancelada.");
    case ResultadoExportacao::Estado::FalhaBanco:
        return QStringLiteral("As leituras não puderam ser lidas (%1).").arg(r.detalhe);
    case ResultadoExportacao::Estado::FalhaArquivo:
        return QStringLiteral("O arquivo não pôde ser gravado (%1). Nada foi gravado.").arg(r.detalhe);
    }
    return {};
}

ResultadoExportacao exportaCsv(const PedidoExportacao &pedido, const std::function<void(int)> &progresso,
                               const std::atomic_bool *cancelar)
{
    Conexao conexao(pedido.banco);
    if (!conexao.erro().isEmpty())
        return falhaBanco(conexao.erro());
    QSqlDatabase db = conexao.db();

    // The readings in time order, and the station's items that hold a value among them.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT l.id, l.instante FROM leitura l JOIN estacao e ON e.id = l.estacao "
                             "WHERE e.arquivo = ? AND e.letra = ? AND e.ident = ? AND l.tipo = 0 "
                             "AND l.instante BETWEEN ? AND ? ORDER BY l.instante, l.id"));
    q.bindValue(0, pedido.estacao.arquivo);
    q.bindValue(1, pedido.estacao.letra);
    q.bindValue(2, pedido.estacao.ident);
    q.bindValue(3, pedido.de);
    q.bindValue(4, pedido.ate);
    if (!q.exec())
        return falhaBanco(q.lastError().text());
    std::vector<std::pair<qint64, qint64>> leituras; // id, instante
    while (q.next())
        leituras.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    q.finish();
    qint64 menorId = 0, maiorId = -1;
    if (!leituras.empty()) {
        const auto [mn, mx] = std::minmax_element(leituras.begin(), leituras.end());
        menorId = mn->first;
        maiorId = mx->first;
    }

    QByteArray cabecalho = QByteArrayLiteral("\xEF\xBB\xBF") + "Data e hora";
    std::vector<Coluna> colunas;
    if (!leituras.empty()) {
        q.prepare(QStringLiteral("SELECT i.id, i.titulo, i.unidade, i.forma FROM item i JOIN estacao e ON e.id = "
                                 "i.estacao WHERE e.arquivo = ? AND e.letra = ? AND e.ident = ? AND EXISTS "
                                 "(SELECT 1 FROM valor v WHERE v.item = i.id AND v.leitura BETWEEN ? AND ?) "
                                 "ORDER BY i.posicao, i.id"));
        q.bindValue(0, pedido.estacao.arquivo);
        q.bindValue(1, pedido.estacao.letra);
        q.bindValue(2, pedido.estacao.ident);
        q.bindValue(3, menorId);
        q.bindValue(4, maiorId);
        if (!q.exec())
            return falhaBanco(q.lastError().text());
        while (q.next()) {
            const QString titulo = q.value(1).toString();
            const QString unidade = q.value(2).toString();
            cabecalho += ';';
            acrescentaTexto(cabecalho, unidade.isEmpty() ? titulo : titulo + QStringLiteral(" (") + unidade + u')');
            colunas.push_back({q.value(0).toLongLong(), q.value(3).toInt() != 2});
        }
        q.finish();
    }
    cabecalho += "\r\n";

    ResultadoExportacao r;
    r.colunas = qint64(colunas.size());
    QSaveFile arquivo(pedido.destino);
    auto falhaArquivo = [&arquivo, &r]() {
        r.estado = ResultadoExportacao::Estado::FalhaArquivo;
        r.detalhe = arquivo.errorString();
        arquivo.cancelWriting();
        return r;
    };
    if (!arquivo.open(QIODevice::WriteOnly))
        return falhaArquivo();
    QByteArray buffer = cabecalho;
    buffer.reserve(kBufferArquivo + (1 << 16));

    QSqlQuery v(db);
    v.setForwardOnly(true);
    v.prepare(QStringLiteral("SELECT leitura, texto, numero FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?"));
    std::vector<Celula> celulas;
    QHash<qint64, qsizetype> linhaDoId;
    int ultimoProgresso = -1;
    for (qsizetype inicio = 0; inicio < qsizetype(leituras.size()); inicio += kLeiturasPorLote) {
        if (cancelar && cancelar->load()) {
            arquivo.cancelWriting();
            r.estado = ResultadoExportacao::Estado::Cancelado;
            return r;
        }
        const qsizetype fim = std::min<qsizetype>(inicio + kLeiturasPorLote, qsizetype(leituras.size()));
        const qsizetype n = fim - inicio;
        linhaDoId.clear();
        qint64 a = leituras[inicio].first, b = a;
        for (qsizetype i = inicio; i < fim; ++i) {
            linhaDoId.insert(leituras[i].first, i - inicio);
            a = std::min(a, leituras[i].first);
            b = std::max(b, leituras[i].first);
        }
        celulas.assign(std::size_t(n) * colunas.size(), Celula());
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            v.bindValue(0, colunas[c].item);
            v.bindValue(1, a);
            v.bindValue(2, b);
            if (!v.exec()) {
                arquivo.cancelWriting();
                return falhaBanco(v.lastError().text());
            }
            while (v.next()) {
                const auto it = linhaDoId.constFind(v.value(0).toLongLong());
                if (it == linhaDoId.cend())
                    continue; // a reading of another batch (ids out of time order)
                Celula &cel = celulas[std::size_t(*it) * colunas.size() + c];
                cel.existe = true;
                cel.texto = v.value(1).toString();
                const QVariant numero = v.value(2);
                if (!numero.isNull())
                    cel.numero = numero.toDouble();
            }
            v.finish();
        }
        for (qsizetype i = 0; i < n; ++i) {
            buffer += QDateTime::fromMSecsSinceEpoch(leituras[inicio + i].second)
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          .toLatin1();
            for (std::size_t c = 0; c < colunas.size(); ++c) {
                buffer += ';';
                const Celula &cel = celulas[std::size_t(i) * colunas.size() + c];
                if (!cel.existe)
                    continue;
                if (colunas[c].numerica && cel.numero)
                    acrescentaNumero(buffer, *cel.numero);
                else if (cel.texto != QLatin1String("Sem Registro"))
                    acrescentaTexto(buffer, cel.texto);
            }
            buffer += "\r\n";
            if (buffer.size() >= kBufferArquivo) {
                if (arquivo.write(buffer) != buffer.size())
                    return falhaArquivo();
                buffer.clear();
            }
        }
        r.linhas += n;
        const int feito = int(fim * 1000 / qsizetype(leituras.size()));
        if (progresso && feito != ultimoProgresso) {
            ultimoProgresso = feito;
            progresso(feito);
        }
    }
    if (arquivo.write(buffer) != buffer.size() || !arquivo.commit())
        return falhaArquivo();
    r.estado = leituras.empty() ? ResultadoExportacao::Estado::Vazio : ResultadoExportacao::Estado::Gravado;
    return r;
}

struct ExportacaoCsv::Privado
{
    QThread *linha = nullptr;
    std::atomic_bool cancelar = false;
};

ExportacaoCsv::ExportacaoCsv(QObject *parent)
    : QObject(parent)
    , d(new Privado)
{
}

ExportacaoCsv::~ExportacaoCsv()
{
    cancela();
    if (d->linha) {
        d->linha->wait();
        delete d->linha;
    }
    delete d;
}

void ExportacaoCsv::inicia(const PedidoExportacao &pedido)
{
    if (emCurso())
        return;
    if (d->linha) {
        d->linha->wait();
        delete d->linha;
    }
    d->cancelar = false;
    d->linha = QThread::create([this, pedido]() {
        const ResultadoExportacao r = exportaCsv(
            pedido,
            [this](int milesimos) {
                QMetaObject::invokeMethod(this, [this, milesimos]() { Q_EMIT progresso(milesimos); },
                                          Qt::QueuedConnection);
            },
            &d->cancelar);
        QMetaObject::invokeMethod(this, [this, r]() { Q_EMIT terminada(r); }, Qt::QueuedConnection);
    });
    d->linha->start();
}

void ExportacaoCsv::cancela()
{
    d->cancelar = true;
}

bool ExportacaoCsv::emCurso() const
{
    return d->linha && d->linha->isRunning();
}
