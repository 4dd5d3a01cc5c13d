/*
 * Streams values into qlm.valor with COPY in PostgreSQL's binary format. Copia builds the stream
 * in memory: an 11-byte signature, two zero words, one tuple per value with each field written as
 * a 32-bit length followed by big-endian bytes, and a final -1 word. copiaValores hands the buffer
 * to libpq each time it reaches 1 MiB and once more at the end, then ends the COPY and reads every
 * result.
 */
#include "servidor/copiapg.h"

#include <QSqlDriver>
#include <QVariant>
#include <QtEndian>

#include <cstring>

#include <libpq-fe.h>

namespace {

// PostgreSQL's binary timestamps count microseconds from 2000-01-01 00:00 UTC.
constexpr qint64 kEpocaPgMs = 946684800000;
// Send threshold: the buffer goes to libpq once it reaches 1 MiB.
constexpr qsizetype kBloco = 1 << 20;

class Copia
{
public:
    void i16(qint16 v) { anexa(qToBigEndian(v)); }
    void i32(qint32 v) { anexa(qToBigEndian(v)); }
    void i64(qint64 v) { anexa(qToBigEndian(v)); }
    void campoI64(qint64 v)
    {
        i32(8);
        i64(v);
    }
    void campoF64(std::optional<double> v)
    {
        // A length of -1 is how the binary format writes NULL, with no bytes after it.
        if (!v) {
            i32(-1);
            return;
        }
        quint64 bits;
        // memcpy takes the double's raw bits, so they can go out big-endian as float8 expects.
        std::memcpy(&bits, &*v, 8);
        i32(8);
        anexa(qToBigEndian(bits));
    }
    void campoTexto(const std::optional<QString> &v)
    {
        if (!v) {
            i32(-1);
            return;
        }
        QByteArray u = v->toUtf8();
        // PostgreSQL's text cannot hold NUL: one would stop the batch on every retry.
        u.replace('\0', QByteArray());
        // The length counts the bytes left once the NULs are removed.
        i32(qint32(u.size()));
        m_dados += u;
    }
    QByteArray &dados() { return m_dados; }

private:
    template <typename T> void anexa(T v) { m_dados.append(reinterpret_cast<const char *>(&v), sizeof v); }
    QByteArray m_dados;
};

bool envia(PGconn *c, QByteArray &dados, QString *erro)
{
    if (PQputCopyData(c, dados.constData(), int(dados.size())) != 1) {
        *erro = QString::fromUtf8(PQerrorMessage(c)).simplified();
        return false;
    }
    // The buffer is cleared only after libpq has accepted the bytes; on failure it is left as it
    // was.
    dados.clear();
    return true;
}

} // namespace

bool copiaValores(QSqlDatabase &db, qint64 programa, const std::vector<ValorServidor> &valores, QString *erro)
{
    // Qt's driver hands out its libpq connection; its type is named either way.
    const QVariant h = db.driver()->handle();
    const bool conexao =
        h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0);
    // Any other handle type gives nullptr, and the batch fails before COPY starts.
    PGconn *c = conexao ? *static_cast<PGconn *const *>(h.constData()) : nullptr;
    if (!c) {
        *erro = QStringLiteral("sem conexão com o servidor");
        return false;
    }
    PGresult *r = PQexec(c, "COPY qlm.valor (estacao, item, instante, programa, leitura, numero, texto, bruto) "
                            "FROM STDIN (FORMAT binary)");
    const bool aberto = PQresultStatus(r) == PGRES_COPY_IN;
    if (!aberto)
        *erro = QString::fromUtf8(PQresultErrorMessage(r)).simplified();
    PQclear(r);
    if (!aberto)
        return false;

    Copia copia;
    copia.dados().reserve(kBloco + 4096);
    copia.dados().append("PGCOPY\n\377\r\n\0", 11);
    copia.i32(0); // flags
    copia.i32(0); // header extension
    bool ok = true;
    for (const ValorServidor &v : valores) {
        // Each tuple starts with its field count, 8, and then the fields in the order of the COPY
        // column list.
        copia.i16(8);
        copia.campoI64(v.estacao);
        copia.campoI64(v.item);
        // An instante of 946684801000 is 1000 ms past the PostgreSQL epoch and is written as
        // 1000000 µs.
        copia.campoI64((v.instante - kEpocaPgMs) * 1000);
        // programa is sent as a 4-byte integer with length 4, so it is narrowed to qint32.
        copia.i32(4);
        copia.i32(qint32(programa));
        copia.campoI64(v.leitura);
        copia.campoF64(v.numero);
        copia.campoTexto(v.texto);
        copia.campoTexto(v.bruto);
        if (copia.dados().size() >= kBloco && !(ok = envia(c, copia.dados(), erro)))
            break;
    }
    if (ok) {
        // A field count of -1 is the trailer that ends the binary stream.
        copia.i16(-1);
        ok = envia(c, copia.dados(), erro);
    }
    // After a failed send, the error text makes the server abort the COPY; an error from ending
    // the COPY is reported only when no earlier error exists.
    if (PQputCopyEnd(c, ok ? nullptr : "lote interrompido") != 1 && ok) {
        *erro = QString::fromUtf8(PQerrorMessage(c)).simplified();
        ok = false;
    }
    // Every result must be read before the connection takes another command; only the first error
    // is kept.
    while ((r = PQgetResult(c)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && ok) {
            *erro = QString::fromUtf8(PQresultErrorMessage(r)).simplified();
            ok = false;
        }
        PQclear(r);
    }
    // A connection lost while the COPY ends still counts as a failure.
    if (ok && PQstatus(c) != CONNECTION_OK) {
        *erro = QString::fromUtf8(PQerrorMessage(c)).simplified();
        ok = false;
    }
    return ok;
}
