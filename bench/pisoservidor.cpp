/*
 * Copies a local SQLite readings file into the server's tables through libpq and times only the
 * transfer. encaminhaPiso pages the readings by id. For each batch it fills two Copia buffers in
 * PostgreSQL's binary COPY format, one for the readings and one for every item's values in the
 * batch's id range. It then sends both with copia and moves the program's mark with pg, all in one
 * transaction. Copia only appends to its buffer; copia streams a finished buffer and drains the
 * server's results.
 */
#include "pisoservidor.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr std::int64_t kEpocaPgMs = 946684800000; // binary timestamps count from 2000-01-01 UTC

// A binary COPY's data, written in place into one buffer reserved for the batch.
class Copia
{
public:
    // The vector is sized, not only reserved, to reserva bytes, and m_n counts the bytes in use;
    // callers pass at least 64, more than the 19-byte header written here.
    explicit Copia(std::size_t reserva) : m_dados(reserva)
    {
        // The fixed 19-byte header that every binary COPY stream begins with; rows follow it
        // directly.
        std::memcpy(m_dados.data(), "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19);
        m_n = 19;
    }
    // Room for n more bytes.
    void garante(std::size_t n)
    {
        // Growing to at least double keeps a long run of small appends at amortised constant cost;
        // e.g. size 64 with m_n 60 and n 12 becomes 128.
        if (m_n + n > m_dados.size())
            m_dados.resize(std::max(m_dados.size() * 2, m_n + n));
    }
    // Binary COPY is big-endian, so every integer is byte-swapped before it is appended; this
    // assumes a little-endian host.
    void i16(std::int16_t v) { escreve(__builtin_bswap16(std::uint16_t(v))); }
    void i32(std::int32_t v) { escreve(__builtin_bswap32(std::uint32_t(v))); }
    // A non-null int8 field is its length 8 and then the value, 12 bytes in all.
    void campo64(std::int64_t v)
    {
        i32(8);
        escreve(__builtin_bswap64(std::uint64_t(v)));
    }
    void campoF64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        i32(8);
        escreve(__builtin_bswap64(bits));
    }
    // A text column of SQLite's, NULs dropped (PostgreSQL's text cannot hold them).
    void campoTexto(sqlite3_stmt *st, int coluna)
    {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, coluna));
        if (!t) {
            i32(-1);
            return;
        }
        // Read after sqlite3_column_text so the count matches the UTF-8 text just fetched.
        const std::size_t n = std::size_t(sqlite3_column_bytes(st, coluna));
        // Room for the length and the text is made first, so the pointer inicio stays valid and
        // the later i32 never reallocates.
        garante(4 + n);
        char *inicio = m_dados.data() + m_n + 4;
        std::size_t escritos = n;
        // Only a text holding a NUL is copied byte by byte; e.g. "a\0b" with n 3 is written as
        // "ab" with length 2.
        if (std::memchr(t, 0, n)) {
            escritos = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (t[i])
                    inicio[escritos++] = t[i];
            }
        } else {
            std::memcpy(inicio, t, n);
        }
        // The length lands in the four bytes left free before the text, and only then does m_n
        // move past the text.
        i32(std::int32_t(escritos));
        m_n += escritos;
    }
    // A field count of -1 is the stream's trailer and must follow the last row.
    void fim() { i16(-1); }
    const char *dados() const { return m_dados.data(); }
    std::size_t tamanho() const { return m_n; }

private:
    template <typename T> void escreve(T v)
    {
        garante(sizeof v);
        std::memcpy(m_dados.data() + m_n, &v, sizeof v);
        m_n += sizeof v;
    }
    std::vector<char> m_dados;
    std::size_t m_n = 0;
};

