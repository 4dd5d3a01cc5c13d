#!/usr/bin/env bash
# Takes the guide's pictures from the program itself: builds the capture program, runs it under
# Xvfb (1280x800, pt_BR) against the simulated station and modem, and writes the PNGs the guide
# links to into docs/guia/imagens, where the guide and the package take them from. A window that
# changes is one command away from a true guide. Debian 12; sudo is asked for only to install
# missing packages.
#   bash tools/capturas-guia.sh           build in build/capturas
#   QLM_BUILD=build/ci bash tools/capturas-guia.sh   use a build folder already configured
#   QLM_CAPTURAS=direta bash tools/capturas-guia.sh  only the direct line's pictures (no modem, no round)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# shellcheck source=tools/deps.sh
source tools/deps.sh
qlm_install_deps xvfb xauth

build="${QLM_BUILD:-$here/build/capturas}"
if [ ! -e "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target capturas_guia qlm-estacao qlm-modem -j "${QLM_JOBS:-$(nproc)}"
build="$(cd "$build" && pwd)" # the program changes its working folder; the tools are found by path

saida="$here/docs/guia/imagens"
mkdir -p "$saida"
export QLM_SOURCE_DIR="$here" QLM_TOOLS_DIR="$build/tools"
# Qt takes the locale (decimal comma, dates) from LANG; the program's texts are Portuguese already.
export LANG=pt_BR.UTF-8 LANGUAGE=pt_BR LC_ALL=
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
# A desktop's own scale or theme would make pictures that differ from machine to machine.
# A sanitized build (build/ci) would fail the run on the session bus library's own allocations.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_QPA_PLATFORMTHEME
xvfb-run -a -s '-screen 0 1280x800x24' "$build/tests/guia/capturas_guia" "$saida"
echo "Pictures in $saida"
