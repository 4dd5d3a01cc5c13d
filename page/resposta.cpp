/*
 * Counts the "/" in the raw answer, then builds the record with each "/" turned into a comma and
 * CR, LF and blanks dropped, and splits it with camposRegistro.
 */
#include "page/resposta.h"

#include "store/fields.h"

RespostaPreparada PreparaResposta(const QString &resposta)
{
    RespostaPreparada r;
    r.barras = ContaOcorrencias(1, resposta, QStringLiteral("/"));
    QString registro;
    registro.reserve(resposta.size());
    for (const QChar c : resposta) {
        if (c == u'/')
            registro.append(u',');
        else if (c != u'\r' && c != u'\n' && c != u' ')
            registro.append(c);
    }
    r.registro = registro;
    r.campos = camposRegistro(registro);
    return r;
}
