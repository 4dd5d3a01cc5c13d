/*
 * Sets up a SQLite file for the readings schema, writes synthetic readings into it, reads one
 * item's series back and exports a station's readings as a semicolon-separated CSV, timing each
 * step in milliseconds. BancoPiso owns the connection, and the three free functions work on its
 * handle through db(). ingestPiso's item and reading ids are what tie the valor table to the item
 * and leitura tables that seriePiso and exportaPiso join on. Values are generated by valorPiso
 * from their indices, and their texts are built before the clock starts, so only the database work
 * is timed.
 */
#include "pisoleituras.h"

#include "leituras/esquema.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
// Runs statements that return no rows; on failure it prints the statement with SQLite's message
// and returns false, so callers can chain calls with && and stop at the first failure.
bool executa(sqlite3 *db, const char *sql)
{
    char *erro = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &erro) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "floor: %s: %s\n", sql, erro ? erro : "?");
    sqlite3_free(erro);
    return false;
}

// SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times, as the loop
// statements here are. On failure it prints the message and returns null.
sqlite3_stmt *prepara(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "floor: %s: %s\n", sql, sqlite3_errmsg(db));
    return st;
}

// Builds one INSERT of `linhas` rows of five placeholders each, so 32 gives 160 parameters; OR
// IGNORE skips rows whose key already exists.
std::string insereValores(int linhas)
{
    std::string sql = "INSERT OR IGNORE INTO valor(item, leitura, bruto, texto, numero) VALUES (?, ?, ?, ?, ?)";
    for (int i = 1; i < linhas; ++i)
        sql += ", (?, ?, ?, ?, ?)";
    return sql;
}

// Monotonic wall time; only differences between two calls mean anything.
double agoraMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process, all its threads counted.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
} // namespace

