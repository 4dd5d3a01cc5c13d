#!/usr/bin/env bash
# Builds QLM and runs it against a simulated MTQ station on a pseudo-terminal. The program runs
# from a folder of its own, build/demo/programa, with a "QLM.INI" whose COM1 is the simulator, so
# nothing outside the build folder is read or written. Debian 12; run it as yourself on the
# desktop: sudo is asked for only to install missing packages. The simulator ends with the program.
#   bash tools/demo.sh           the station on COM1, directly
#   bash tools/demo.sh --modem   a simulated Hayes modem on COM1 with the station behind the call
set -euo pipefail
modem=0
case "${1:-}" in
"") ;;
--modem) modem=1 ;;
*)
    echo "Usage: bash ${BASH_SOURCE[0]} [--modem]" >&2
    exit 2
    ;;
esac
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
cmake --build "$build" --target qlm qlm-estacao qlm-modem -j "${QLM_JOBS:-$(nproc)}"


prog="$build/programa"
((modem)) && prog="$build/programa-modem"
mkdir -p "$prog"
cp -f "$build/app/qlm" "$prog/qlm"
cp -f "$here/data/QL_DAT.INI" "$prog/QL_DAT.INI"
link="$prog/estacao.pty"
crlf() { printf '%s\r\n' "$@"; }
# First demo run: the station file of the simulated station ("Demo.dat": station B, 0001, the
# custom page with its display items and parameter titles) and a settings file naming it, so the
# program talks at once. Later runs keep what the user saved. The modem variant's station file,
# "Modem.dat", is in modem mode (position 7 of the settings) with the number 5551000, which the
# simulated modem connects.
if ((modem)); then
    if [ ! -e "$prog/Modem.dat" ]; then
        crlf $'\x04#1#' "02010110" ' 0,"0001","5551000", 0,"ATDT"' $'\x05' $'\x04#2#' $'\x05' $'\x04#3#' $'\x05' \
            >"$prog/Modem.dat"
        crlf $'\x04#1#' "Modem.dat" $'\x05' $'\x04#9#' "COM1=$link" $'\x05' >"$prog/QLM.INI"
    fi
elif [ ! -e "$prog/Demo.dat" ]; then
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
log="$build/estacao.log"
if ((modem)); then
    log="$build/modem.log"
    "$build/tools/qlm-modem" --link "$link" --numero 5552000=BUSY --baud 9600 --verbose >"$log" 2>&1 &
else
    "$build/tools/qlm-estacao" --link "$link" --baud 9600 --verbose >"$log" 2>&1 &
fi
sim=$!
for _ in $(seq 50); do
    [ -e "$link" ] && break
    kill -0 "$sim" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
done
[ -e "$link" ] || { echo "The simulator did not start; see $log" >&2; exit 1; }

if ((modem)); then
    cat <<EOT
Simulated Hayes modem on $link (COM1), with station B, identifier 0001, behind the call.
Log of the line: $log
In the program, after the splash:
  1. Press "Disca" (the green handset) or "Vista" > "Discar": the status bar shows "Discando",
     then "CONNECT 9600" after about 2 s. The number 5551000 is in the "Fone" box; 5552000
     answers BUSY, any other number connects.
  2. Press "Transmite" (the green arrow in the console) to read parameter 1 through the call.
  3. Press "Desliga Fone" (the red handset) to hang up: the status bar shows "OK".
Close the program's window to end the demo.
EOT
else
    cat <<EOT
Simulated station B, identifier 0001, on $link (COM1). Log of the line: $log
In the program, after the splash, the custom page of "Demo.dat" opens: press "Geral" (the fourth
button of the page's toolbar) and the table fills with the station's values. "Terminal" at the
top (or F3) shows the terminal: press "Transmite" (the green arrow) in its console to read
parameter 1. Close the program's window to end the demo.
EOT
fi
# In the background so that a signal to the script is served at once, not when the program ends.
"$prog/qlm" &
qlm=$!
status=0
wait "$qlm" || status=$?
qlm=""
exit "$status"