bool pg(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "floor: %s: %s\n", sql, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// True only if the COPY opened, every chunk was queued, it ended cleanly and every result was a
// command success.
bool copia(PGconn *c, const char *sql, const Copia &dados)
{
    PGresult *inicio = PQexec(c, sql);
    const bool aberta = PQresultStatus(inicio) == PGRES_COPY_IN;
    if (!aberta)
        std::fprintf(stderr, "floor: %s: %s\n", sql, PQresultErrorMessage(inicio));
    PQclear(inicio);
    if (!aberta)
        return false;
    // PQputCopyData takes an int length, so the buffer goes in 1 MiB chunks: 2.5 MiB is sent as 1,
    // 1 and 0.5 MiB.
    constexpr std::size_t kBloco = 1 << 20;
    bool ok = true;
    for (std::size_t i = 0; ok && i < dados.tamanho(); i += kBloco)
        ok = PQputCopyData(c, dados.dados() + i, int(std::min(kBloco, dados.tamanho() - i))) == 1;
    // A non-null message makes the server abort the COPY instead of keeping its rows.
    ok = PQputCopyEnd(c, ok ? nullptr : "interrompido") == 1 && ok;
    // Results are drained until null; the connection takes no new command before that.
    while (PGresult *r = PQgetResult(c)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "floor: %s: %s\n", sql, PQresultErrorMessage(r));
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

double agoraMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Leitura
{
    std::int64_t id, estacao, instante;
    int tipo;
};
struct Item
{
    std::int64_t id, estacao;
};
} // namespace

// Items are listed once. Readings are then taken in keyset pages, each asking for ids above the
// last one sent, so every page is one indexed range read.
double encaminhaPiso(const std::string &arquivo, const std::string &conninfo, int porLote, long long *valores)
{
    *valores = 0;
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 can hand back a handle even on failure, so it is closed either way.
    if (sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    PGconn *c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "floor: %s\n", PQerrorMessage(c));
        PQfinish(c);
        sqlite3_close(db);
        return -1;
    }
    int programa = 0;
    {
        // If the insert fails, programa stays 0 and ok becomes false below.
        PGresult *r = PQexec(c, "INSERT INTO qlm.programa (uuid, banco) VALUES (gen_random_uuid(), 'piso') "
                                "RETURNING programa");
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            programa = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    sqlite3_stmt *selLeituras = nullptr, *selValores = nullptr, *selItens = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, estacao, instante, tipo FROM leitura WHERE id > ? ORDER BY id LIMIT ?", -1,
                       &selLeituras, nullptr);
    sqlite3_prepare_v2(db, "SELECT leitura, numero, texto, bruto FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?",
                       -1, &selValores, nullptr);
    sqlite3_prepare_v2(db, "SELECT id, estacao FROM item ORDER BY id", -1, &selItens, nullptr);
    bool ok = programa > 0 && selLeituras && selValores && selItens;

    // Opening, connecting and preparing fall outside the timing; listing the items falls inside
    // it.
    const double t0 = agoraMs();
    std::vector<Item> itens;
    while (ok && sqlite3_step(selItens) == SQLITE_ROW)
        itens.push_back({sqlite3_column_int64(selItens, 0), sqlite3_column_int64(selItens, 1)});
    std::vector<Leitura> lote;
    // With porLote 1000, after a page of ids 1 to 1000 the next page asks for id > 1000.
    std::int64_t depois = 0;
    char marca[160];
    while (ok) {
        lote.clear();
        sqlite3_bind_int64(selLeituras, 1, depois);
        sqlite3_bind_int(selLeituras, 2, porLote);
        while (sqlite3_step(selLeituras) == SQLITE_ROW) {
            lote.push_back({sqlite3_column_int64(selLeituras, 0), sqlite3_column_int64(selLeituras, 1),
                            sqlite3_column_int64(selLeituras, 2), sqlite3_column_int(selLeituras, 3)});
        }
        sqlite3_reset(selLeituras);
        // An empty page means every reading was sent, and ok stays true.
        if (lote.empty())
            break;
        // A reading row takes 52 bytes: 2 for the count, three 12-byte int8 fields, 8 for the int4
        // and 6 for the int2. So 60 leaves margin, and 64 covers the header and the 2-byte
        // trailer.
        Copia copiaLeituras(lote.size() * 60 + 64);
        for (const Leitura &l : lote) {
            copiaLeituras.i16(5);
            copiaLeituras.campo64(l.estacao);
            // Milliseconds since 1970 become microseconds since 2000: instante 946684801500 gives
            // 1500000.
            copiaLeituras.campo64((l.instante - kEpocaPgMs) * 1000);
            copiaLeituras.i32(4);
            copiaLeituras.i32(programa);
            copiaLeituras.campo64(l.id);
            copiaLeituras.i32(2);
            copiaLeituras.i16(std::int16_t(l.tipo));
        }
        copiaLeituras.fim();
        // About 100 bytes a value; the buffer grows only past that.
        Copia copiaValores(lote.size() * itens.size() * 100 + 64);
        // The batch is ordered by id, so its front and back bound the range each item's values are
        // read from.
        for (const Item &it : itens) {
            sqlite3_bind_int64(selValores, 1, it.id);
            sqlite3_bind_int64(selValores, 2, lote.front().id);
            sqlite3_bind_int64(selValores, 3, lote.back().id);
            auto pos = lote.begin();
            while (sqlite3_step(selValores) == SQLITE_ROW) {
                const std::int64_t leitura = sqlite3_column_int64(selValores, 0);
                // pos only moves forward, pairing each value with its reading in the sorted batch
                // to take that reading's instant; values whose reading is not in the batch are
                // skipped.
                while (pos != lote.end() && pos->id < leitura)
                    ++pos;
                if (pos == lote.end() || pos->id != leitura)
                    continue;
                // The fixed part of a value row is made room for at once: 70 bytes for the count,
                // four int8 fields, the int4 and the float8. The texts make their own room.
                copiaValores.garante(2 + 4 * 12 + 8 + 12);
                copiaValores.i16(8);
                copiaValores.campo64(it.estacao);
                copiaValores.campo64(it.id);
                copiaValores.campo64((pos->instante - kEpocaPgMs) * 1000);
                copiaValores.i32(4);
                copiaValores.i32(programa);
                copiaValores.campo64(leitura);
                if (sqlite3_column_type(selValores, 1) == SQLITE_NULL)
                    copiaValores.i32(-1);
                else
                    copiaValores.campoF64(sqlite3_column_double(selValores, 1));
                copiaValores.campoTexto(selValores, 2);
                copiaValores.campoTexto(selValores, 3);
                ++*valores;
            }
            sqlite3_reset(selValores);
        }
        copiaValores.fim();
        // GREATEST keeps the mark from moving back. The text holds only integers and stays under
        // 160 bytes even with the widest ones.
        std::snprintf(marca, sizeof marca,
                      "UPDATE qlm.programa SET leitura_enviada = GREATEST(leitura_enviada, %lld), visto = now() "
                      "WHERE programa = %d",
                      static_cast<long long>(lote.back().id), programa);
        // The first failing step leaves the later ones unsent and ends the loop; COMMIT goes only
        // after both COPYs and the mark.
        ok = pg(c, "BEGIN") &&
             copia(c, "COPY qlm.leitura (estacao, instante, programa, leitura, tipo) FROM STDIN (FORMAT binary)",
                   copiaLeituras) &&
             copia(c,
                   "COPY qlm.valor (estacao, item, instante, programa, leitura, numero, texto, bruto) FROM STDIN "
                   "(FORMAT binary)",
                   copiaValores) &&
             pg(c, marca) && pg(c, "COMMIT");
        depois = lote.back().id;
    }
    const double ms = agoraMs() - t0;
    sqlite3_finalize(selLeituras);
    sqlite3_finalize(selValores);
    sqlite3_finalize(selItens);
    sqlite3_close(db);
    PQfinish(c);
    return ok ? ms : -1;
}
