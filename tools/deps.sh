# Debian 12 packages the build, the tests and the demo need; installed only when missing.
qlm_packages=(cmake ninja-build g++ clang qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
              libgl-dev qt6-qpa-plugins fonts-dejavu-core adwaita-icon-theme)

qlm_install_deps()
{
    local missing=()
    for p in "${qlm_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        if [ "$(id -u)" -ne 0 ]; then
            echo "Missing packages and not root: run as root, or install them: ${missing[*]}" >&2
            return 1
        fi
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}
