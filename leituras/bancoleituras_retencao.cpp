// The readings database: what a failed write leaves in memory (a full disk, an I/O error, a lock
// held too long), the tries to open the file again, and the writing of the kept records in their
// order once it opens.
#include "leituras/bancoleituras.h"

#include "leituras/bancoleituras_p.h"
#include "serial/clock.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {
constexpr int kPausaInicialMs = 1000;
constexpr int kPausaMaximaMs = 60000;
constexpr qint64 kWalMaximoBytes = 1024 * 1024;

bool ehLeitura(const Retencao::Registro &r)
{
    return !std::holds_alternative<RegistroTroca>(r);
}
} // namespace

BancoLeituras::Privado::~Privado() = default;

void BancoLeituras::setRelogio(Clock *relogio)
{
    delete d->tentativa;
    d->tentativa = nullptr;
    d->relogio = relogio;
}

int BancoLeituras::aguardandoGravacao() const
{
    return d->retencao.leituras;
}

int BancoLeituras::descartadas() const
{
    return d->retencao.descartadas;
}

QString BancoLeituras::estadoGravacao() const
{
    return d->retencao.estado;
}

bool BancoLeituras::retendo() const
{
    return d->retencao.ativa && !d->esvaziando;
}

void BancoLeituras::guarda(const QList<LeituraVariaveis> &leituras)
{
    Retencao &r = d->retencao;
    for (const LeituraVariaveis &l : leituras)
        r.registros.emplace_back(l);
    r.leituras += int(leituras.size());
    publicaRetencao();
}

void BancoLeituras::guarda(const LeituraParametros &leitura)
{
    d->retencao.registros.emplace_back(leitura);
    ++d->retencao.leituras;
    publicaRetencao();
}

void BancoLeituras::guarda(const RegistroTroca &troca)
{
    d->retencao.registros.emplace_back(troca);
    publicaRetencao();
}

void BancoLeituras::agendaTentativa()
{
    if (!d->tentativa) {
        if (!d->relogio) {
            d->relogioProprio = std::make_unique<SystemClock>();
            d->relogio = d->relogioProprio.get();
        }
        d->tentativa = d->relogio->createTimer(this);
        connect(d->tentativa, &ClockTimer::timeout, this, &BancoLeituras::tentaDeNovo);
    }
    Retencao &r = d->retencao;
    r.pausaMs = r.pausaMs == 0 ? kPausaInicialMs : std::min(r.pausaMs * 2, kPausaMaximaMs);
    d->tentativa->start(r.pausaMs);
}

void BancoLeituras::tentaDeNovo()
{
    Retencao &r = d->retencao;
    if (!r.ativa)
        return;
    // The same file, proved again: a file found damaged now gives a new one beside it.
    const QString caminho = r.caminho;
    const bool avisada = d->falhaAvisada;
    const QString danificado = d->danificado;
    const AberturaLeituras a = abre(caminho);
    d->falhaAvisada = avisada;
    if (d->danificado.isEmpty())
        d->danificado = danificado;
    r.caminho = caminho;
    if (!a.aberto()) {
        agendaTentativa();
        return;
    }
    // Failed writes may have left frames in the "-wal" that nothing reuses before a checkpoint:
    // on a disk that was full, that is the space the kept records need.
    consolida();
    d->esvaziando = true;
    while (!r.registros.empty()) {
        const Retencao::Registro &registro = r.registros.front();
        bool ok = false;
        if (const auto *l = std::get_if<LeituraVariaveis>(&registro))
            ok = gravaLeiturasAgora({*l}).has_value();
        else if (const auto *p = std::get_if<LeituraParametros>(&registro))
            ok = gravaParametrosAgora(*p).has_value();
        else
            ok = gravaTrocaAgora(std::get<RegistroTroca>(registro)).has_value();
        if (!ok)
            break;
        if (ehLeitura(registro))
            --r.leituras;
        r.registros.pop_front();
        publicaRetencao();
        // Each record is a transaction of its own, and their pages pile up in the "-wal" until a
        // checkpoint: on a disk that was full they may not fit there all at once.
        if (QFileInfo(caminho + QStringLiteral("-wal")).size() > kWalMaximoBytes)
            consolida();
    }
    d->esvaziando = false;
    if (!r.registros.empty() || !d->aberto) {
        // Failed again part way: the file is closed, the rest waits for the next try.
        if (d->aberto)
            fecha();
        agendaTentativa();
        return;
    }
    r.ativa = false;
    r.pausaMs = 0;
    d->falhaAvisada = false; // all written: the next failure is a new one, said again
    publicaRetencao();
}

void BancoLeituras::publicaRetencao()
{
    Retencao &r = d->retencao;
    while (qsizetype(r.registros.size()) > kMaxRetidos) {
        if (ehLeitura(r.registros.front()))
            --r.leituras;
        r.registros.pop_front();
        ++r.descartadas;
    }
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QString texto = r.registros.empty() && !r.ativa
                        ? QStringLiteral("Leituras gravadas")
                        : QStringLiteral("Leituras: %1 aguardando gravação").arg(brasil.toString(r.leituras));
    if (r.descartadas > 0)
        texto += r.descartadas == 1 ? QStringLiteral(" (1 descartada)")
                                    : QStringLiteral(" (%1 descartadas)").arg(brasil.toString(r.descartadas));
    if (texto == r.estado)
        return;
    r.estado = texto;
    Q_EMIT estadoGravacaoMudou(texto);
}
