#pragma once
// The readings database's schema, one statement per entry, in the order they run. A database
// whose user_version is below kVersaoEsquema is upgraded step by step; one above it was written
// by a newer program and is opened beside, never changed. Core layer (QtCore only).

#include <array>
#include <span>

constexpr int kVersaoEsquema = 6;

// Version 1. Times are UTC milliseconds; a missing number is NULL. leitura.id and troca.id are
// local sequence numbers that only grow (AUTOINCREMENT: never reused, even after a delete), so a
// forwarder can send rows "after the last id it sent".
inline constexpr std::array kEsquemaV1 = {
    "CREATE TABLE estacao(id INTEGER PRIMARY KEY, arquivo TEXT NOT NULL, letra TEXT NOT NULL, "
    "ident TEXT NOT NULL, UNIQUE(arquivo, letra, ident))",
    // One row per display item as configured: a changed line is a new item, so history keeps the
    // title, unit, position and kind it was read with.
    "CREATE TABLE item(id INTEGER PRIMARY KEY, estacao INTEGER NOT NULL REFERENCES estacao(id), "
    "titulo TEXT, unidade TEXT, posicao INTEGER, forma INTEGER, linha TEXT NOT NULL, UNIQUE(estacao, linha))",
    // tipo: 0 variables, 1 parameters.
    "CREATE TABLE leitura(id INTEGER PRIMARY KEY AUTOINCREMENT, estacao INTEGER NOT NULL REFERENCES estacao(id), "
    "instante INTEGER NOT NULL, tipo INTEGER NOT NULL)",
    "CREATE INDEX leitura_estacao_instante ON leitura(estacao, tipo, instante)",
    // Keyed by item first: a series of one item is one range of the key.
    "CREATE TABLE valor(item INTEGER NOT NULL, leitura INTEGER NOT NULL, bruto TEXT, texto TEXT, numero REAL, "
    "PRIMARY KEY(item, leitura)) WITHOUT ROWID",
    "CREATE TABLE parametro(leitura INTEGER NOT NULL, indice INTEGER NOT NULL, titulo TEXT, valor TEXT, "
    "PRIMARY KEY(leitura, indice)) WITHOUT ROWID",
    // tipo: TipoTroca; resultado: ResultadoTroca; codigo: the modem's answer of a failed dial.
    "CREATE TABLE troca(id INTEGER PRIMARY KEY AUTOINCREMENT, estacao INTEGER REFERENCES estacao(id), "
    "instante INTEGER NOT NULL, duracao INTEGER NOT NULL, tipo INTEGER NOT NULL, comando TEXT, enviado BLOB, "
    "recebido BLOB, resultado INTEGER NOT NULL, codigo TEXT)",
    "CREATE INDEX troca_estacao ON troca(estacao, id)",
};

// Version 2: the collection round's report, one row per station file per round. ronda is the
// round's start (its rows share it), ordem the file's place in it from 1; the station is kept by
// its key's texts, since a file that gave none (missing, unreadable, busy before any reading)
// has no station row; desfecho is the report's word ("lida", "ocupada", ...); alarmes one per line.
inline constexpr std::array kEsquemaV2 = {
    "CREATE TABLE ronda(id INTEGER PRIMARY KEY AUTOINCREMENT, ronda INTEGER NOT NULL, ordem INTEGER NOT NULL, "
    "arquivo TEXT NOT NULL, letra TEXT, ident TEXT, inicio INTEGER, fim INTEGER, tentativas INTEGER NOT NULL, "
    "desfecho TEXT NOT NULL, detalhe TEXT, alarmes TEXT, UNIQUE(ronda, ordem))",
};

