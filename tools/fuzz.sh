#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# each one for a bounded time. Exits non-zero as soon as one finds a crash, a leak or undefined
# behaviour (the input that did it is left in the build folder).
#   bash tools/fuzz.sh [seconds per target]     (default 60, or QLM_FUZZ_SECONDS)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# shellcheck source=tools/deps.sh
source tools/deps.sh
qlm_install_deps

seconds="${1:-${QLM_FUZZ_SECONDS:-60}}"
build="$here/build/fuzz"
targets=(fuzz_fields fuzz_linestore fuzz_cfgserial fuzz_linhaitem fuzz_pagina)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQLM_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]}" -j 2

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    artifacts="$build/artifacts/$t/"
    mkdir -p "$corpus" "$artifacts"
    echo "== $t: $seconds s"
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$here/tests/fuzz/seeds/$t"
done
echo "fuzzing clean: ${targets[*]}, $seconds s each"
