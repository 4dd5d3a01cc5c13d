#include "servidor/esquemaservidor.h"

#include "servidor/conexaoservidor.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Step n takes the schema from version n - 1 to n. Never edit a step that has shipped: add one.
const char *const kPassos[] = {
    // 1: stations, items, programs, readings and their values.
    R"(
CREATE TABLE qlm.programa (
    programa integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    uuid uuid NOT NULL,
    banco text NOT NULL,
    leitura_enviada bigint NOT NULL DEFAULT 0,
    visto timestamptz NOT NULL DEFAULT now(),
    UNIQUE (uuid, banco));
CREATE TABLE qlm.estacao (
    estacao bigint PRIMARY KEY,
    arquivo text NOT NULL,
    letra text NOT NULL,
    ident text NOT NULL);
CREATE TABLE qlm.item (
    estacao bigint NOT NULL,
    item bigint NOT NULL,
    titulo text,
    unidade text,
    posicao integer,
    forma integer,
    linha text NOT NULL,
    PRIMARY KEY (estacao, item));
CREATE TABLE qlm.leitura (
    estacao bigint NOT NULL,
    instante timestamptz NOT NULL,
    programa integer NOT NULL,
    leitura bigint NOT NULL,
    tipo smallint NOT NULL,
    PRIMARY KEY (estacao, programa, leitura, instante)) PARTITION BY RANGE (instante);
CREATE INDEX ON qlm.leitura (estacao, instante);
CREATE TABLE qlm.valor (
    estacao bigint NOT NULL,
    item bigint NOT NULL,
    instante timestamptz NOT NULL,
    programa integer NOT NULL,
    leitura bigint NOT NULL,
    numero double precision,
    texto text,
    bruto text,
    PRIMARY KEY (estacao, item, instante, programa, leitura)) PARTITION BY RANGE (instante);
CREATE TABLE qlm.parametro (
    estacao bigint NOT NULL,
    programa integer NOT NULL,
    leitura bigint NOT NULL,
    indice integer NOT NULL,
    instante timestamptz NOT NULL,
    titulo text,
    valor text,
    PRIMARY KEY (estacao, programa, leitura, indice));
CREATE FUNCTION qlm.garante_meses(de timestamptz, ate timestamptz) RETURNS void LANGUAGE plpgsql AS $f$
DECLARE
    mes timestamp := date_trunc('month', de AT TIME ZONE 'UTC');
    tabela text;
    particao text;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('qlm.garante_meses'));
    WHILE mes <= ate AT TIME ZONE 'UTC' LOOP
        FOR tabela IN SELECT c.relname FROM pg_partitioned_table p
                JOIN pg_class c ON c.oid = p.partrelid
                JOIN pg_namespace n ON n.oid = c.relnamespace
                WHERE n.nspname = 'qlm' LOOP
            particao := tabela || '_' || to_char(mes, 'YYYY_MM');
            IF to_regclass(format('qlm.%I', particao)) IS NULL THEN
                EXECUTE format('CREATE TABLE qlm.%I PARTITION OF qlm.%I FOR VALUES FROM (%L) TO (%L)',
                               particao, tabela, mes AT TIME ZONE 'UTC', (mes + interval '1 month') AT TIME ZONE 'UTC');
            END IF;
        END LOOP;
        mes := mes + interval '1 month';
    END LOOP;
END
$f$;
)",
    // 2: the journal of exchanges.
    R"(
ALTER TABLE qlm.programa ADD COLUMN troca_enviada bigint NOT NULL DEFAULT 0;
CREATE TABLE qlm.troca (
    estacao bigint NOT NULL,
    instante timestamptz NOT NULL,
    programa integer NOT NULL,
    troca bigint NOT NULL,
    duracao integer NOT NULL,
    tipo smallint NOT NULL,
    comando text,
    enviado bytea,
    recebido bytea,
    resultado smallint NOT NULL,
    codigo text,
    PRIMARY KEY (estacao, programa, troca, instante)) PARTITION BY RANGE (instante);
)",
    // 3: alarms, one row per (program, local alarm), changed in place when it ends or is
    // acknowledged; mudanca is the program's local order of changes (alarme_enviado its mark), so
    // an older state sent again never overwrites a newer one. Few rows: not partitioned.
    R"(