// Version 3: alarms. tipo: TipoAlarme; an item's alarm names its item row and keeps its title and
// stored line (the line finds it again when the item row is not there yet); a station's alarm has
// neither. fim, reconhecido: UTC ms, NULL while active or not acknowledged; reconhecido_por: the
// system user; leitura_inicio, leitura_fim: the readings that began and ended it, when readings did.
inline constexpr std::array kEsquemaV3 = {
    "CREATE TABLE alarme(id INTEGER PRIMARY KEY AUTOINCREMENT, estacao INTEGER NOT NULL REFERENCES estacao(id), "
    "tipo INTEGER NOT NULL, item INTEGER REFERENCES item(id), titulo TEXT, linha TEXT NOT NULL, texto TEXT NOT NULL, "
    "inicio INTEGER NOT NULL, fim INTEGER, reconhecido INTEGER, reconhecido_por TEXT, leitura_inicio INTEGER, "
    "leitura_fim INTEGER)",
    // The active ones are few and asked for at every glance.
    "CREATE INDEX alarme_ativo ON alarme(estacao, tipo, linha) WHERE fim IS NULL",
};

// Version 4: the interval (ms) timed reading was set to when it took the reading, NULL for a
// manual reading or a round's: the trend window's gaps follow the interval of each stretch.
inline constexpr std::array kEsquemaV4 = {
    "ALTER TABLE leitura ADD COLUMN intervalo INTEGER",
};

// Version 5: each alarm row's place in the order of its changes (begun, ended, acknowledged), so
// that the forwarder sends "what changed after the last change it sent", and sends a change made
// after the first sending too. The triggers give every write its number, whoever makes it; rows
// older than the upgrade take theirs from their ids.
inline constexpr std::array kEsquemaV5 = {
    "ALTER TABLE alarme ADD COLUMN mudanca INTEGER",
    "UPDATE alarme SET mudanca = id",
    "CREATE INDEX alarme_mudanca ON alarme(mudanca)",
    "CREATE TRIGGER alarme_insere AFTER INSERT ON alarme BEGIN "
    "UPDATE alarme SET mudanca = (SELECT coalesce(max(mudanca), 0) + 1 FROM alarme) WHERE id = NEW.id; END",
    "CREATE TRIGGER alarme_muda AFTER UPDATE OF fim, leitura_fim, reconhecido, reconhecido_por ON alarme BEGIN "
    "UPDATE alarme SET mudanca = (SELECT coalesce(max(mudanca), 0) + 1 FROM alarme) WHERE id = NEW.id; END",
};

// Version 6: each item's numbers rolled up per bucket of `passo` ms (kPassosAgregado, agregados.h),
// aligned on UTC: readings with and without a number, sum, lowest, highest, first and last number
// (t_primeiro, t_ultimo: their ms from the bucket's start), and the longest timed reading interval
// among them. Written with the values, in their transaction. A file that had readings before gets
// them rolled up once, in the background: `agregacao` says which reading ids it still owes
// (feito_ate < id <= pendente_ate); every reading past pendente_ate is rolled up as it is written.
inline constexpr std::array kEsquemaV6 = {
    "CREATE TABLE agregado(item INTEGER NOT NULL, passo INTEGER NOT NULL, inicio INTEGER NOT NULL, "
    "contagem INTEGER NOT NULL, nulos INTEGER NOT NULL, soma REAL, minimo REAL, maximo REAL, primeiro REAL, "
    "t_primeiro INTEGER, ultimo REAL, t_ultimo INTEGER, intervalo INTEGER NOT NULL, "
    "PRIMARY KEY(item, passo, inicio)) WITHOUT ROWID",
    "CREATE TABLE agregacao(pendente_ate INTEGER NOT NULL, feito_ate INTEGER NOT NULL)",
    "INSERT INTO agregacao SELECT coalesce(max(id), 0), 0 FROM leitura",
};

// Every step in order: entry n takes a file from version n to n + 1.
inline constexpr std::array<std::span<const char *const>, kVersaoEsquema> kPassosEsquema = {
    kEsquemaV1, kEsquemaV2, kEsquemaV3, kEsquemaV4, kEsquemaV5, kEsquemaV6,
};
