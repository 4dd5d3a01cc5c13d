# Debian 12 packages the build, the tests and the demo need; installed only when missing.
# qt6-translations-l10n: Qt's own dialogs in Portuguese; desktop-file-utils and appstream: the
# test that checks the installed menu entry and metainfo; dpkg-dev: the package's dependencies;
# libqt6sql6-sqlite and libsqlite3-dev: the readings database; qt6-charts-dev and libqt6opengl6-dev
# (which Qt Charts needs to be found): the trend window.
qlm_packages=(cmake ninja-build g++ clang qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
              libgl-dev qt6-qpa-plugins fonts-dejavu-core adwaita-icon-theme qt6-translations-l10n
              desktop-file-utils appstream dpkg-dev libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev
              libqt6opengl6-dev)
# The readings server: Qt's PostgreSQL driver, libpq for its COPY, and PostgreSQL itself for the
# tests' throwaway cluster.
qlm_packages+=(libqt6sql6-psql libpq-dev pkg-config postgresql)
# dbus: the private session bus of the desktop notification test.
qlm_packages+=(dbus)
# ccache: a second build of unchanged sources (CI's Release build after the sanitizer build, another
# clone of the tree) comes from the cache.
qlm_packages+=(ccache)

# Compilers through ccache, with paths taken relative to the tree's folder ($1) so that another clone
# finds the same entries. Only where ccache is installed.
qlm_usa_ccache()
{
    command -v ccache >/dev/null || return 0
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$1" CCACHE_NOHASHDIR=1
}

qlm_install_deps()
{
    local missing=()
    for p in "${qlm_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        # A normal user installs through sudo; nothing else runs as root.
        local root=()
        if [ "$(id -u)" -ne 0 ]; then
            if ! command -v sudo >/dev/null; then
                echo "Missing packages, and no sudo: install them as root: ${missing[*]}" >&2
                return 1
            fi
            root=(sudo)
        fi
        "${root[@]}" apt-get update -qq
        "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}