// On any failure db() stays null.
BancoPiso::BancoPiso(const std::string &arquivo)
{
    // sqlite3_open_v2 can hand back a handle even when it fails, hence the close before clearing
    // it.
    if (sqlite3_open_v2(arquivo.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_stmt *st = prepara(m_db, "SELECT count(*) FROM sqlite_master");
    // A file with no schema objects counts as new; only a new file gets the page size and the
    // schema.
    const bool novo = st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
    sqlite3_finalize(st);
    // The page size takes effect only before the database has content, so it is set just for a new
    // file. A negative cache_size is in KiB, about 16 MB here. WAL and NORMAL apply on every open.
    bool ok = (!novo || executa(m_db, "PRAGMA page_size=16384")) && executa(m_db, "PRAGMA journal_mode=WAL") &&
              executa(m_db, "PRAGMA synchronous=NORMAL") && executa(m_db, "PRAGMA cache_size=-16000");
    // The schema steps and user_version go in one transaction; the first failing step skips the
    // rest, and the handle is then closed.
    if (ok && novo) {
        ok = executa(m_db, "BEGIN");
        for (const auto &passo : kPassosEsquema) {
            for (const char *sql : passo)
                ok = ok && executa(m_db, sql);
        }
        ok = ok && executa(m_db, ("PRAGMA user_version=" + std::to_string(kVersaoEsquema)).c_str()) &&
             executa(m_db, "COMMIT");
    }
    if (!ok) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

// sqlite3_close_v2 accepts a null handle, so a failed open needs no check here.
BancoPiso::~BancoPiso()
{
    sqlite3_close_v2(m_db);
}

// Gives a value between 50 and 150, rounded to one decimal, for reading k of item i. For example,
// k=0 and i=1 give 100+50·sin(1) = 142.07, stored as 142.1. The same arguments give the same value
// in every run.
double valorPiso(int k, int i)
{
    return std::round((100.0 + 50.0 * std::sin(k / 500.0 + i)) * 10.0) / 10.0;
}

// Writes n readings numbered from primeira, at instants inicio+(primeira+k)*passo, each with one
// value per item, all in one transaction. It returns the wall ms and stores the CPU ms in *cpu, or
// returns -1 on a failed step without touching *cpu.
double ingestPiso(BancoPiso &banco, int itens, int primeira, int n, std::int64_t inicio, std::int64_t passo,
                  double *cpu)
{
    sqlite3 *db = banco.db();
    // Each value's two texts, in item-major order as they are written, in one buffer.
    struct Valor
    {
        std::uint32_t bruto, nBruto, texto, nTexto;
    };
    std::string textos;
    textos.reserve(std::size_t(n) * std::size_t(itens) * 12);
    std::vector<Valor> valores;
    valores.reserve(std::size_t(n) * std::size_t(itens));
    for (int i = 0; i < itens; ++i) {
        for (int k = primeira; k < primeira + n; ++k) {
            char b[32];
            const double x = valorPiso(k, i);
            const int nb = std::snprintf(b, sizeof b, "%.1f", x);
            // Offsets rather than pointers, because the buffer may move while it grows; it is
            // complete before any bind refers to it.
            Valor v{std::uint32_t(textos.size()), std::uint32_t(nb), 0, 0};
            textos.append(b, std::size_t(nb));
            v.texto = std::uint32_t(textos.size());
            // Item kinds cycle by i%3. Kind 0 shows the raw text, kind 1 the same with a decimal
            // comma, and kind 2 a word chosen by whether the value exceeds 120.
            if (i % 3 == 0) {
                textos.append(b, std::size_t(nb));
            } else if (i % 3 == 1) {
                for (int c = 0; c < nb; ++c)
                    textos.push_back(b[c] == '.' ? ',' : b[c]);
            } else {
                textos.append(x > 120 ? "Alto" : "Normal");
            }
            v.nTexto = std::uint32_t(textos.size() - v.texto);
            valores.push_back(v);
        }
    }

    const double t0 = agoraMs(), c0 = cpuMs();
    if (!executa(db, "BEGIN"))
        return -1;
    std::vector<std::int64_t> idsItens(static_cast<std::size_t>(itens));
    {
        // Items are inserted with OR IGNORE and then looked up by their linha text. An ignored
        // insert creates no row, so a second run over the same file still finds the existing ids.
        sqlite3_stmt *est =
            prepara(db, "INSERT OR IGNORE INTO estacao(arquivo, letra, ident) VALUES ('/dados/DIA.DAT', 'B', '0001')");
        sqlite3_step(est);
        sqlite3_finalize(est);
        sqlite3_stmt *ins = prepara(db, "INSERT OR IGNORE INTO item(estacao, titulo, unidade, posicao, forma, linha) "
                                        "VALUES (1, ?, ?, ?, ?, ?)");
        sqlite3_stmt *sel = prepara(db, "SELECT id FROM item WHERE estacao = 1 AND linha = ?");
        for (int i = 0; i < itens; ++i) {
            const std::string titulo = "Item " + std::to_string(i + 1);
            const std::string linha = "\"" + titulo + "\"," + std::to_string(i);
            sqlite3_bind_text(ins, 1, titulo.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, i % 3 == 2 ? "" : "m³/h", -1, SQLITE_STATIC);
            sqlite3_bind_int(ins, 3, i + 1);
            sqlite3_bind_int(ins, 4, i % 3);
            sqlite3_bind_text(ins, 5, linha.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            sqlite3_bind_text(sel, 1, linha.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(sel) == SQLITE_ROW)
                idsItens[std::size_t(i)] = sqlite3_column_int64(sel, 0);
            sqlite3_reset(sel);
        }
        sqlite3_finalize(ins);
        sqlite3_finalize(sel);
    }
    std::vector<std::int64_t> idsLeituras(static_cast<std::size_t>(n));
    {
        sqlite3_stmt *ins = prepara(db, "INSERT INTO leitura(estacao, instante, tipo) VALUES (1, ?, 0)");
        for (int k = 0; k < n; ++k) {
            sqlite3_bind_int64(ins, 1, inicio + (primeira + k) * passo);
            if (sqlite3_step(ins) != SQLITE_DONE)
                return -1;
            sqlite3_reset(ins);
            // The id of each new reading, kept at position k to pair with its values.
            idsLeituras[std::size_t(k)] = sqlite3_last_insert_rowid(db);
        }
        sqlite3_finalize(ins);
    }
    constexpr int kLinhas = 32;
    // Values go 32 rows per statement, and the remainder one at a time. For example, 3 items × 100
    // readings are 300 values: 9 statements of 32 rows (288), then 12 single rows.
    sqlite3_stmt *um = prepara(db, insereValores(1).c_str());
    sqlite3_stmt *muitos = prepara(db, insereValores(kLinhas).c_str());
    // Binds value `indice` as row `linha` of st, using parameters c+1 to c+5 with c = linha*5.
    // Values are item-major, so indice/n picks the item and indice%n the reading. SQLITE_STATIC
    // holds because textos is not changed while the statements live.
    const auto liga = [&](sqlite3_stmt *st, int linha, std::size_t indice) {
        const Valor &v = valores[indice];
        const int c = linha * 5;
        sqlite3_bind_int64(st, c + 1, idsItens[indice / std::size_t(n)]);
        sqlite3_bind_int64(st, c + 2, idsLeituras[indice % std::size_t(n)]);
        const char *bruto = textos.data() + v.bruto;
        sqlite3_bind_text(st, c + 3, bruto, int(v.nBruto), SQLITE_STATIC);
        sqlite3_bind_text(st, c + 4, textos.data() + v.texto, int(v.nTexto), SQLITE_STATIC);
        double numero = 0;
        // numero is the raw text parsed as a double, or NULL when it does not parse.
        if (std::from_chars(bruto, bruto + v.nBruto, numero).ec == std::errc())
            sqlite3_bind_double(st, c + 5, numero);
        else
            sqlite3_bind_null(st, c + 5);
    };
    std::size_t i = 0;
    bool ok = true;
    for (; ok && i + kLinhas <= valores.size(); i += kLinhas) {
        for (int k = 0; k < kLinhas; ++k)
            liga(muitos, k, i + std::size_t(k));
        ok = sqlite3_step(muitos) == SQLITE_DONE;
        sqlite3_reset(muitos);
    }
    for (; ok && i < valores.size(); ++i) {
        liga(um, 0, i);
        ok = sqlite3_step(um) == SQLITE_DONE;
        sqlite3_reset(um);
    }
    sqlite3_finalize(um);
    sqlite3_finalize(muitos);
    // Nothing is committed before this point.
    if (!ok || !executa(db, "COMMIT"))
        return -1;
    *cpu = cpuMs() - c0;
    return agoraMs() - t0;
}

// Returns the item's readings of type 0 with instants in [de, ate], both ends included, ordered by
// instant. A NULL numero becomes 0.0 with the flag set, so callers can tell it from a real zero.
// Returns an empty list if the prepare fails.
std::vector<PontoPiso> seriePiso(BancoPiso &banco, std::int64_t item, std::int64_t de, std::int64_t ate)
{
    std::vector<PontoPiso> r;
    sqlite3_stmt *st =
        prepara(banco.db(), "SELECT l.instante, v.numero FROM item i "
                            "JOIN leitura l ON l.estacao = i.estacao AND l.tipo = 0 AND l.instante BETWEEN ?2 AND ?3 "
                            "JOIN valor v ON v.item = i.id AND v.leitura = l.id WHERE i.id = ?1 ORDER BY l.instante");
    if (!st)
        return r;
    sqlite3_bind_int64(st, 1, item);
    sqlite3_bind_int64(st, 2, de);
    sqlite3_bind_int64(st, 3, ate);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const bool nulo = sqlite3_column_type(st, 1) == SQLITE_NULL;
        r.push_back({sqlite3_column_int64(st, 0), nulo ? 0.0 : sqlite3_column_double(st, 1), nulo});
    }
    sqlite3_finalize(st);
    return r;
}

namespace {
// True for an optional sign, at least one digit, and an optional '.' or ',' followed by at least
// one digit. "-12,5" and "7" pass; "-", "1." and "1e3" fail.
bool pareceNumero(const char *t, std::size_t n)
{
    std::size_t i = 0;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    const std::size_t digitos = i;
    while (i < n && t[i] >= '0' && t[i] <= '9')
        ++i;
    if (i == digitos)
        return false;
    if (i == n)
        return true;
    if (t[i] != '.' && t[i] != ',')
        return false;
    const std::size_t decimais = ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9')
        ++i;
    return i == n && i > decimais;
}

// Appends one CSV field to s. It is quoted when it holds ; " CR or LF, with inner quotes doubled.
// Text starting with = + - @ tab or CR that is not a number gets a leading apostrophe, inside the
// quotes: "=A1" becomes '=A1, while "-3,5" is left unchanged.
void textoCsv(std::string &s, const char *t, std::size_t n)
{
    // The t[0] test is needed because strchr also matches the terminator when given a NUL byte.
    const bool formula = n > 0 && std::strchr("=+-@\t\r", t[0]) && t[0] && !pareceNumero(t, n);
    bool aspas = false;
    for (std::size_t i = 0; i < n && !aspas; ++i)
        aspas = t[i] == ';' || t[i] == '"' || t[i] == '\r' || t[i] == '\n';
    if (aspas)
        s.push_back('"');
    if (formula)
        s.push_back('\'');
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] == '"')
            s.push_back('"');
        s.push_back(t[i]);
    }
    if (aspas)
        s.push_back('"');
}
} // namespace

