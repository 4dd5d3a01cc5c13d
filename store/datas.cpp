/*
 * Keeps a Portuguese user locale, country included; any other becomes Portuguese-Brazil.
 */
#include "store/datas.h"

QLocale localeDatas(const QLocale &usuario)
{
    if (usuario.language() == QLocale::Portuguese)
        return usuario;
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}
