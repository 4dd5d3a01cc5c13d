#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Exits non-zero on any failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# shellcheck source=tools/deps.sh
source tools/deps.sh
qlm_install_deps
qlm_usa_ccache "$here"

preset="${QLM_PRESET:-ci}"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
# The server tests get a throwaway PostgreSQL cluster of their own, always stopped at the end.
# shellcheck source=tools/pgtemp.sh
source tools/pgtemp.sh
trap qlm_pg_stop EXIT INT TERM
qlm_pg_start
ctest --preset "$preset" -j "$(nproc)" "$@"
