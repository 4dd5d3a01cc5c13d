/*
 * Gives the round's outcomes their texts, says which outcomes may be retried, counts the read
 * stations and writes the report as CSV. csvRelatorio builds the whole text in memory, a header
 * line then one line per station in report order, each field passed through campoCsv. exportaCsv
 * writes those bytes through QSaveFile, so a failed write leaves any earlier file untouched, and
 * reports a failure as the number numeroErroArquivo derives from errno.
 */
#include "ronda/relatorioronda.h"

#include "store/linestore.h"

#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

QString textoDesfecho(DesfechoRonda desfecho)
{
    // Each enumerator needs its own distinct text: relatorioGravado maps stored rows back by
    // comparing against these strings.
    switch (desfecho) {
    case DesfechoRonda::Lida:
        return QStringLiteral("lida");
    case DesfechoRonda::Ocupada:
        return QStringLiteral("ocupada");
    case DesfechoRonda::SemPortadora:
        return QStringLiteral("sem portadora");
    case DesfechoRonda::NaoAtende:
        return QStringLiteral("não atende");
    case DesfechoRonda::SemTom:
        return QStringLiteral("sem tom de discagem");
    case DesfechoRonda::FalhaModem:
        return QStringLiteral("falha do modem");
    case DesfechoRonda::Muda:
        return QStringLiteral("sem resposta");
    case DesfechoRonda::PortaPerdida:
        return QStringLiteral("porta perdida");
    case DesfechoRonda::LinhaOcupada:
        return QStringLiteral("linha ocupada");
    case DesfechoRonda::ArquivoAusente:
        return QStringLiteral("arquivo ausente");
    case DesfechoRonda::ArquivoIlegivel:
        return QStringLiteral("arquivo ilegível");
    case DesfechoRonda::NaoLida:
        return QStringLiteral("não lida (ronda parada)");
    }
    // Reached only for a value outside the enum, giving an empty text.
    return QString();
}

bool desfechoRepetivel(DesfechoRonda desfecho)
{
    // Only answers of the modem or the station qualify; a busy line, a lost port, a file problem
    // or Lida ends the station at once.
    switch (desfecho) {
    case DesfechoRonda::Ocupada:
    case DesfechoRonda::SemPortadora:
    case DesfechoRonda::NaoAtende:
    case DesfechoRonda::SemTom:
    case DesfechoRonda::FalhaModem:
    case DesfechoRonda::Muda:
        return true;
    default:
        return false;
    }
}

int RelatorioRonda::lidas() const
{
    return int(std::count_if(estacoes.cbegin(), estacoes.cend(),
                             [](const EstacaoRonda &e) { return e.desfecho == DesfechoRonda::Lida; }));
}

namespace {
QString campoCsv(const QString &texto)
{
    // A field is quoted only if it holds the separator, a quote or a line break; example: a "b"
    // becomes "a ""b""" with each inner quote doubled, while plain text passes unchanged.
    if (!texto.contains(u';') && !texto.contains(u'"') && !texto.contains(u'\n') && !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

QString momento(const QDateTime &t)
{
    // Times are shown in local time; an unset time gives an empty field.
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Seconds with one decimal and the decimal comma.
QString duracao(const QDateTime &inicio, const QDateTime &fim)
{
    if (!inicio.isValid() || !fim.isValid())
        return QString();
    // Example: 1234 ms between start and end gives "1,2"; an unset start or end leaves the field
    // empty.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(inicio.msecsTo(fim)) / 1000.0, 'f', 1);
}
} // namespace

QByteArray csvRelatorio(const RelatorioRonda &relatorio)
{
    const QStringList cabecalho = {
        QStringLiteral("Arquivo"),   QStringLiteral("Estação"),     QStringLiteral("Início"),
        QStringLiteral("Fim"),       QStringLiteral("Duração (s)"), QStringLiteral("Tentativas"),
        QStringLiteral("Resultado"), QStringLiteral("Detalhe"),     QStringLiteral("Alarmes")};
    // Every line ends in CR LF, the header included.
    QString texto = cabecalho.join(u';') + QStringLiteral("\r\n");
    for (const EstacaoRonda &e : relatorio.estacoes) {
        // The fields must stay in the header's order; all of a station's alarms share one field,
        // joined with ", ".
        const QStringList campos = {e.arquivo,
                                    e.estacao,
                                    momento(e.inicio),
                                    momento(e.fim),
                                    duracao(e.inicio, e.fim),
                                    QString::number(e.tentativas),
                                    textoDesfecho(e.desfecho),
                                    e.detalhe,
                                    e.alarmes.join(QStringLiteral(", "))};
        QStringList linha;
        for (const QString &c : campos)
            linha.append(campoCsv(c));
        texto += linha.join(u';') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
}

qint16 exportaCsv(const QString &arquivo, const RelatorioRonda &relatorio)
{
    QSaveFile f(arquivo);
    // Nothing reaches the target name until commit succeeds.
    if (!f.open(QIODevice::WriteOnly))
        return numeroErroArquivo(errno, arquivo, false);
    const QByteArray bytes = csvRelatorio(relatorio);
    // A short write cancels the save, so the target keeps whatever it held before.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return numeroErroArquivo(errno, arquivo, false);
    }
    // A failed commit is reported the same way as a failed open or write.
    return f.commit() ? 0 : numeroErroArquivo(errno, arquivo, false);
}
