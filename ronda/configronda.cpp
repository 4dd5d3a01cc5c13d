/*
 * Reads and writes a ConfigRonda in the Ronda group of a QSettings. On reading, each key that is
 * missing or does not parse takes its value from a default-built ConfigRonda, and numbers are
 * clamped to their ranges. Enums are kept as words by their index in kLeituras and kQuandos, so
 * those lists must stay in the enums' order. The alarm texts are read and written by the alarms'
 * functions after endGroup, outside this group.
 */
#include "ronda/configronda.h"

#include "alarmes/configalarmes.h"

#include <QSettings>

namespace {
const QString kArquivos = QStringLiteral("arquivos");
const QString kLeitura = QStringLiteral("leitura");
const QString kTentativas = QStringLiteral("tentativas");
const QString kPausa = QStringLiteral("pausa");
const QString kQuando = QStringLiteral("quando");
const QString kHora = QStringLiteral("hora");
const QString kHoras = QStringLiteral("horas");
const QString kExecutarPerdida = QStringLiteral("executarPerdida");

// Stored as words, so that the file reads well and a reordered enum changes nothing on disk.
const QStringList kLeituras = {QStringLiteral("variaveis"), QStringLiteral("geral"), QStringLiteral("relatorio")};
const QStringList kQuandos = {QStringLiteral("agora"), QStringLiteral("diaria"), QStringLiteral("horas")};

// A value that does not convert to int gives padrao; one that does is clamped. Example: tentativas
// "12" gives 9, while "x" gives the default 3.
int numero(const QSettings &s, const QString &chave, int padrao, int minimo, int maximo)
{
    bool ok = false;
    const int v = s.value(chave).toInt(&ok);
    return ok ? qBound(minimo, v, maximo) : padrao;
}
} // namespace

ConfigRonda leConfigRonda(QSettings &preferencias)
{
    const ConfigRonda padrao;
    ConfigRonda c;
    preferencias.beginGroup(kGrupoRonda);
    c.arquivos = preferencias.value(kArquivos).toStringList();
    // Empty file names are dropped from the list.
    c.arquivos.removeAll(QString());
    const qsizetype leitura = kLeituras.indexOf(preferencias.value(kLeitura).toString());
    c.leitura = leitura >= 0 ? LeituraRonda(leitura) : padrao.leitura;
    c.tentativas = numero(preferencias, kTentativas, padrao.tentativas, 1, ConfigRonda::kMaxTentativas);
    c.pausaSegundos = numero(preferencias, kPausa, padrao.pausaSegundos, 0, ConfigRonda::kMaxPausaSegundos);
    const qsizetype quando = kQuandos.indexOf(preferencias.value(kQuando).toString());
    c.agenda.quando = quando >= 0 ? Agenda::Quando(quando) : padrao.agenda.quando;
    // Read in the same "HH:mm" form gravaConfigRonda writes; a value that does not parse gives the
    // default 06:00.
    const QTime hora = QTime::fromString(preferencias.value(kHora).toString(), QStringLiteral("HH:mm"));
    c.agenda.hora = hora.isValid() ? hora : padrao.agenda.hora;
    c.agenda.horas = numero(preferencias, kHoras, padrao.agenda.horas, 1, ConfigRonda::kMaxHoras);
    c.agenda.executarPerdida = preferencias.value(kExecutarPerdida, false).toBool();
    preferencias.endGroup();
    // One list for every reading, kept with the alarms' settings.
    c.textosAlarme = leTextosAlarme(preferencias);
    return c;
}

void gravaConfigRonda(QSettings &preferencias, const ConfigRonda &config)
{
    preferencias.beginGroup(kGrupoRonda);
    preferencias.setValue(kArquivos, config.arquivos);
    // An enum value past the list gives an empty string, which reads back as the default.
    preferencias.setValue(kLeitura, kLeituras.value(int(config.leitura)));
    preferencias.setValue(kTentativas, config.tentativas);
    preferencias.setValue(kPausa, config.pausaSegundos);
    preferencias.setValue(kQuando, kQuandos.value(int(config.agenda.quando)));
    preferencias.setValue(kHora, config.agenda.hora.toString(QStringLiteral("HH:mm")));
    preferencias.setValue(kHoras, config.agenda.horas);
    preferencias.setValue(kExecutarPerdida, config.agenda.executarPerdida);
    preferencias.endGroup();
    gravaTextosAlarme(preferencias, config.textosAlarme);
}
