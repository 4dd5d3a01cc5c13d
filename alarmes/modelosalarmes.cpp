/*
 * Supplies the alarms and stations tables as Qt models, each copying its rows from AlarmesBanco
 * and refreshing on alarmesMudaram. ModeloAlarmes resets wholesale on every change. ModeloEstacoes
 * keeps the view's selection by emitting dataChanged when the station list is unchanged, and adds
 * two values the store lacks: ages from an injected clock and next-run texts per file. Both expose
 * a Situacao through PapelSituacao for a delegate to colour, and free helpers format ages, station
 * names and the acknowledging user.
 */
#include "alarmes/modelosalarmes.h"

#include "leituras/alarmesbanco.h"

#include <QDateTime>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace {
// Formats UTC milliseconds in the machine's local time zone, to the second.
QString horario(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}
} // namespace

// Truncates down at each step: 59 999 ms is "agora", 119 minutes is "há 1 h" and 47 hours is "há 1
// dia". A negative age, from a clock behind the reading, counts as 0.
QString idadeEmPalavras(qint64 ms)
{
    const qint64 min = qMax<qint64>(0, ms) / 60000;
    if (min < 1)
        return QStringLiteral("agora");
    if (min < 60)
        return QStringLiteral("há %1 min").arg(min);
    const qint64 h = min / 60;
    if (h < 24)
        return QStringLiteral("há %1 h").arg(h);
    const qint64 dias = h / 24;
    // Exactly one day takes the singular form; any other count takes the plural.
    return dias == 1 ? QStringLiteral("há 1 dia") : QStringLiteral("há %1 dias").arg(dias);
}

QString nomeEstacao(const ChaveEstacao &estacao)
{
    return estacao.letra + QLatin1Char(' ') + estacao.ident;
}

QString usuarioSistema()
{
    // The environment is tried first, in this order; an empty variable counts as unset.
    for (const char *v : {"USER", "LOGNAME"}) {
        const QString u = qEnvironmentVariable(v);
        if (!u.isEmpty())
            return u;
    }
    const passwd *p = getpwuid(getuid());
    // Falls back to the numeric uid when the account has no passwd entry.
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(getuid());
}

ModeloAlarmes::ModeloAlarmes(AlarmesBanco &banco, QObject *parent) : QAbstractTableModel(parent), m_banco(banco)
{
    connect(&banco, &AlarmesBanco::alarmesMudaram, this, &ModeloAlarmes::atualiza);
    atualiza();
}

void ModeloAlarmes::atualiza()
{
    // A full reset on each change, since rows may appear, end or move; the view's selection does
    // not survive a refresh.
    beginResetModel();
    m_alarmes = m_banco.alarmes();
    endResetModel();
}

int ModeloAlarmes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_alarmes.size());
}

int ModeloAlarmes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

QVariant ModeloAlarmes::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_alarmes.size())
        return {};
    const AlarmeGravado &a = m_alarmes.at(index.row());
    // An ended alarm shows Nenhuma whether or not it was acknowledged. An active one is
    // Reconhecido once it has an acknowledgement time, else Ativo.
    const Situacao s = !a.ativo() ? Situacao::Nenhuma : a.reconhecido ? Situacao::Reconhecido : Situacao::Ativo;
    if (role == PapelSituacao)
        return int(s);
    if (role == PapelId)
        return a.id;
    // The column shows letter and ident only; the tooltip adds the station's file.
    if (role == Qt::ToolTipRole && index.column() == ColEstacao)
        return a.estacao.arquivo;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColSituacao:
        return s == Situacao::Ativo         ? QStringLiteral("⚠ ativo")
               : s == Situacao::Reconhecido ? QStringLiteral("✓ reconhecido")
                                            : QStringLiteral("encerrado");
    case ColEstacao:
        return nomeEstacao(a.estacao);
    case ColItem:
        // An empty title marks an alarm of the station itself rather than of an item.
        return a.titulo.isEmpty() ? QStringLiteral("(estação)") : a.titulo;
    case ColTexto:
        return a.texto;
    case ColInicio:
        return horario(a.inicio);
    case ColFim:
        return a.fim ? horario(*a.fim) : QString();
    case ColReconhecido:
        return a.reconhecido ? horario(*a.reconhecido) : QString();
    case ColPor:
        return a.reconhecidoPor;
    }
    return {};
}

