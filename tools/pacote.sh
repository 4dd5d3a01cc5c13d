#!/usr/bin/env bash
# Builds the Debian package of QLM (Release) and installs it. Debian 12; run as a normal user:
# sudo is asked for only to install missing build packages and the package itself.
#   bash tools/pacote.sh              build build/pacote/qlm_<versão>_<arq>.deb and install it
#   bash tools/pacote.sh --so-gerar   only build the package
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# shellcheck source=tools/deps.sh
source tools/deps.sh
qlm_install_deps

build="$here/build/pacote"
# Only the programs are built: cpack installs them without building the tests first.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target qlm qlm-coleta qlm-estacao qlm-modem -j "${QLM_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/qlm_*.deb | head -n1)
echo "Package: $deb"
dpkg-deb --field "$deb" Depends
[ "${1:-}" = "--so-gerar" ] && exit 0

root=()
[ "$(id -u)" -eq 0 ] || root=(sudo)
# apt, not dpkg -i, so that the package's dependencies come along.
"${root[@]}" apt-get install -y "$deb"
echo "Installed: start \"Monitor QLM\" from the desktop's menu, or run qlm."
