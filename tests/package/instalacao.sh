#!/usr/bin/env bash
# Installs the build into a temporary root and checks that every file is where the desktop,
# the software centre and the program itself look for it.
# Usage: instalacao.sh <build dir>
set -euo pipefail
build=$1
raiz=$(mktemp -d)
trap 'rm -rf "$raiz"' EXIT
DESTDIR="$raiz" cmake --install "$build" --prefix /usr >/dev/null

falhas=0
falha() { echo "FAIL: $*" >&2; falhas=$((falhas + 1)); }

id=br.com.quelmar.qlm
esperados=(
    usr/bin/qlm
    usr/bin/qlm-coleta
    usr/lib/systemd/user/qlm-coleta.service
    usr/share/doc/qlm/coleta.md
    usr/bin/qlm-estacao
    usr/bin/qlm-modem
    usr/share/qlm/QL_DAT.INI
    usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/icons/hicolor/16x16/apps/$id.png
    usr/share/icons/hicolor/32x32/apps/$id.png
    usr/share/icons/hicolor/48x48/apps/$id.png
    usr/share/icons/hicolor/256x256/apps/$id.png
    usr/share/doc/qlm/guia/01-primeiros-passos.md
    usr/share/doc/qlm/guia/11-problemas.md
    usr/share/doc/qlm/guia/imagens/janela-principal.png
    usr/share/doc/qlm/guia/Demo.dat
)
for f in "${esperados[@]}"; do
    [ -f "$raiz/$f" ] || falha "missing /$f"
done
for f in usr/bin/qlm usr/bin/qlm-coleta usr/bin/qlm-estacao usr/bin/qlm-modem; do
    [ -x "$raiz/$f" ] || falha "/$f is not executable"
done
# Nothing but the programs goes to /usr/bin, nothing but the collector's unit to /usr/lib; nothing
# lands outside /usr.
extras=$(cd "$raiz" && find . -type f | sed 's|^\./||' | grep -v -e '^usr/share/' -e '^usr/bin/qlm$' \
    -e '^usr/bin/qlm-coleta$' -e '^usr/bin/qlm-estacao$' -e '^usr/bin/qlm-modem$' \
    -e '^usr/lib/systemd/user/qlm-coleta.service$' || true)
[ -z "$extras" ] || falha "unexpected files: $extras"

# A PNG's size is in its header: bytes 17-24 hold width and height.
for lado in 16 32 48 256; do
    png="$raiz/usr/share/icons/hicolor/${lado}x${lado}/apps/$id.png"
    [ -f "$png" ] || continue
    medida=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$medida" = "${lado}x${lado}" ] || falha "$png is $medida"
done

desktop="$raiz/usr/share/applications/$id.desktop"
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || falha "desktop-file-validate"
    grep -qx 'Exec=qlm' "$desktop" || falha "the menu entry does not start qlm"
    grep -qx "Icon=$id" "$desktop" || falha "the menu entry does not name the icon"
fi
meta="$raiz/usr/share/metainfo/$id.metainfo.xml"
if [ -f "$meta" ]; then
    appstreamcli validate --no-net "$meta" >/dev/null || { appstreamcli validate --no-net "$meta" >&2; falha "appstreamcli validate"; }
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || falha "metainfo names another desktop entry"
fi

unidade="$raiz/usr/lib/systemd/user/qlm-coleta.service"
if [ -f "$unidade" ]; then
    grep -qx 'ExecStart=/usr/bin/qlm-coleta' "$unidade" || falha "the collector's unit does not start /usr/bin/qlm-coleta"
    grep -qx 'Restart=on-failure' "$unidade" || falha "the collector's unit does not restart on failure"
fi

# The installed program answers from where it was installed.
versao=$(QT_QPA_PLATFORM=offscreen "$raiz/usr/bin/qlm" --version) || falha "qlm --version"
case "$versao" in QLM*) ;; *) falha "qlm --version said: $versao" ;; esac

[ "$falhas" -eq 0 ] || exit 1
echo "Installed tree complete: ${#esperados[@]} files checked"