ALTER TABLE qlm.programa ADD COLUMN alarme_enviado bigint NOT NULL DEFAULT 0;
CREATE TABLE qlm.alarme (
    estacao bigint NOT NULL,
    programa integer NOT NULL,
    alarme bigint NOT NULL,
    tipo smallint NOT NULL,
    item bigint,
    titulo text,
    linha text NOT NULL,
    texto text NOT NULL,
    inicio timestamptz NOT NULL,
    fim timestamptz,
    reconhecido timestamptz,
    reconhecido_por text,
    leitura_inicio bigint,
    leitura_fim bigint,
    mudanca bigint NOT NULL,
    PRIMARY KEY (estacao, programa, alarme));
CREATE INDEX alarme_ativo ON qlm.alarme (estacao, inicio) WHERE fim IS NULL;
)",
    // 4: each item's numbers rolled up per minute and per hour (leituras/agregados.h), computed here
    // from the values as they are inserted: a statement trigger over the rows the statement really
    // inserted (a COPY's, or an INSERT's past ON CONFLICT DO NOTHING), in its transaction, so a
    // value counts once whichever program sent it and however often. inicio: the bucket's start,
    // UTC ms; t_primeiro, t_ultimo: ms from it. The values already here are rolled up by the step,
    // with inserts held back until it commits.
    R"(
CREATE TABLE qlm.agregado (
    estacao bigint NOT NULL,
    item bigint NOT NULL,
    passo integer NOT NULL,
    inicio bigint NOT NULL,
    contagem bigint NOT NULL,
    nulos bigint NOT NULL,
    soma double precision,
    minimo double precision,
    maximo double precision,
    primeiro double precision,
    t_primeiro bigint,
    ultimo double precision,
    t_ultimo bigint,
    PRIMARY KEY (estacao, item, passo, inicio));
CREATE FUNCTION qlm.agrega_valores() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
    {agrega:novos}
    RETURN NULL;
END
$f$;
CREATE TRIGGER valor_agrega AFTER INSERT ON qlm.valor REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION qlm.agrega_valores();
LOCK TABLE qlm.valor IN SHARE MODE;
{agrega:qlm.valor}
)",
};
static_assert(std::size(kPassos) == kVersaoEsquemaServidor);

// The buckets of the values in `origem` merged into qlm.agregado (the merge of Agregado::junta).
constexpr auto kAgrega = R"(INSERT INTO qlm.agregado AS a (estacao, item, passo, inicio, contagem, nulos, soma, minimo,
        maximo, primeiro, t_primeiro, ultimo, t_ultimo)
    SELECT estacao, item, passo, inicio, count(numero), count(*) - count(numero), sum(numero), min(numero),
        max(numero), (array_agg(numero ORDER BY t, leitura) FILTER (WHERE numero IS NOT NULL))[1],
        min(t) FILTER (WHERE numero IS NOT NULL) - inicio,
        (array_agg(numero ORDER BY t DESC, leitura DESC) FILTER (WHERE numero IS NOT NULL))[1],
        max(t) FILTER (WHERE numero IS NOT NULL) - inicio
    FROM (SELECT v.estacao, v.item, v.leitura, v.numero, v.t, p.passo, v.t - ((v.t % p.passo) + p.passo) % p.passo AS inicio
          FROM (SELECT estacao, item, leitura, numero, CAST(round(extract(epoch FROM instante) * 1000) AS bigint) AS t
                FROM {origem}) v
          CROSS JOIN (VALUES (60000), (3600000)) AS p(passo)) b
    GROUP BY estacao, item, passo, inicio
    ON CONFLICT (estacao, item, passo, inicio) DO UPDATE SET
        contagem = a.contagem + excluded.contagem,
        nulos = a.nulos + excluded.nulos,
        soma = CASE WHEN excluded.contagem = 0 THEN a.soma WHEN a.contagem = 0 THEN excluded.soma
                    ELSE a.soma + excluded.soma END,
        minimo = CASE WHEN excluded.contagem = 0 THEN a.minimo WHEN a.contagem = 0 THEN excluded.minimo
                      ELSE least(a.minimo, excluded.minimo) END,
        maximo = CASE WHEN excluded.contagem = 0 THEN a.maximo WHEN a.contagem = 0 THEN excluded.maximo
                      ELSE greatest(a.maximo, excluded.maximo) END,
        primeiro = CASE WHEN excluded.contagem > 0 AND (a.contagem = 0 OR excluded.t_primeiro < a.t_primeiro)
                        THEN excluded.primeiro ELSE a.primeiro END,
        t_primeiro = CASE WHEN excluded.contagem > 0 AND (a.contagem = 0 OR excluded.t_primeiro < a.t_primeiro)
                          THEN excluded.t_primeiro ELSE a.t_primeiro END,
        ultimo = CASE WHEN excluded.contagem > 0 AND (a.contagem = 0 OR excluded.t_ultimo >= a.t_ultimo)
                      THEN excluded.ultimo ELSE a.ultimo END,
        t_ultimo = CASE WHEN excluded.contagem > 0 AND (a.contagem = 0 OR excluded.t_ultimo >= a.t_ultimo)
                        THEN excluded.t_ultimo ELSE a.t_ultimo END;)";