// Writes the station's readings of type 0 in [de, ate] as CSV: a header, then one line per reading
// with one column per item. Returns the elapsed ms, or -1 when no reading is in range or the file
// cannot be opened or closed.
double exportaPiso(BancoPiso &banco, std::int64_t estacao, std::int64_t de, std::int64_t ate,
                   const std::string &destino)
{
    sqlite3 *db = banco.db();
    const double t0 = agoraMs();
    struct Leitura
    {
        std::int64_t id, instante;
    };
    std::vector<Leitura> leituras;
    sqlite3_stmt *st = prepara(db, "SELECT id, instante FROM leitura WHERE estacao = ? AND tipo = 0 "
                                   "AND instante BETWEEN ? AND ? ORDER BY instante, id");
    sqlite3_bind_int64(st, 1, estacao);
    sqlite3_bind_int64(st, 2, de);
    sqlite3_bind_int64(st, 3, ate);
    while (sqlite3_step(st) == SQLITE_ROW)
        leituras.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)});
    sqlite3_finalize(st);
    if (leituras.empty())
        return -1;
    // The lowest and highest reading ids bound every value query below.
    std::int64_t menor = leituras.front().id, maior = menor;
    for (const Leitura &l : leituras) {
        menor = std::min(menor, l.id);
        maior = std::max(maior, l.id);
    }
    struct Coluna
    {
        std::int64_t item;
        bool numerica;
    };
    std::vector<Coluna> colunas;
    // A UTF-8 byte order mark precedes the header.
    std::string saida = "\xEF\xBB\xBF"
                        "Data e hora";
    // Only items with a value somewhere in that id range become columns, ordered by position.
    st = prepara(db, "SELECT i.id, i.titulo, i.unidade, i.forma FROM item i WHERE i.estacao = ? AND EXISTS "
                     "(SELECT 1 FROM valor v WHERE v.item = i.id AND v.leitura BETWEEN ? AND ?) "
                     "ORDER BY i.posicao, i.id");
    sqlite3_bind_int64(st, 1, estacao);
    sqlite3_bind_int64(st, 2, menor);
    sqlite3_bind_int64(st, 3, maior);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto texto = [st](int coluna) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, coluna));
            return t ? std::string(t, std::size_t(sqlite3_column_bytes(st, coluna))) : std::string();
        };
        std::string titulo = texto(1);
        std::string unidade = texto(2);
        const auto ini = unidade.find_first_not_of(' '), fim = unidade.find_last_not_of(' ');
        unidade = ini == std::string::npos ? std::string() : unidade.substr(ini, fim - ini + 1);
        if (!unidade.empty())
            titulo += " (" + unidade + ")";
        saida += ';';
        textoCsv(saida, titulo.data(), titulo.size());
        // Items of forma 2 are text columns; the others print numero whenever it is not NULL.
        colunas.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 3) != 2});
    }
    sqlite3_finalize(st);
    saida += "\r\n";

    std::FILE *f = std::fopen(destino.c_str(), "wb");
    if (!f)
        return -1;
    st = prepara(db, "SELECT leitura, texto, numero FROM valor WHERE item = ? AND leitura BETWEEN ? AND ?");
    // Readings go in batches of 2000, so 4500 readings give batches of 2000, 2000 and 500.
    constexpr std::size_t kLote = 2000;
    std::vector<std::pair<std::int64_t, std::size_t>> linhaDoId;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> celulas; // slices of `textos`
    std::string textos;
    for (std::size_t inicio = 0; inicio < leituras.size(); inicio += kLote) {
        const std::size_t n = std::min(kLote, leituras.size() - inicio);
        linhaDoId.clear();
        for (std::size_t i = 0; i < n; ++i)
            linhaDoId.emplace_back(leituras[inicio + i].id, i);
        // Sorted by id, so each value row can be matched by walking forward; the second member is
        // the row within the batch.
        std::sort(linhaDoId.begin(), linhaDoId.end());
        // Every cell starts as an empty slice, which is what a value with no row prints.
        celulas.assign(n * colunas.size(), {0, 0});
        textos.clear();
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            sqlite3_bind_int64(st, 1, colunas[c].item);
            sqlite3_bind_int64(st, 2, linhaDoId.front().first);
            sqlite3_bind_int64(st, 3, linhaDoId.back().first);
            auto it = linhaDoId.cbegin();
            while (sqlite3_step(st) == SQLITE_ROW) {
                const std::int64_t id = sqlite3_column_int64(st, 0);
                while (it != linhaDoId.cend() && it->first < id)
                    ++it;
                // An id in the range that is not a reading of this batch, such as one of another
                // type, has no row and is skipped.
                if (it == linhaDoId.cend() || it->first != id)
                    continue;
                const auto comeco = std::uint32_t(textos.size());
                if (colunas[c].numerica && sqlite3_column_type(st, 2) != SQLITE_NULL) {
                    // Fixed notation of the largest double runs past 300 digits, hence the size.
                    char b[330];
                    char *fim =
                        std::to_chars(b, b + sizeof b, sqlite3_column_double(st, 2), std::chars_format::fixed).ptr;
                    for (char *p = b; p != fim; ++p)
                        textos.push_back(*p == '.' ? ',' : *p);
                } else {
                    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                    const std::size_t nt = t ? std::size_t(sqlite3_column_bytes(st, 1)) : 0;
                    // A text of exactly "Sem Registro" leaves the cell empty.
                    if (!(nt == 12 && std::memcmp(t, "Sem Registro", 12) == 0))
                        textoCsv(textos, t, nt);
                }
                celulas[it->second * colunas.size() + c] = {comeco, std::uint32_t(textos.size()) - comeco};
            }
            sqlite3_reset(st);
        }
        for (std::size_t i = 0; i < n; ++i) {
            // instante is in milliseconds and is printed in local time.
            const std::time_t s = std::time_t(leituras[inicio + i].instante / 1000);
            std::tm tm{};
            localtime_r(&s, &tm);
            char data[32];
            saida.append(data, std::strftime(data, sizeof data, "%Y-%m-%d %H:%M:%S", &tm));
            for (std::size_t c = 0; c < colunas.size(); ++c) {
                saida += ';';
                const auto &cel = celulas[i * colunas.size() + c];
                saida.append(textos, cel.first, cel.second);
            }
            saida += "\r\n";
        }
        // Output goes to the file once at least 1 MiB has gathered after a batch.
        if (saida.size() >= (1u << 20)) {
            std::fwrite(saida.data(), 1, saida.size(), f);
            saida.clear();
        }
    }
    sqlite3_finalize(st);
    std::fwrite(saida.data(), 1, saida.size(), f);
    // Only the close decides success; the time covers the queries and the writing.
    const bool ok = std::fclose(f) == 0;
    return ok ? agoraMs() - t0 : -1;
}
