#!/usr/bin/env bash
# Builds QLM and runs it against a simulated MTQ station on a pseudo-terminal. The program runs
# from a folder of its own, build/demo/programa, with a "QLM.INI" whose COM1 is the simulator, so
# nothing outside the build folder is read or written. Debian 12; run it as yourself on the
# desktop: sudo is asked for only to install missing packages. The simulator ends with the program.
#   bash tools/demo.sh           the station on COM1, directly
#   bash tools/demo.sh --modem   a simulated Hayes modem on COM1 with the station behind the call
#   bash tools/demo.sh --ronda   the modem with five numbers, five station files and a collection round
set -euo pipefail
modem=0
ronda=0
case "${1:-}" in
"") ;;
--modem) modem=1 ;;
--ronda)
    modem=1
    ronda=1
    ;;
*)
    echo "Usage: bash ${BASH_SOURCE[0]} [--modem | --ronda]" >&2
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
((ronda)) && prog="$build/programa-ronda"
mkdir -p "$prog"
cp -f "$build/app/qlm" "$prog/qlm"
cp -f "$here/data/QL_DAT.INI" "$prog/QL_DAT.INI"
link="$prog/estacao.pty"
crlf() { printf '%s\r\n' "$@"; }
# First demo run: the station file of the simulated station ("Demo.dat": station B, 0001, the
# custom page with its display items and parameter titles) and a settings file naming it, so the
# program talks at once. Later runs keep what the user saved. The modem variant's station file,
# "Modem.dat", is the same station in modem mode (position 7 of the settings) with the number
# 5551000, which the simulated modem connects.
# The round's five station files: the demo's display items and parameter titles in modem mode,
# each with its own station and number (B 0001, E 0002 busy, C 0003, D 0004, F 0005 silent), and
# the round over them in the preferences file: read the variables, two tries 10 s apart, "Alto"
# and "Baixo" count as alarms.
if ((ronda)); then
    if [ ! -e "$prog/Ronda1.dat" ]; then
        i=0
        arquivos=()
        for estacao in "0 0001 5551000" "3 0002 5552000" "1 0003 5553000" "2 0004 5554000" "4 0005 5555000"; do
            read -r letra ident fone <<<"$estacao"
            i=$((i + 1))
            LC_ALL=C sed -e $'s/^02010100\r$/02010110\r/' \
                -e $'s/^ 0,"0001","", 1,"ATDT"\r$/ '"$letra"',"'"$ident"'","'"$fone"'", 1,"ATDT"\r/' \
                -e $'s/^Demo\r$/Ronda'"$i"$'\r/' "$here/data/Demo.dat" >"$prog/Ronda$i.dat"
            arquivos+=("\"$prog/Ronda$i.dat\"")
        done
        crlf $'\x04#1#' "Ronda1.dat" $'\x05' $'\x04#9#' "COM1=$link" $'\x05' >"$prog/QLM.INI"
        lista="$(printf '%s, ' "${arquivos[@]}")"
        printf '[Ronda]\narquivos=%s\nleitura=variaveis\ntentativas=2\npausa=10\nquando=agora\nalarmes=Alto, Baixo\n' \
            "${lista%, }" >"$prog/QLM-preferencias.ini"
    fi
elif ((modem)); then
    if [ ! -e "$prog/Modem.dat" ]; then
        # The demo's display items and parameter titles, with the modem's settings and number and
        # the custom page as the view, so that "Disca" and "Geral" land on a decoded page.
        LC_ALL=C sed -e $'s/^02010100\r$/02010110\r/' \
            -e $'s/^ 0,"0001","", 1,"ATDT"\r$/ 0,"0001","5551000", 1,"ATDT"\r/' \
            -e $'s/^Demo\r$/Modem\r/' "$here/data/Demo.dat" >"$prog/Modem.dat"
        crlf $'\x04#1#' "Modem.dat" $'\x05' $'\x04#9#' "COM1=$link" $'\x05' >"$prog/QLM.INI"
    fi
