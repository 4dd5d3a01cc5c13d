#pragma once
// Proving a readings file before anything writes to it: its permissions (and those of SQLite's
// "-wal" and "-shm" beside it), then a connection that cannot write reads its header, its schema
// version and every page. A damaged file found here is never written; the caller opens a new
// one beside it. Core layer (QtCore + QtSql).

#include <QString>

// Up to this size (the file and its "-wal" together) the proof is a full integrity_check, which
// also finds an index that disagrees with its table (about 60 ms for 16 MB here); above it,
// quick_check, which reads every page but compares no index with its table.
inline constexpr qint64 kLimiteVerificacaoCompleta = 16 * 1024 * 1024;

struct ProvaLeituras
{
    enum class Estado {
        Ok,             // a new file, or one that read back whole
        Danificado,     // SQLite found damage: `detalhe` says where
        Inutilizavel,   // not a readings file, or a newer program's
        SomenteLeitura, // `arquivo` (the database, its "-wal" or its "-shm") refuses to be written
        Ilegivel,       // it could not be read now (locked, no room for its "-shm"): not damaged
    };
    Estado estado = Estado::Ok;
    QString arquivo; // the file the state is about
    QString detalhe;
};

// nomeConexao: a Qt SQL connection name free for the proof (removed before it returns).
ProvaLeituras provaLeituras(const QString &caminho, const QString &nomeConexao);

// Whether the current user may open caminho for writing (it is opened, never written).
bool aceitaGravacao(const QString &caminho);

// A read-only connection on a WAL file makes its "-shm" (and an empty "-wal") to read it, and
// leaves them when it closes, since it may not checkpoint. Made before the connection opens and
// ended after it is removed, this takes away the ones that were not there before: a file set
// aside keeps beside it only what it had.
class SemRastro
{
public:
    explicit SemRastro(const QString &caminho);
    ~SemRastro();
    SemRastro(const SemRastro &) = delete;
    SemRastro &operator=(const SemRastro &) = delete;

private:
    QString m_caminho;
    bool m_tinhaWal;
    bool m_tinhaShm;
};