QVariant ModeloAlarmes::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by Coluna; value() gives an empty string for a section outside the list.
    static const QStringList titulos = {"Situação", "Estação", "Item",           "Texto",
                                        "Início",   "Fim",     "Reconhecido em", "Por"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titulos.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

ModeloEstacoes::ModeloEstacoes(AlarmesBanco &banco, std::function<qint64()> agora, QObject *parent)
    : QAbstractTableModel(parent), m_banco(banco), m_agora(std::move(agora))
{
    connect(&banco, &AlarmesBanco::alarmesMudaram, this, &ModeloEstacoes::atualiza);
    atualiza();
}

void ModeloEstacoes::atualiza()
{
    const QList<SituacaoEstacao> novas = m_banco.situacoes();
    // The same stations again (a new reading, the clock's minute): cells change, the selection stays.
    bool mesmas = novas.size() == m_situacoes.size();
    for (qsizetype i = 0; mesmas && i < novas.size(); ++i)
        mesmas = novas[i].estacao == m_situacoes[i].estacao;
    if (!mesmas) {
        beginResetModel();
        m_situacoes = novas;
        endResetModel();
        return;
    }
    m_situacoes = novas;
    // With no rows, rowCount() - 1 is -1 and the range would be invalid, so no signal is sent.
    if (!m_situacoes.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, NumColunas - 1));
}

void ModeloEstacoes::setProxima(const QString &arquivo, const QString &texto)
{
    // Kept per file rather than per station, so every station of that file shows the same text.
    // Only that column is signalled.
    m_proximas.insert(arquivo, texto);
    if (!m_situacoes.isEmpty())
        Q_EMIT dataChanged(index(0, ColProxima), index(rowCount() - 1, ColProxima));
}

int ModeloEstacoes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_situacoes.size());
}

int ModeloEstacoes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

QVariant ModeloEstacoes::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_situacoes.size())
        return {};
    const SituacaoEstacao &s = m_situacoes.at(index.row());
    Situacao cor = Situacao::NuncaLida;
    switch (s.estado) {
    case EstadoEstacao::NuncaLida:
        cor = Situacao::NuncaLida;
        break;
    case EstadoEstacao::EmOrdem:
        cor = Situacao::Bom;
        break;
    case EstadoEstacao::EmAlarme:
        cor = Situacao::Ativo;
        break;
    case EstadoEstacao::SemResposta:
        cor = Situacao::SemResposta;
        break;
    }
    if (role == PapelSituacao)
        return index.column() == ColSituacao ? int(cor) : int(Situacao::Nenhuma);
    if (role == Qt::ToolTipRole && index.column() == ColArquivo)
        return s.estacao.arquivo;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColLetra:
        return s.estacao.letra;
    case ColIdent:
        return s.estacao.ident;
    case ColArquivo:
        // Only the file name is shown; the tooltip carries the full path.
        return QFileInfo(s.estacao.arquivo).fileName();
    case ColUltima:
        return s.ultimaLeitura ? horario(*s.ultimaLeitura) : QString();
    case ColIdade:
        // Recomputed from m_agora on each request, so the age advances only when the view asks
        // again, e.g. after the dataChanged that atualiza emits.
        return s.ultimaLeitura ? idadeEmPalavras(m_agora() - *s.ultimaLeitura) : QString();
    case ColSituacao:
        switch (s.estado) {
        case EstadoEstacao::NuncaLida:
            return QStringLiteral("– nunca lida");
        case EstadoEstacao::EmOrdem:
            return QStringLiteral("✓ em ordem");
        case EstadoEstacao::EmAlarme:
            // s.ativos is the number of active alarms shown in brackets.
            return QStringLiteral("⚠ em alarme (%1)").arg(s.ativos);
        case EstadoEstacao::SemResposta:
            return QStringLiteral("✕ sem resposta");
        }
        return {};
    case ColProxima:
        // A file with no text set shows an empty cell.
        return m_proximas.value(s.estacao.arquivo);
    }
    return {};
}

QVariant ModeloEstacoes::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titulos = {"Letra", "Identificador", "Arquivo", "Última leitura",
                                        "Idade", "Situação",      "Próxima"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titulos.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
