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

QStringList camposRegistro(const QString &registro)
{
    QStringList campos;
    qsizetype pos = 0;
    const qsizetype n = registro.size();
    for (;;) {
        qsizetype virgula;
        if (pos < n && registro[pos] == u'"') {
            const qsizetype fecha = registro.indexOf(u'"', pos + 1);
            if (fecha < 0) {
                campos.append(registro.mid(pos + 1));
                break;
            }
            campos.append(registro.mid(pos + 1, fecha - pos - 1));
            virgula = registro.indexOf(u',', fecha + 1);
        } else {
            virgula = registro.indexOf(u',', pos);
            campos.append(virgula < 0 ? registro.mid(pos) : registro.mid(pos, virgula - pos));
        }
        if (virgula < 0)
            break;
        pos = virgula + 1;
    }
    return campos;
}
