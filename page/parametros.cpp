#include "page/parametros.h"

#include "store/datas.h"
#include "store/fields.h"
#include "store/linestore.h"
#include "store/numtext.h"

namespace {
QString secao3()
{
    return chaveSecao(3);
}

// The title of parameter k, or false when it has none: no section, the section's end reached, or
// (a section without its end marker) the table's end reached, where the store reads empty lines.
bool leTitulo(const LineStore &store, int k, QString *titulo)
{
    qint16 indice = -1;
    *titulo = store.LeItem(Tabela::Estacao, secao3(), kFimSecao, qint16(k), indice);
    if (*titulo == kNeRef || titulo->startsWith(kNePos))
        return false;
    return indice < store.linhas(Tabela::Estacao).size();
}
} // namespace

QStringList titulosParametros(const LineStore &store)
{
    QStringList titulos;
    for (int k = 1; k <= kMaxLinhas; ++k) {
        QString titulo;
        if (!leTitulo(store, k, &titulo))
            break;
        titulos.append(titulo);
    }
    return titulos;
}

QString tituloPadrao(int k)
{
    return QStringLiteral("Parâmetro") + strNum(k);
}

QStringList titulosLidos(LineStore &store, const RespostaPreparada &resposta)
{
    QStringList titulos;
    // Offsets are 16-bit; the receive buffer never holds that many "/" anyway.
    const int n = std::min(resposta.quantidade(), kMaxLinhas);
    titulos.reserve(n);
    for (int k = 1; k <= n; ++k) {
        QString titulo;
        if (!leTitulo(store, k, &titulo)) {
            titulo = tituloPadrao(k);
            store.GravaItem(Tabela::Estacao, secao3(), kFimSecao, titulo, qint16(k));
        }
        titulos.append(titulo);
    }
    return titulos;
}

QStringList LeParametros(LineStore &store, const RespostaPreparada &resposta)
{
    QStringList entradas = titulosLidos(store, resposta);
    for (int k = 1; k <= entradas.size(); ++k)
        entradas[k - 1] += QStringLiteral(" = ") + resposta.campo(k + 1);
    return entradas;
}

void gravaTitulo(LineStore &store, int k, const QString &titulo)
{
    // A line break or a section mark inside the title would split the line or end the section
    // when the file is written: every title after it would be lost.
    if (k >= 1 && k <= kMaxLinhas)
        store.GravaItem(Tabela::Estacao, secao3(), kFimSecao, semControles(titulo), qint16(k));
}

void apagaTitulo(LineStore &store, int k)
{
    if (k >= 1 && k <= kMaxLinhas)
        store.ApagaItem(Tabela::Estacao, secao3(), kFimSecao, qint16(k));
}

QString comandoEscrita(int k, const QString &valor)
{
    // A CR inside the value would end the command early and send the rest as a second one.
    return QStringLiteral("1,2,") + strNum(k) + QLatin1Char(',') + semControles(valor);
}

bool escritaConfirmada(const QString &resposta)
{
    return resposta.contains(QStringLiteral("OK"), Qt::CaseInsensitive);
}

QString MarcaUltimaLeitura(const QDateTime &quando, const QLocale &local)
{
    return QStringLiteral("UL: ") + localeDatas(local).toString(quando.date(), QLocale::ShortFormat) +
           QStringLiteral("  ") + quando.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ");
}
