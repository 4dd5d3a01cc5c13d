#!/usr/bin/env bash
# Builds QLM and runs it against a simulated MTQ station on a pseudo-terminal. The program runs
# from a folder of its own, build/demo/programa, with a "QLM.INI" whose COM1 is the simulator, so
# nothing outside the build folder is read or written. Debian 12; as root it installs what is
# missing. The simulator ends with the program.
set -euo pipefail
# Before anything is installed or built: without a display there is nothing to show.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY is empty): run it under Xvfb, e.g. apt-get install xvfb && xvfb-run -a -s '-screen 0 1280x800x24' bash ${BASH_SOURCE[0]}" >&2
    exit 1
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# shellcheck source=tools/deps.sh
source tools/deps.sh
qlm_install_deps

build="$here/build/demo"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target qlm qlm-estacao -j "${QLM_JOBS:-$(nproc)}"


prog="$build/programa"
mkdir -p "$prog"
cp -f "$build/app/qlm" "$prog/qlm"
cp -f "$here/data/QL_DAT.INI" "$prog/QL_DAT.INI"
link="$prog/estacao.pty"
crlf() { printf '%s\r\n' "$@"; }
# First demo run: the station file of the simulated station ("Demo.dat": station B, 0001, the
# custom page with its display items and parameter titles) and a settings file naming it, so the
# program talks at once. Later runs keep what the user saved.
if [ ! -e "$prog/Demo.dat" ]; then
    cp "$here/data/Demo.dat" "$prog/Demo.dat"
    crlf $'\x04#1#' "Demo.dat" $'\x05' $'\x04#9#' "COM1=$link" $'\x05' >"$prog/QLM.INI"
fi

rm -f "$link"
sim=""
qlm=""
# Whatever ends the script (the program closing, Ctrl+C, a kill), the simulator and the program
# go with it. A background job of a script ignores Ctrl+C, so the simulator needs the kill.
# shellcheck disable=SC2317 # called by the trap
encerra()
{
    for pid in $qlm $sim; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $qlm $sim; do
        wait "$pid" 2>/dev/null || true
    done
}
trap encerra EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
"$build/tools/qlm-estacao" --link "$link" --baud 9600 --verbose >"$build/estacao.log" 2>&1 &
sim=$!
for _ in $(seq 50); do
    [ -e "$link" ] && break
    kill -0 "$sim" 2>/dev/null || { cat "$build/estacao.log" >&2; exit 1; }
    sleep 0.1
done
[ -e "$link" ] || { echo "The simulated station did not start; see $build/estacao.log" >&2; exit 1; }

echo "Simulated station B, identifier 0001, on $link (log: $build/estacao.log)"
# In the background so that a signal to the script is served at once, not when the program ends.
"$prog/qlm" &
qlm=$!
status=0
wait "$qlm" || status=$?
qlm=""
exit "$status"