elif [ ! -e "$prog/Demo.dat" ]; then
    cp "$here/data/Demo.dat" "$prog/Demo.dat"
    crlf $'\x04#1#' "Demo.dat" $'\x05' $'\x04#9#' "COM1=$link" $'\x05' >"$prog/QLM.INI"
    # "Alto" and "Baixo" of the level's conditional item count as alarms.
    printf '[Alarmes]\ntextos=Alto, Baixo\n' >"$prog/QLM-preferencias.ini"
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
# One simulated modem as a small telephone network: three stations that answer (B 0001, C 0003,
# D 0004), a busy line and a call whose station never answers.
argumentos_rede_modem()
{
    printf '%s\n' --onda \
        --numero "5551000=;letra=B;ident=0001" \
        --numero 5552000=BUSY \
        --numero "5553000=;letra=C;ident=0003;semente=3;variaveis=1.85,12.40,3.9,219,10.8,29.7,8210,402,LIGADA,DESLIGADA,0,12.6,-78,0,MTQ-3.1" \
        --numero "5554000=;letra=D;ident=0004;semente=4;variaveis=2.95,22.10,4.6,224,13.9,33.0,20114,1203,DESLIGADA,LIGADA,1,13.1,-66,0,MTQ-3.2" \
        --numero "5555000=;muda"
}
log="$build/estacao.log"
if ((ronda)); then
    log="$build/modem.log"
    mapfile -t rede < <(argumentos_rede_modem)
    "$build/tools/qlm-modem" --link "$link" "${rede[@]}" --baud 9600 --verbose >"$log" 2>&1 &
elif ((modem)); then
    log="$build/modem.log"
    "$build/tools/qlm-modem" --link "$link" --numero 5552000=BUSY --onda --baud 9600 --verbose >"$log" 2>&1 &
else
    # On cue, the level drops to 0.25 (below the item's "Baixo" limit of 1) from the second to the
    # fifth minute: an alarm that begins and ends at a known time.
    "$build/tools/qlm-estacao" --link "$link" --onda --alarme 1:0.25:120:300 --baud 9600 --verbose >"$log" 2>&1 &
fi
sim=$!
for _ in $(seq 50); do
    [ -e "$link" ] && break
    kill -0 "$sim" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
done
[ -e "$link" ] || { echo "The simulator did not start; see $log" >&2; exit 1; }

if ((ronda)); then
    cat <<EOT
Simulated Hayes modem on $link (COM1) with five numbers: 5551000 (station B 0001), 5553000
(C 0003) and 5554000 (D 0004) answer, 5552000 is BUSY, 5555000 connects and nobody answers.
Log of the line: $log
In the program, after the splash:
  1. "Vista" > "Ronda de Coleta" (or F7) opens the round with its five station files, Ronda1.dat
     to Ronda5.dat, already listed.
  2. Press "Iniciar": the status bar shows "Ronda: 1 de 5 — Estação B 0001 — discando" and so on;
     each station is dialled, read and hung up as "Disca", "Leitura" and "Desliga Fone" do it.
     Meanwhile "Abrir", "Disca" and the console are refused with the busy message.
  3. After about a minute the report lists three stations "lida", one "ocupada" (two tries) and
     one "sem resposta"; "Exportar CSV..." writes it. "Parar" ends a round after the station on
     the line has hung up.
Close the program's window to end the demo.
EOT
elif ((modem)); then
    cat <<EOT
Simulated Hayes modem on $link (COM1), with station B, identifier 0001, behind the call.
Log of the line: $log
In the program, after the splash:
  1. Press "Disca" (the green handset) or "Vista" > "Discar": the status bar shows "Discando",
     then "CONNECT 9600" after about 2 s. The number 5551000 is in the "Fone" box; 5552000
     answers BUSY, any other number connects.
  2. Press "Geral" (the fourth button of the custom page's toolbar): the table fills with the
     station's values through the call. The values move a little from one reading to the next.
  3. Press "Desliga Fone" (the red handset) to hang up: the status bar shows "OK".
Close the program's window to end the demo.
EOT
else
    cat <<EOT
Simulated station B, identifier 0001, on $link (COM1). Log of the line: $log
In the program, after the splash, the custom page of "Demo.dat" opens: press "Geral" (the fourth
button of the page's toolbar) and the table fills with the station's values, which move a little
from one reading to the next (the level rises and falls in about ten minutes; from the second
to the fifth minute after the start it is held at 0.25, and "Situação do nível" shows "Baixo",
an alarm). Press "Automática" for timed reading: from the second minute the level's cell shows
"⚠ Baixo" in the alarm's tint, the status bar panel "⚠ Alarmes: 1 ativo" (a click, or F8, opens
"Alarmes"; "Reconhecer" acknowledges it), and "Vista" > "Estações" (F9) shows station B "em
alarme"; at the fifth minute it ends. "Terminal" at the top (or F3) shows the terminal: press
"Transmite" (the green arrow) in its console to read parameter 1. Close the program's window to
end the demo.
EOT
fi
# In the background so that a signal to the script is served at once, not when the program ends.
"$prog/qlm" &
qlm=$!
status=0
wait "$qlm" || status=$?
qlm=""
exit "$status"