// Step n's SQL, with the rollups' statement where it names its source.
QString passo(int n)
{
    QString sql = QString::fromUtf8(kPassos[n - 1]);
    for (const char *origem : {"novos", "qlm.valor"}) {
        sql.replace(QStringLiteral("{agrega:%1}").arg(QLatin1String(origem)),
                    QString::fromUtf8(kAgrega).replace(QStringLiteral("{origem}"), QLatin1String(origem)));
    }
    return sql;
}

bool executa(QSqlQuery &q, const QString &sql, QString *erro)
{
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = motivoErro(q.lastError());
    return false;
}

} // namespace

int versaoEsquemaServidor(QSqlDatabase &db, QString *erro)
{
    QSqlQuery q(db);
    if (!executa(q, QStringLiteral("SELECT to_regclass('qlm.esquema') IS NOT NULL"), erro) || !q.next())
        return -1;
    if (!q.value(0).toBool())
        return 0;
    if (!executa(q, QStringLiteral("SELECT versao FROM qlm.esquema"), erro) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool garanteEsquemaServidor(QSqlDatabase &db, QString *erro, int ate)
{
    if (!db.transaction()) {
        if (erro)
            *erro = motivoErro(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    // The lock's key is an arbitrary constant of this program; it ends with the transaction.
    const bool ok = [&] {
        if (!executa(q, QStringLiteral("SELECT pg_advisory_xact_lock(7158000001)"), erro))
            return false;
        const int versao = versaoEsquemaServidor(db, erro);
        if (versao < 0)
            return false;
        if (versao > kVersaoEsquemaServidor) {
            if (erro)
                *erro = QStringLiteral("o esquema qlm do servidor (versão %1) é mais novo que o deste programa (%2)")
                            .arg(versao)
                            .arg(kVersaoEsquemaServidor);
            return false;
        }
        if (versao >= ate)
            return true;
        if (versao == 0 && !executa(q,
                                    QStringLiteral("CREATE SCHEMA IF NOT EXISTS qlm; "
                                                   "CREATE TABLE qlm.esquema (versao integer NOT NULL); "
                                                   "INSERT INTO qlm.esquema VALUES (0)"),
                                    erro))
            return false;
        for (int n = versao + 1; n <= ate; ++n) {
            if (!executa(q, passo(n), erro))
                return false;
        }
        q.prepare(QStringLiteral("UPDATE qlm.esquema SET versao = ?"));
        q.addBindValue(ate);
        if (!q.exec()) {
            if (erro)
                *erro = motivoErro(q.lastError());
            return false;
        }
        return true;
    }();
    if (!ok) {
        // A connection the server dropped has no transaction left to end.
        if (db.isOpen())
            db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (erro)
            *erro = motivoErro(db.lastError());
        return false;
    }
    return true;
}

bool garanteMeses(QSqlDatabase &db, qint64 deMs, qint64 ateMs, QString *erro)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT qlm.garante_meses(timestamptz 'epoch' + CAST(? AS bigint) * interval '1 ms', "
                             "timestamptz 'epoch' + CAST(? AS bigint) * interval '1 ms')"));
    q.addBindValue(deMs);
    q.addBindValue(ateMs);
    if (q.exec())
        return true;
    if (erro)
        *erro = motivoErro(q.lastError());
    return false;
}
