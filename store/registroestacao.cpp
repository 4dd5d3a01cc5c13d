/*
 * Turns a station record into its comma-separated line and back: montaRegistro writes numbers
 * through strNum and texts in quotes, and leRegistro reads fields 1 to 5 by position with LeCampo,
 * numbers through inteiroInicial.
 */
#include "store/registroestacao.h"

#include "store/fields.h"
#include "store/linestore.h"
#include "store/numtext.h"

QString montaRegistro(const RegistroEstacao &r)
{
    const QChar aspas(u'"');
    return strNum(r.indice) + u',' + aspas + r.ident + aspas + u',' + aspas + r.fone + aspas + u',' + strNum(r.tela) +
           u',' + aspas + r.cmdAT + aspas;
}

RegistroEstacao leRegistro(const QString &linha)
{
    RegistroEstacao r;
    r.indice = inteiroInicial(LeCampo(linha, 1));
    r.ident = LeCampo(linha, 2);
    r.fone = LeCampo(linha, 3);
    r.tela = inteiroInicial(LeCampo(linha, 4));
    r.cmdAT = LeCampo(linha, 5);
    return r;
}

bool ehSentinela(const QString &resposta)
{
    // The first answer must match exactly, the second need only appear somewhere inside.
    return resposta == kNeRef || resposta.contains(kNePos);
}

RegistroEstacao registroPadrao()
{
    RegistroEstacao r;
    r.indice = 0;
    r.ident = QStringLiteral("0001");
    r.tela = 0;
    r.cmdAT = QStringLiteral("ATDT");
    return r;
}

QString letraIndice(int indice)
{
    // 'B' plus the index: 3 gives "E", 24 gives "Z"; -1 or 25 gives an empty text.
    return indice >= 0 && indice <= 24 ? QString(QChar(u'B' + indice)) : QString();
}
