# Debian packages the build needs; sourced by scripts/run and scripts/test.
TINTRIX_PACKAGES=(
    build-essential cmake
    colord-data  # CIE colour-matching functions and illuminants for QsApi's weighting tables
    qtbase5-dev libqt5sql5-sqlite libqt5charts5-dev libqt5serialport5-dev
    qttools5-dev qttools5-dev-tools
    libsqlite3-dev sqlite3
    libudev-dev pkgconf  # device-change notices from the udev daemon
    fonts-droid-fallback file poppler-utils
)

# Installs whatever of the list is missing, without questions.
install_missing_packages() {
    local missing=()
    local package
    for package in "${TINTRIX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
