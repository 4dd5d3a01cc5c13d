#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and benchmarks: initdb into a temporary folder as
# the `postgres` system user, listening only on a Unix socket in that folder (no TCP port), and
# stopped and removed at the end whatever happens.
#
#   tools/pgtemp.sh <command> [args...]   runs the command with QLM_PG_SOCKET (socket folder),
#                                         QLM_PG_DATA (data folder) and QLM_PG_BIN (server programs)
#                                         set; exits with the command's status.
# Sourced (by tools/test.sh): qlm_pg_start / qlm_pg_stop.

qlm_pg_bin()
{
    local d
    for d in /usr/lib/postgresql/*/bin; do
        [ -x "$d/initdb" ] && { echo "$d"; return 0; }
    done
    return 1
}

# Runs a server program as the cluster's owner (root may not run a PostgreSQL server).
qlm_pg_como_dono()
{
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

qlm_pg_start()
{
    local bin
    if ! bin="$(qlm_pg_bin)"; then
        echo "PostgreSQL is not installed: the server tests will be skipped." >&2
        return 0
    fi
    QLM_PG_DIR="$(mktemp -d /tmp/qlm-pg.XXXXXX)"
    chmod 755 "$QLM_PG_DIR"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$QLM_PG_DIR"
    qlm_pg_como_dono "$bin/initdb" -D "$QLM_PG_DIR/dados" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$QLM_PG_DIR/initdb.log" 2>&1 \
        || { cat "$QLM_PG_DIR/initdb.log" >&2; return 1; }
    # In the cluster's own settings, so that a test that stops and starts it keeps them.
    printf "listen_addresses = ''\nunix_socket_directories = '%s'\nmax_connections = 60\n" "$QLM_PG_DIR" \
        | qlm_pg_como_dono tee -a "$QLM_PG_DIR/dados/postgresql.conf" >/dev/null
    qlm_pg_como_dono "$bin/pg_ctl" -D "$QLM_PG_DIR/dados" -l "$QLM_PG_DIR/servidor.log" -w start >/dev/null \
        || { cat "$QLM_PG_DIR/servidor.log" >&2; return 1; }
    export QLM_PG_SOCKET="$QLM_PG_DIR" QLM_PG_DATA="$QLM_PG_DIR/dados" QLM_PG_BIN="$bin"
}

qlm_pg_stop()
{
    [ -n "${QLM_PG_DIR:-}" ] || return 0
    if [ -f "$QLM_PG_DIR/dados/postmaster.pid" ]; then
        qlm_pg_como_dono "$QLM_PG_BIN/pg_ctl" -D "$QLM_PG_DIR/dados" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$QLM_PG_DIR"
    unset QLM_PG_DIR QLM_PG_SOCKET QLM_PG_DATA QLM_PG_BIN
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    trap qlm_pg_stop EXIT INT TERM
    qlm_pg_start
    "$@"
fi
