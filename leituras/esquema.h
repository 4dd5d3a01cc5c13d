#pragma once
// The readings database's schema, one statement per entry, in the order they run. A database
// whose user_version is below kVersaoEsquema is upgraded step by step; one above it was written
// by a newer program and is opened beside, never changed. Core layer (QtCore only).

#include <array>

constexpr int kVersaoEsquema = 1;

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
    // tipo: TipoRegistro; resultado: ResultadoTroca; codigo: the modem's answer of a failed dial.
    "CREATE TABLE troca(id INTEGER PRIMARY KEY AUTOINCREMENT, estacao INTEGER REFERENCES estacao(id), "
    "instante INTEGER NOT NULL, duracao INTEGER NOT NULL, tipo INTEGER NOT NULL, comando TEXT, enviado BLOB, "
    "recebido BLOB, resultado INTEGER NOT NULL, codigo TEXT)",
    "CREATE INDEX troca_estacao ON troca(estacao, id)",
};
