/*
 * Reads and writes the alarm settings under full keys in a QSettings. For the text list it falls
 * back to the round's older key, and for missing or unreadable values it falls back to the
 * ConfigAlarmes defaults.
 */
#include "alarmes/configalarmes.h"

#include <QSettings>

namespace {
const QString kTextos = QStringLiteral("Alarmes/textos");
const QString kSemResposta = QStringLiteral("Alarmes/semResposta");
const QString kNotificacoes = QStringLiteral("Alarmes/notificacoes");
const QString kTextosAntigos = QStringLiteral("Ronda/alarmes");

// Drops empty texts, then repeats, keeping each text at its first position; e.g. ["A", "", "B",
// "A"] gives ["A", "B"].
QStringList limpa(QStringList textos)
{
    textos.removeAll(QString());
    textos.removeDuplicates();
    return textos;
}
} // namespace

QStringList leTextosAlarme(QSettings &preferencias)
{
    Q_ASSERT(preferencias.group().isEmpty());
    // The old key is read only while the new one is absent; once the new key exists, even holding
    // an empty list, it wins.
    const QString chave = preferencias.contains(kTextos) ? kTextos : kTextosAntigos;
    return limpa(preferencias.value(chave).toStringList());
}

void gravaTextosAlarme(QSettings &preferencias, const QStringList &textos)
{
    Q_ASSERT(preferencias.group().isEmpty());
    preferencias.setValue(kTextos, limpa(textos));
    // Left behind, the old key would come back as the list if the new one were ever removed.
    preferencias.remove(kTextosAntigos);
}

ConfigAlarmes leConfigAlarmes(QSettings &preferencias)
{
    const ConfigAlarmes padrao;
    ConfigAlarmes c;
    c.textos = leTextosAlarme(preferencias);
    bool ok = false;
    const int n = preferencias.value(kSemResposta).toInt(&ok);
    // Out-of-range counts are clamped rather than rejected, e.g. 0 becomes 1 and 500 becomes 99.
    c.semResposta = ok ? qBound(1, n, ConfigAlarmes::kMaxSemResposta) : padrao.semResposta;
    const QVariant notificacoes = preferencias.value(kNotificacoes);
    c.notificacoes = notificacoes.isValid() ? notificacoes.toBool() : padrao.notificacoes;
    return c;
}

void gravaConfigAlarmes(QSettings &preferencias, const ConfigAlarmes &config)
{
    gravaTextosAlarme(preferencias, config.textos);
    preferencias.setValue(kSemResposta, config.semResposta);
    preferencias.setValue(kNotificacoes, config.notificacoes);
}
